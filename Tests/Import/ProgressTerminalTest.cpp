// ProgressTerminalTest.cpp - the progress bar of a long import as a person at a terminal sees it (through
// a pseudo-terminal), and its absence where standard error is a pipe or a log.
#include "IfcBuildingFile.hpp"
#include "TerminalProgress.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs the host program as a child process and searches the captured output for pieces of the
// progress bar, once on a pseudo-terminal and once through a pipe; BarLine is also tested
// directly, without a process. Folder gives a test its own directory, named by process id and test
// name, emptied at the start and removed at the end. It has to be created inside a running test,
// because it asks for the current test's name. WriteBuilding must fill it before the host is
// started.
struct Folder {
    fs::path dir =
        fs::temp_directory_path() / ("flatcard-progress-" + std::to_string(getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Folder() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Folder() { fs::remove_all(dir); }
};

// A building of many rooms, so that the import takes long enough to be told.
void WriteBuilding(const fs::path& path) {
    Headless::Ifc::Testing::IfcBuildingFile f;
    for (int s = 0; s < 10; ++s) {
        int storey = f.Storey("Level " + std::to_string(s), 3.0 * s);
        // 400 rooms a storey, 4000 in all, in rows of 20 set 5 m apart, the rows 6 m apart: k = 27
        // lands at x = 35, y = 6.
        for (int k = 0; k < 400; ++k)
            f.Space(std::to_string(s) + "." + std::to_string(k), "Room", storey, 5.0 * (k % 20),
                    6.0 * (k / 20), 3.0 * s);
    }
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // host opens it.
    std::ofstream(path, std::ios::binary) << f.Text();
}

// What flatcard-host writes to its terminal, standard output and error both.
std::string RunOnTerminal(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string host = FC_HOST_EXE;
    argv.push_back(host.data());
    // execv wants pointers to mutable chars, which the const args can't give. The copies must
    // outlive the call and not be resized, since argv points into them.
    std::vector<std::string> copies = args;
    for (std::string& a : copies)
        argv.push_back(a.data());
    // execv finds the end of the list by this null.
    argv.push_back(nullptr);
    int terminal = -1;
    // The child gets the terminal as its standard input, output and error; the parent reads all it
    // writes from the one descriptor.
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        execv(host.c_str(), argv.data());
        // Reached only if execv fails. _exit keeps the forked copy of the test from running on,
        // and 127 fails the exit check below.
        _exit(127);
    }
    std::string output;
    char buffer[4096];
    // Read to the end before waiting, or a child blocked on a full terminal buffer would never
    // exit. On Linux the read fails, rather than returning 0, once the child's side is closed, so
    // a negative count is a normal end too.
    for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    return output;
}

} // namespace

TEST(ProgressTerminal, ALongImportShowsItsBarOnTheTerminalOnly) {
    Folder folder;
    WriteBuilding(folder.dir / "big.ifc");
    const std::vector<std::string> args = {
        "--no-addon", "--import", (folder.dir / "big.ifc").string(), "--script",
        "/dev/null",  "--out",    (folder.dir / "out").string()};
    const std::string seen = RunOnTerminal(args);
    // The carriage return brings the bar back to the line's start, and the dashes right after the
    // bracket show it drawn while still empty.
    EXPECT_NE(seen.find("\rimport (reading) [---"), std::string::npos) << seen;
    EXPECT_NE(seen.find("MB"), std::string::npos);
    EXPECT_NE(seen.find("import (spaces) ["), std::string::npos) << seen;
    EXPECT_NE(seen.find(" 100%"), std::string::npos);
    EXPECT_NE(seen.find("done in "), std::string::npos);
    EXPECT_NE(seen.find("imported " + (folder.dir / "big.ifc").string() + ": 10 stories, 4000 zones"),
              std::string::npos)
        << seen;

    std::string command = std::string(FC_HOST_EXE);
    for (const std::string& a : args)
        command += " '" + a + "'";
    // Standard error joins the pipe, so the search below covers both streams.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string logged;
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        logged.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << logged;
    EXPECT_EQ(logged.find("import (reading)"), std::string::npos) << logged;
    // Shows that the import did run, so the bar's absence means something.
    EXPECT_NE(logged.find("4000 zones"), std::string::npos) << logged;
}

TEST(ProgressTerminal, TheBarTellsTheAmountsAndTheTimeLeft) {
    Headless::Progress::Report report;
    report.work = "import";
    report.stage = "reading";
    // 50 of 200 million bytes is 25%, hence 2 of 8 cells; a MB counts as a million bytes, and 75 s
    // reads as 1 min 15 s.
    report.done = 50'000'000;
    report.total = 200'000'000;
    report.unit = "bytes";
    report.left_s = 75;
    EXPECT_EQ(Headless::Progress::BarLine(report, 8),
              "import (reading) [##------]  25% 50.0/200.0 MB, 1 min 15 s left");
    // Once stopped, the elapsed time takes the place of the time left, though left_s is still 75.
    // 3 of 4 stories fills 3 of 4 cells, and the counts are printed unscaled.
    report.finished = true;
    report.stopped = true;
    report.elapsed_s = 2;
    report.unit = "stories";
    report.done = 3;
    report.total = 4;
    EXPECT_EQ(Headless::Progress::BarLine(report, 4),
              "import (reading) [###-]  75% 3/4 stories, stopped after 2 s");
}

TEST(ProgressTerminal, ALongIdsCheckShowsItsBarOnTheTerminal) {
    Folder folder;
    WriteBuilding(folder.dir / "big.ifc");
    // RunOnTerminal also expects exit status 0, so the check itself has to succeed on this
    // building.
    const std::string seen = RunOnTerminal({"--ids", FC_SOURCE_DIR "/Tests/Ids/fixtures/spaces-named.ids",
                                            "--ifc", (folder.dir / "big.ifc").string()});
    EXPECT_NE(seen.find("\rcheck (reading) [---"), std::string::npos) << seen;
    EXPECT_NE(seen.find("check (checking) ["), std::string::npos) << seen;
    EXPECT_NE(seen.find(" instances, done in "), std::string::npos) << seen;
    EXPECT_NE(seen.find("Spaces have a number"), std::string::npos) << seen;
}
