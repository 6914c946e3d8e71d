// AtomicSaveTest.cpp - a save replaces its file whole or leaves it as it was: failed writes, kills mid-save.
#include <gtest/gtest.h>

#include "AtomicFile.hpp"
#include "Support/TestFolder.hpp"
#include "ProjectFile.hpp"
#include "RenderTestModel.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

std::filesystem::path TestDir() {
    return Support::EmptyTestFolder();
}

// Bytes are read unchanged for exact comparison. A file that cannot be opened reads as empty text,
// so a missing target fails the comparisons with its expected content.
std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Only the target is left in the folder: no temporary file stays behind.
std::vector<std::string> Entries(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order, so the names are sorted before they are compared with
    // a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicSave, ReplacesTheFileWholeAndKeepsItsPermissions) {
    auto dir = TestDir();
    const auto target = dir / "plan.svg";
    // The temporary stream is closed at the end of the statement, so the old text is on disk
    // before the save starts.
    std::ofstream(target) << "old";
    // Mode 0600 differs from what a new file usually gets (0644 under umask 022), so a replacement
    // made with default permissions would show up below.
    std::filesystem::permissions(target,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::string error;
    ASSERT_TRUE(Headless::WriteFileAtomically(target.string(), "new text", &error)) << error;
    EXPECT_EQ(Read(target), "new text");
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"plan.svg"});

    // A symbolic link standing at the target is replaced, never written through.
    std::ofstream(dir / "elsewhere") << "keep";
    std::filesystem::create_symlink(dir / "elsewhere", dir / "link");
    ASSERT_TRUE(Headless::WriteFileAtomically((dir / "link").string(), "saved", &error)) << error;
    EXPECT_EQ(Read(dir / "elsewhere"), "keep");
    // Reading through the link would give "saved" in either case; this check and the unchanged
    // "elsewhere" tell a replaced link from one written through.
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "link"));
    EXPECT_EQ(Read(dir / "link"), "saved");
}

TEST(AtomicSave, AFailedSaveSaysSoAndLeavesTheOldFile) {
    auto dir = TestDir();
    std::string error;
    EXPECT_FALSE(Headless::WriteFileAtomically((dir / "no" / "such" / "x.json").string(), "x", &error));
    EXPECT_EQ(error, "cannot write " + (dir / "no" / "such" / "x.json").string() +
                         ": No such file or directory; nothing was written");
    EXPECT_FALSE(Headless::WriteFileAtomically(dir.string(), "x", &error));
    EXPECT_NE(error.find("Is a directory; the file there is as it was"), std::string::npos) << error;
    // No process reads this pipe, so a blocking open for writing would hang the test; the refusal
    // has to come from the file's type.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(Headless::WriteFileAtomically((dir / "pipe").string(), "x", &error));
    EXPECT_NE(error.find("pipe: not a regular file; it is left as it is"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe"));
    // The pipe has to go, or the listing at the end of the test would hold more than project.json.
    std::filesystem::remove(dir / "pipe");

    // A write that fails part way (here a file size limit, as a full disk would) keeps the old file whole.
    const auto target = dir / "project.json";
    std::ofstream(target) << "{\"old\": true}\n";
    // The size limit is set in a child process, so the test process and the tests after it keep
    // their own limits.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, whose
        // text is the "File too large" looked for below.
        std::signal(SIGXFSZ, SIG_IGN);
        // The save needs 1 << 20 = 1048576 bytes and the limit is 4096, so the failure comes after
        // some bytes may already have been written.
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string why;
        bool saved = Headless::WriteFileAtomically(target.string(), std::string(1 << 20, 'x'), &why);
        // A failed EXPECT in the child would not reach the parent, so the exit code carries the
        // result: 0 only for a refusal with the right message. _exit skips the exit handlers and
        // stream buffers copied from the parent.
        _exit(!saved && why.find("File too large; the file there is as it was") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Read(target), "{\"old\": true}\n");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"project.json"});
}

// A large generated project, about 4 MB as the file holds it.
std::unique_ptr<Headless::Model> LargeProject(double shift) {
    auto project = std::make_unique<Headless::Model>();
    Headless::Model& model = *project;
    model.stories.push_back({0, u"Ground floor"});
    // 400 rooms of 200 corners give 80000 points, which make up the size. shift moves x alone, so
    // projects with different shifts have different texts; i % 40 puts ten rooms under each TOP.
    for (int i = 0; i < 400; ++i) {
        std::vector<API_Coord> outline;
        for (int k = 0; k < 200; ++k)
            outline.push_back({shift + i + k * 0.001, k * 0.25 + 0.123456789});
        const std::string digits = std::to_string(i % 40);
        const std::u16string top = u"TOP " + std::u16string(digits.begin(), digits.end());
        model.Add(RenderTest::Zone("Z" + std::to_string(i), 0, u"1", u"Room", &top, outline));
    }
    return project;
}

// The process is killed at four moments spread over the save of the new project over the old one: each time
// the file is the old project or the new one, whole.
TEST(AtomicSave, AKillDuringTheSaveOfAProjectLeavesTheOldFileWhole) {
    auto dir = TestDir();
    const auto target = dir / "big.json";
    std::string error;
    const auto before = LargeProject(0);
    ASSERT_TRUE(Headless::SaveProjectFile(target.string(), *before, nullptr, &error)) << error;
    const std::string oldText = Read(target);
    const std::string newText = Headless::ProjectToJson(*LargeProject(1000), nullptr).dump(2) + "\n";
    ASSERT_GT(oldText.size(), 3u << 20);

    // How long one save takes here, so that the kills land inside one.
    const auto start = std::chrono::steady_clock::now();
    const auto after = LargeProject(1000);
    ASSERT_TRUE(Headless::SaveProjectFile((dir / "timing.json").string(), *after, nullptr, &error)) << error;
    const auto took = std::chrono::steady_clock::now() - start;
    std::filesystem::remove(dir / "timing.json");

    int killedMidway = 0;
    for (int round = 1; round <= 4; ++round) {
        std::ofstream(target, std::ios::binary) << oldText;
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string why;
            _exit(Headless::SaveProjectFile(target.string(), *LargeProject(1000), nullptr, &why) ? 0 : 1);
        }
        std::this_thread::sleep_for(took * round / 4);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        killedMidway += WIFSIGNALED(status) ? 1 : 0;
        const std::string now = Read(target);
        EXPECT_TRUE(now == oldText || now == newText) << "round " << round << ": " << now.size() << " bytes";
        EXPECT_FALSE(nlohmann::json::parse(now, nullptr, false).is_discarded()) << round;
    }
    EXPECT_GT(killedMidway, 0) << "no kill landed during a save";
    // The next save in the folder removes what the killed ones left.
    ASSERT_TRUE(Headless::WriteFileAtomically(target.string(), "{}", &error)) << error;
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"big.json"});
    std::filesystem::remove_all(dir);
}

// Temporary files of processes that are gone are removed by the next save in their folder; those of running
// processes, whose saves may be under way, and files that only look alike stay.
TEST(AtomicSave, TheNextSaveRemovesTheTemporaryFilesOfKilledSaves) {
    auto dir = TestDir();
    pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone), alive = std::to_string(getppid());
    const std::vector<std::string> planted = {
        ".p.json." + dead + ".0.tmp", ".other.svg." + dead + ".12.tmp", ".p.json." + alive + ".3.tmp",
        ".p.json.tmp", "p.json." + dead + ".0.tmp", ".p.json." + dead + ".x.tmp"};
    for (const std::string& name : planted)
        std::ofstream(dir / name) << "part";
    std::string error;
    ASSERT_TRUE(Headless::WriteFileAtomically((dir / "p.json").string(), "{}", &error)) << error;
    std::vector<std::string> kept = {"p.json", planted[2], planted[3], planted[4], planted[5]};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(Entries(dir), kept);
    std::filesystem::remove_all(dir);
}

} // namespace
