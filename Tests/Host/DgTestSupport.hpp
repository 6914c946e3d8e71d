// DgTestSupport.hpp - a small resource file and a clean user-interface state for the toolkit's tests.
#pragma once

#include "DG.hpp"
#include "Support/TestFolder.hpp"
#include "Host.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace DgTest {

// Writes text to a file of the test's own folder and gives its path.
inline std::string WriteFile(const std::string& name, const std::string& text) {
    return Support::WriteTestFile(name, text);
}

inline const char* const SmallResources = R"(# one of each kind the toolkit builds from
strings 400
  1 "first"
  2 "second"
end
alert 300
  large "Delete ^1 of ^2?"
  small "^3 and ^4 stay; ^5 is no parameter"
  button "Yes"
  button "No"
end
palette 100 "Test Palette" 200 300
  button 1 10 10 80 20 "Go"
  listbox 2 10 40 180 100
  lefttext 3 10 150 180 20 "Caption"
end
dialog 200 "Test Dialog" 300 200
  button 1 200 160 90 24 "OK"
  button 2 100 160 90 24 "Cancel"
  listbox 4 10 10 280 140
end
)";

// Each test starts with the small resources loaded, no panels, no answers and an empty transcript.
class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Headless::Host& host = Headless::Host::Get();
        host.toolkit.DestroyAll();
        host.answers.Clear();
        host.answers.strict = false;
        host.answers.unansweredCount = 0;
        host.transcript.Clear();
        std::string error;
        ASSERT_TRUE(host.resources.Load(WriteFile("ui.rsrc", SmallResources), &error)) << error;
    }
    void TearDown() override {
        EXPECT_TRUE(Headless::Host::Get().toolkit.Panels().empty()) << "a panel outlived its object";
    }

    static Headless::Host& TheHost() { return Headless::Host::Get(); }
    static std::vector<Headless::Event> Events(const std::string& kind) {
        return TheHost().transcript.OfKind(kind);
    }
};

} // namespace DgTest
