// CommandLineErrorsTest.cpp - flatcard-host's exit status for every mistake of the command line, an unusable
// --out, bad input files and lines, and output paths that would leave --out.
#include "Support/HostProcess.hpp"
#include "Support/TestFolder.hpp"

#include <gtest/gtest.h>

#include "ActionTable.hpp"
#include "Host.hpp"
#include "OutputFiles.hpp"
#include "SessionRunner.hpp"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The folder must be empty at this point: copy_file throws if small.json is already there. Working
// on a copy keeps the commands under test away from the shared fixture.
fs::path TestDir() {
    const fs::path dir = Support::EmptyTestFolder();
    fs::copy_file(std::string(FC_SOURCE_DIR) + "/Tests/Session/fixtures/small.json", dir / "small.json");
    return dir;
}

using Support::HostRun;

// Runs flatcard-host in dir with these arguments ("@" stands for dir) and standard input.
HostRun RunHost(const fs::path& dir, std::string args, const std::string& input = "") {
    for (std::size_t at; (at = args.find('@')) != std::string::npos;)
        args.replace(at, 1, dir.string());
    // Standard input always comes from a file, so a host that reads it meets the end of the input
    // instead of waiting at a terminal. The unnamed stream is closed before the command starts.
    std::ofstream(dir / "stdin.txt") << input;
    // The cd lets the cases use bare file names, --prefs gives each folder its own preferences,
    // and 2>&1 puts error messages into the same output that the tests search.
    std::string command = "cd " + dir.string() + " && " + FC_HOST_EXE + " --prefs " +
                          (dir / "prefs.json").string() + " " + args + " < " + (dir / "stdin.txt").string() +
                          " 2>&1";
    return Support::RunCommand(command);
}

// A file that cannot be opened reads as empty text, so a missing transcript fails the caller's
// search instead of throwing.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One command line with the exit status and the message it must give; the name becomes part of the
// test's name.
struct CliCase {
    const char* name;
    const char* args;
    int status;
    const char* says; // a part of the output
};

class CommandLineStatus : public ::testing::TestWithParam<CliCase> {};

// Each mistake ends with status 2 and its own message, and nothing runs.
TEST_P(CommandLineStatus, IsAsDocumented) {
    auto dir = TestDir();
    // The folder and the script are there for all cases: "folder" stands where a file is wanted,
    // and s.fcs would show that it ran.
    fs::create_directories(dir / "folder");
    std::ofstream(dir / "s.fcs") << "echo ran\n";
    HostRun run = RunHost(dir, GetParam().args);
    EXPECT_EQ(run.status, GetParam().status) << run.output;
    EXPECT_NE(run.output.find(GetParam().says), std::string::npos) << run.output;
    // The host prints "> echo" when it plays the script's line, so its absence shows that the
    // mistake was found before the first action. Help, with status 0, is not checked for this.
    if (GetParam().status != 0) {
        EXPECT_EQ(run.output.find("> echo"), std::string::npos) << run.output;
    }
}

// The last argument names each test after its case. GoogleTest needs these names to be unique and
// made of letters, digits and underscores. Cases with a good project and script but one bad option
// show that the option alone stops the run.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, CommandLineStatus,
    ::testing::Values(
        CliCase{"Help", "--help", 0, "Exit status: 0 all went well"},
        CliCase{"UnknownOption", "--bogus", 2, "The following argument was not expected: --bogus"},
        CliCase{"OptionWithoutValue", "--script", 2, "--script: 1 required"},
        CliCase{"MappingWithoutImport", "--mapping m.json --script s.fcs", 2, "--mapping requires --import"},
        CliCase{"ImportAndProject", "--import a.ifc --project small.json --script s.fcs", 2, "excludes"},
        CliCase{"ScriptIsAFolder", "--script folder", 2, "folder: is a folder, not a file"},
        CliCase{"ProjectIsAFolder", "--project folder --script s.fcs", 2,
                "--project folder: is a folder, not a file"},
        CliCase{"ImportIsAFolder", "--import folder --script s.fcs", 2,
                "--import folder: is a folder, not a file"},
        CliCase{"OutIsAFile", "--project small.json --script s.fcs --out s.fcs", 2,
                "--out s.fcs: is a file, not a folder"},
        CliCase{"OutIsTheProject", "--project small.json --script s.fcs --out small.json", 2,
                "--out small.json: is a file, not a folder"},
        CliCase{"OutUnderAFile", "--project small.json --script s.fcs --out small.json/out", 2,
                "--out small.json/out: cannot make the folder"},
        CliCase{"ScriptMissing", "--script none.fcs", 2, "none.fcs: cannot read the session script"},
        CliCase{"AreaProfileUnknown", "--project small.json --script s.fcs --area-profile gif", 2,
                "area profile gif: no shipped profile of that name"},
        CliCase{"AreaProfileNotAProfile", "--project small.json --script s.fcs --area-profile small.json", 2,
                "small.json:/format: must be \"flatcard-area-profile\""}),
    [](const auto& info) { return std::string(info.param.name); });

// An import of the command line that fails is an error of the file, with its line: the command line has no
// line of its own to name.
TEST(CommandLineInput, AnImportThatFailsNamesTheFileAndItsLine) {
    auto dir = TestDir();
    std::ofstream(dir / "s.fcs") << "echo ran\n";
    std::ofstream(dir / "cut.ifc") << "ISO-10303-21;\nHEADER;\nFILE_SCHEMA(('IFC4'));\n";
    HostRun run = RunHost(dir, "--import cut.ifc --script s.fcs");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("error: " + (dir / "cut.ifc").string() + ":4: the file ends inside the HEADER"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("--import:0"), std::string::npos) << run.output;
}

// Lines typed on standard input that cannot be read are errors: the exit says so, and the session goes on.
TEST(CommandLineInput, BadLinesFromStandardInputEndWithStatusTwo) {
    auto dir = TestDir();
    HostRun run = RunHost(dir, "--no-addon --project small.json --out out", "menu creat\necho still here\n");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("stdin:1: menu: expected a menu command id"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("still here"), std::string::npos) << run.output;
    EXPECT_NE(Read(dir / "out" / "transcript.txt").find("still here"), std::string::npos);
}

// A copy of a query that names nothing is an error of its line; what ran before is in the transcript.
TEST(CommandLineInput, CopyOfNothingIsAnErrorOfItsLine) {
    for (const char* line : {"select none\ncopy selection", "delete N1\ncopy labels"}) {
        auto dir = TestDir();
        std::ofstream(dir / "s.fcs") << "echo before\n" << line << "\necho after\n";
        HostRun run = RunHost(dir, "--project small.json --script s.fcs --out out");
        EXPECT_EQ(run.status, 2) << run.output;
        // The last word of the entry is the query, "selection" or "labels".
        const std::string query = std::string(line).substr(std::string(line).rfind(' ') + 1);
        EXPECT_NE(run.output.find("s.fcs:3: copy: " + query + " names no element; nothing to copy"),
                  std::string::npos)
            << run.output;
        // Unlike typed lines, a script stops at its first error, so the line after the copy is not
        // played.
        EXPECT_EQ(run.output.find("after"), std::string::npos) << run.output;
        EXPECT_NE(Read(dir / "out" / "transcript.txt").find("before"), std::string::npos);
    }
}

// Paths a script writes stay inside --out: "..", absolute paths elsewhere and symbolic links inside --out are
// refused with the line, and nothing is written outside.
TEST(CommandLineOutput, PathsThatLeaveTheOutputFolderAreRefused) {
    auto dir = TestDir();
    fs::create_directories(dir / "out");
    fs::create_directories(dir / "elsewhere");
    fs::create_directory_symlink(dir / "elsewhere", dir / "out" / "link");
    // The link's target does not exist. fs::exists follows links and would call this path free, so
    // the host has to look at the link itself to refuse it.
    fs::create_symlink(dir / "elsewhere" / "target.json", dir / "out" / "leaf.json");
    fs::create_directories(dir / "out" / "folder");
    std::ofstream(dir / "out" / "file.txt") << "x";
    // Each line is paired with a part of its message. In sub/../../escaped.json the first ".."
    // cancels sub and the second climbs out of the folder, so a check of only the start of the
    // path would miss it. The last two cases stay inside --out but meet a file where a folder is
    // needed, and the reverse.
    const std::pair<std::string, std::string> cases[] = {
        {"save ../escaped.json", "../escaped.json: leaves the output folder"},
        {"save sub/../../escaped.json", "sub/../../escaped.json: leaves the output folder"},
        {"dump model to " + (dir / "escaped.json").string(), "escaped.json: outside the output folder"},
        {"save link/escaped.json", "out/link: is a symbolic link; the host does not write through one"},
        {"schedule leaf.json", "out/leaf.json: is a symbolic link"},
        {"render link", "out/link: is a symbolic link"},
        {"save file.txt/x.json", "out/file.txt: is a file, not a folder"},
        {"save folder", "out/folder: is a folder, not a file"},
    };
    for (const auto& [line, says] : cases) {
        std::ofstream(dir / "s.fcs") << line << "\n";
        HostRun run = RunHost(dir, "--no-addon --project small.json --script s.fcs --out out");
        EXPECT_EQ(run.status, 2) << line << "\n" << run.output;
        EXPECT_NE(run.output.find("s.fcs:1: "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(says), std::string::npos) << line << "\n" << run.output;
    }
    // Checked once for all cases: dir is where the ".." and absolute paths would have landed, and
    // "elsewhere" where both links lead, the one to target.json included.
    EXPECT_FALSE(fs::exists(dir / "escaped.json"));
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));

    // Inside --out, folders on the way are made, and an absolute path into it is taken.
    std::ofstream(dir / "s.fcs") << "save a/b/saved.json\ndump model to " << (dir / "out" / "m.json").string()
                                 << "\n";
    // Both script lines are good, so the status 2 expected here comes from --render alone. The
    // files they write exist all the same.
    HostRun run = RunHost(dir, "--no-addon --project small.json --script s.fcs --out out --render ../plans");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_TRUE(fs::exists(dir / "out" / "a" / "b" / "saved.json")) << run.output;
    EXPECT_TRUE(fs::exists(dir / "out" / "m.json")) << run.output;
    EXPECT_NE(run.output.find("../plans: leaves the output folder"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(dir / "plans"));
}

// A transcript file planted as a link in --out is not written through either.
TEST(CommandLineOutput, TheTranscriptIsNotWrittenThroughALink) {
    // Here the path comes from the host itself and not from a script line, yet the same refusal
    // applies.
    auto dir = TestDir();
    fs::create_directories(dir / "out");
    std::ofstream(dir / "victim.txt") << "keep";
    fs::create_symlink(dir / "victim.txt", dir / "out" / "transcript.txt");
    std::ofstream(dir / "s.fcs") << "echo hello\n";
    HostRun run = RunHost(dir, "--no-addon --project small.json --script s.fcs --out out");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("transcript.txt: is a symbolic link"), std::string::npos) << run.output;
    // The linked file keeps its content, so it was neither emptied nor added to.
    EXPECT_EQ(Read(dir / "victim.txt"), "keep");
}

// An exception inside an action ends that action as an error of its line, and the script stops there.
TEST(SessionRunnerGuard, AnExceptionInsideAnActionIsAnErrorOfItsLine) {
    // Host is shared by the whole test program, so events of earlier tests are dropped before the
    // last one is looked at below.
    Headless::Host::Get().transcript.Clear();
    Headless::RunnerOptions options;
    options.loadAddOn = false;
    Headless::SessionRunner runner(options);
    ASSERT_TRUE(runner.Start());
    // A row made by hand, since no real action throws on demand. The action keeps a pointer to it,
    // so it must live until the run is over.
    Headless::ActionRow throwing{"boom", "boom", "throws", {}, 0, {}};
    throwing.handlers.run = [](Headless::ActionContext&, const Headless::ParsedArgs&) -> bool {
        throw std::out_of_range("basic_string::substr");
    };
    Headless::Action action;
    // These are filled in by hand because "boom" is not in the action table and cannot go through
    // ParseLine.
    action.verb = "boom";
    action.file = "t.fcs";
    action.line = 3;
    action.source = "boom";
    action.row = &throwing;
    // The handler takes its arguments by reference, so there has to be an object even though this
    // action has none.
    action.parsed = std::make_shared<Headless::ParsedArgs>();
    // The action is passed twice: a single error afterwards shows that the second one was not
    // started.
    EXPECT_FALSE(runner.Run({action, action}));
    EXPECT_EQ(runner.Errors(), 1);
    EXPECT_EQ(runner.ExitStatus(), 2);
    const auto& events = Headless::Host::Get().transcript.Events();
    ASSERT_FALSE(events.empty());
    // The message is built from the action's file and line, its verb and the exception's what()
    // text, so the user sees where the script stopped.
    EXPECT_EQ(events.back().text, "t.fcs:3: boom: stopped on an internal error: basic_string::substr");
    runner.Finish();
}

// Calls the path functions directly, without a host process. Each gives true and a resolved path,
// or false and a problem in words.
TEST(OutputFiles, PathsResolveInsideTheFolder) {
    auto dir = TestDir();
    const std::string out = (dir / "out").string();
    std::string resolved, problem;
    ASSERT_TRUE(Headless::PrepareOutputFolder(out, &problem)) << problem;
    // The "." parts drop out and the missing folder x is made, while y.json itself is left for the
    // caller to write.
    EXPECT_TRUE(Headless::ResolveOutputFile(out, "./x/./y.json", &resolved, &problem)) << problem;
    EXPECT_EQ(resolved, out + "/x/y.json");
    EXPECT_TRUE(fs::is_directory(dir / "out" / "x"));
    // A ".." is allowed as long as the path stays inside: x/.. cancels out and leaves z.json in
    // the folder itself.
    EXPECT_TRUE(Headless::ResolveOutputFile(out, "x/../z.json", &resolved, &problem)) << problem;
    EXPECT_EQ(resolved, out + "/z.json");
    // "." is a good answer where a folder is asked for, but not where a file is, as the next check
    // shows.
    EXPECT_TRUE(Headless::ResolveOutputFolder(out, ".", &resolved, &problem)) << problem;
    EXPECT_EQ(resolved, out);
    EXPECT_FALSE(Headless::ResolveOutputFile(out, ".", &resolved, &problem));
    EXPECT_NE(problem.find("is the output folder itself"), std::string::npos) << problem;
    EXPECT_FALSE(Headless::ResolveOutputFile(out, "", &resolved, &problem));
    // With no output folder given, an absolute path has nothing to lie inside of and is refused.
    EXPECT_FALSE(Headless::ResolveOutputFile("", "/etc/passwd", &resolved, &problem));
    EXPECT_NE(problem.find("/etc/passwd: outside the output folder"), std::string::npos) << problem;
    EXPECT_EQ(Headless::InputFileProblem(dir.string()), dir.string() + ": is a folder, not a file");
    // A device is neither a folder nor a regular file, so it gets a message of its own.
    EXPECT_EQ(Headless::InputFileProblem("/dev/null"), "/dev/null: is not a regular file");
    // An empty string means that the file can be used.
    EXPECT_EQ(Headless::InputFileProblem((dir / "small.json").string()), "");
}

} // namespace
