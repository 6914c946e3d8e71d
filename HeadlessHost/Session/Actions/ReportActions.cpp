// ReportActions.cpp - report: the areas as a PDF to print, by the project's area profiles.
#include "Actions.hpp"

#include "SessionRunner.hpp"

namespace Headless {

namespace {

struct ReportArgs {
    std::string file = "report.pdf";
};

bool ParseReport(ArgReader& a, ReportArgs& args) {
    if (!a.AtEnd()) args.file = a.Next()->text;
    return a.End();
}

bool RunReport(ActionContext& c, const ReportArgs& args) {
    std::string path;
    return c.session.OutPath(args.file, &path, &c.problem) && c.session.WriteReport(path, &c.problem);
}

} // namespace

ActionHandlers ReportAction() {
    return Handlers(ParseReport, RunReport);
}

} // namespace Headless
