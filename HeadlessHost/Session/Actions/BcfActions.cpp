// BcfActions.cpp - bcf and bcf-in: the check's findings written as BCF topics, and topics read onto the plan
// (docs/bcf.md).
#include "Actions.hpp"

#include "BcfExport.hpp"
#include "BcfImport.hpp"
#include "SessionRunner.hpp"

namespace Headless {

namespace {

// Parses and runs two opposite actions: one writes a BCF archive to a path the session resolves
// for output, the other reads an archive from a path resolved for input. Handlers joins each
// parser to its runner, so a runner sees only arguments that its parser accepted.
struct BcfArgs {
    std::string file;
    std::string author;
};

bool ParseBcf(ArgReader& a, BcfArgs& args) {
    std::vector<Assignment> settings;
    if (!a.Any("a file name", &args.file) || !a.Assignments(false, &settings)) return false;
    // When author= is repeated the last one counts; without it the author stays empty.
    for (const Assignment& s : settings) {
        if (s.key != "author") return a.Fail("bcf takes author=NAME, not " + s.key);
        if (s.value.empty()) return a.Fail("bcf: author= needs a name");
        args.author = s.value;
    }
    return true;
}

bool RunBcf(ActionContext& c, const BcfArgs& args) {
    std::string path;
    BcfExportSettings settings;
    settings.author = args.author;
    // A path that OutPath refuses never reaches the writer, and both steps report through
    // c.problem.
    return c.session.OutPath(args.file, &path, &c.problem) && WriteBcfFile(path, settings, &c.problem);
}

struct BcfInArgs {
    std::string file;
};

bool ParseBcfIn(ArgReader& a, BcfInArgs& args) {
    return a.Any("a file name", &args.file) && a.End();
}

bool RunBcfIn(ActionContext& c, const BcfInArgs& args) {
    return ReadBcfFile(c.session.InPath(args.file), &c.problem);
}

} // namespace

ActionHandlers BcfAction() {
    return Handlers(ParseBcf, RunBcf);
}

ActionHandlers BcfInAction() {
    return Handlers(ParseBcfIn, RunBcfIn);
}

} // namespace Headless
