// OutputActions.cpp - render, schedule and echo: the plans, the area schedule and a line of the session's
// own.
#include "Actions.hpp"

#include "Host.hpp"
#include "PlanScale.hpp"
#include "Render.hpp"
#include "SessionRunner.hpp"

namespace Headless {

namespace {

struct RenderArgs {
    std::string dir = "plans";
    RenderOptions options;
};

bool IsScaleWord(const Token& t) {
    // True only when the word begins with "scale="; a quoted one is not an option and can
    // therefore name a folder.
    return !t.Quoted() && t.text.rfind("scale=", 0) == 0;
}

// render [DIR] [links] [scale=1:N]
bool ParseRender(ArgReader& a, RenderArgs& args) {
    // The folder has no keyword, so the first word is taken as the folder unless it is one of the
    // options. "render links" keeps the default folder "plans".
    if (!a.AtEnd() && !a.PeekWord("links") && !IsScaleWord(a.Peek())) args.dir = a.Next()->text;
    args.options.showLinks = a.TakeWord("links");
    if (!a.AtEnd() && IsScaleWord(a.Peek())) {
        std::string error;
        // The 6 is the length of "scale=", so "scale=1:50" hands "1:50" to ParseScale.
        if (!ParseScale(a.Next()->text.substr(6), &args.options.scaleDenominator, &error))
            return a.Fail(error);
    }
    // A second chance for "links" after the scale, so the two options may come in either order.
    // When it was already taken, a repeated "links" is left for End() to refuse.
    if (!args.options.showLinks) args.options.showLinks = a.TakeWord("links");
    return a.End();
}

bool RunRender(ActionContext& c, const RenderArgs& args) {
    std::string dir;
    // The folder is settled first; if that fails, nothing is rendered and c.problem tells why.
    return c.session.OutFolder(args.dir, &dir, &c.problem) &&
           c.session.RenderAll(dir, args.options, &c.problem);
}

struct ScheduleArgs {
    std::string file = "schedule.csv";
};

bool ParseSchedule(ArgReader& a, ScheduleArgs& args) {
    if (!a.AtEnd()) args.file = a.Next()->text;
    return a.End();
}

bool RunSchedule(ActionContext& c, const ScheduleArgs& args) {
    std::string path;
    return c.session.OutPath(args.file, &path, &c.problem) && c.session.WriteSchedule(path, &c.problem);
}

struct EchoArgs {
    std::string text;
};

bool ParseEcho(ArgReader& a, EchoArgs& args) {
    // Takes every remaining word and joins them with single spaces, so wider gaps between words
    // survive only inside quotes. No words at all give an empty line.
    while (!a.AtEnd())
        args.text += (args.text.empty() ? "" : " ") + a.Next()->text;
    return true;
}

bool RunEcho(ActionContext& c, const EchoArgs& args) {
    c.host.transcript.Emit("info", args.text);
    return true;
}

} // namespace

ActionHandlers RenderAction() {
    return Handlers(ParseRender, RunRender);
}
ActionHandlers ScheduleAction() {
    return Handlers(ParseSchedule, RunSchedule);
}
ActionHandlers EchoAction() {
    return Handlers(ParseEcho, RunEcho);
}

} // namespace Headless
