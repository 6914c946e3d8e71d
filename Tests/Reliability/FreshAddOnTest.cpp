// FreshAddOnTest.cpp - what only an add-on loaded afresh shows: its palette's first build. This program
// links no add-on, so each session here opens the bundle and closes it again, statics and all.
#include "Host.hpp"
#include "ResourceIds.hpp"
#include "SessionRunner.hpp"
#include "SessionScript.hpp"

#include <gtest/gtest.h>

namespace {

using Headless::Host;

Headless::Action Line(const std::string& text) {
    Headless::Action action;
    bool isAction = false;
    std::string problem;
    EXPECT_TRUE(Headless::ParseLine(text, "fresh", 1, &action, &isAction, &problem)) << problem;
    return action;
}

// Counts from the last Clear of the transcript, so the test below sees the errors of both attempts
// together. An alert without a "kind" reads as an empty string and is left out.
std::vector<Headless::Event> ErrorAlerts() {
    std::vector<Headless::Event> out;
    for (const Headless::Event& event : Host::Get().transcript.OfKind("alert"))
        if (event.data.value("kind", std::string()) == "error") out.push_back(event);
    return out;
}

TEST(FreshAddOn, APaletteThatCannotBeBuiltIsReportedAndTriedAgainLater) {
    Host& host = Host::Get();
    host.transcript.Clear();
    Headless::RunnerOptions options;
    Headless::SessionRunner runner(options);
    ASSERT_TRUE(runner.Start());
    auto& dialogs = host.resources.dialogs;
    // Copied, not referenced: the erase on the next line destroys the map's entry, and the second
    // attempt needs it back.
    const Headless::DialogResource resource = dialogs.at(FC_PALETTE_CHECK);
    dialogs.erase(FC_PALETTE_CHECK);

    EXPECT_TRUE(runner.RunAction(Line("menu palette")));
    const std::vector<Headless::Event> alerts = ErrorAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].data["texts"][0], "An unexpected error happened in the \"Flatcard\" Add-On.");
    EXPECT_EQ(alerts[0].data["buttons"], (Headless::Json{"OK"}));
    // The failed build leaves the palette registered but without a panel in the toolkit.
    EXPECT_TRUE(host.registry.palettes.size() == 1u &&
                host.toolkit.FindPalette(host.registry.palettes[0].guid) == nullptr);

    dialogs[FC_PALETTE_CHECK] = resource;
    EXPECT_TRUE(runner.RunAction(Line("menu palette")));
    ASSERT_EQ(host.registry.palettes.size(), 1u);
    const Headless::PanelState* palette = host.toolkit.FindPalette(host.registry.palettes[0].guid);
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(palette->visible);
    // Still the one alert of the first attempt; a second failure would make it two.
    EXPECT_EQ(ErrorAlerts().size(), 1u);
    runner.Finish();
}

} // namespace
