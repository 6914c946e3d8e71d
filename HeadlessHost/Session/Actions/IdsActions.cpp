// IdsActions.cpp - ids: the imported IFC file checked against an IDS (docs/ids.md).
#include "Actions.hpp"

#include "Host.hpp"
#include "IdsRun.hpp"
#include "SessionRunner.hpp"

namespace Headless {

namespace {

struct IdsArgs {
    std::string file;
    std::string folder = "."; // where ids.json and ids.html go, under --out
};

bool ParseIds(ArgReader& a, IdsArgs& args) {
    if (!a.Any("an IDS file", &args.file)) return false;
    if (!a.AtEnd() && !a.Any("a folder", &args.folder)) return false;
    return a.End();
}

// A failed specification counts as a failed expectation: the session ends with status 1.
bool RunIds(ActionContext& c, const IdsArgs& args) {
    const std::string& model = c.host.model().importedIfcPath;
    if (model.empty()) return c.Fail("ids: the project was not imported from an IFC file");
    std::string folder;
    if (!c.session.OutFolder(args.folder, &folder, &c.problem)) return false;
    const IdsOutcome outcome = RunIdsCheck(c.session.InPath(args.file), model, folder, c.host.transcript, &c.problem);
    if (outcome == IdsOutcome::Refused) {
        c.problem = "ids: " + c.problem;
        return false;
    }
    if (outcome == IdsOutcome::Failed) c.session.ExpectationFailed();
    return true;
}

} // namespace

ActionHandlers IdsAction() {
    return Handlers(ParseIds, RunIds);
}

} // namespace Headless
