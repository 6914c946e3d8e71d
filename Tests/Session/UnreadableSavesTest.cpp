// UnreadableSavesTest.cpp - what once made a saved project that would not open again, or a reader that
// ended the host: nesting without bound, coordinates that are not finite numbers, labels left attached to
// deleted elements.
#include "Support/HostProcess.hpp"

#include <gtest/gtest.h>

#include "Host.hpp"
#include "ImportMapping.hpp"
#include "JsonNesting.hpp"
#include "PreferencesStore.hpp"
#include "ProjectFile.hpp"
#include "SessionRunner.hpp"
#include "SessionScript.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives a test its own scratch folder and a view of the errors in the transcript that Host::Get()
// holds. That transcript is not part of the fixture, so a test that counts errors has to clear it
// first.
class UnreadableSaves : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps test runs going on at the same time apart, and the test name does
        // the same for tests within one process.
        dir = fs::temp_directory_path() /
              ("flatcard-unreadable-" + std::to_string(getpid()) + "-" + info->name());
        // A process id can come round again, so a folder left by an earlier run is emptied first;
        // remove_all accepts a path that does not exist.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string Fixture() { return std::string(FC_SOURCE_DIR) + "/Tests/Session/fixtures/small.json"; }

    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A project file whose one parameter nests depth levels: well-formed JSON, deep where a value may be.
    static std::string DeepProject(std::size_t depth) {
        std::string text = R"({"format": "flatcard-project", "version": 1, "zones": [{"id": "Z1",)"
                           "\n"
                           R"("params": {"deep": )";
        text.append(depth, '[');
        text.append(depth, ']');
        text += "}}]}\n";
        return text;
    }

    // Texts of the error events recorded since the transcript was last cleared, whichever action
    // caused them.
    std::vector<std::string> Errors() const {
        std::vector<std::string> errors;
        for (const Headless::Event& e : Headless::Host::Get().transcript.OfKind("error"))
            errors.push_back(e.text);
        return errors;
    }
};

TEST_F(UnreadableSaves, NestingPastTheLimitIsRefusedWithItsLineByEveryJsonReader) {
    // A parser that calls itself once per level would run out of stack long before this depth, so
    // the test gets its message only if the depth is checked before any such descent.
    const std::size_t deep = 10'000'000;
    std::string error;
    Headless::ParseProject(DeepProject(deep), "deep.json", {}, &error);
    EXPECT_EQ(error, "deep.json:2: invalid JSON: nested deeper than 256 levels");
    // Brackets inside a malformed word, which the cut into items takes for one word, count as well.
    Headless::ParseProject(R"({"format": "flatcard-project", "version": 1, "zones": [x)" + std::string(100000, '[') +
                               "]}",
                           "word.json", {}, &error);
    EXPECT_EQ(error, "word.json:1: invalid JSON: nested deeper than 256 levels");
    // With the four levels DeepProject opens itself, this lands exactly on the limit, which must
    // still be accepted. Only a complaint about nesting is ruled out here.
    Headless::ParseProject(DeepProject(Headless::JsonNestingLimit - 4), "fine.json", {}, &error);
    EXPECT_EQ(error.find("nested"), std::string::npos)
        << "the limit leaves room for any file the host writes";

    Headless::PreferencesStore prefs;
    prefs.filePath = "prefs.json";
    // These brackets are not closed, so the text is malformed as well; the message about depth has
    // to come first.
    EXPECT_FALSE(prefs.LoadText("{\"v\": " + std::string(100000, '[') + "}", &error));
    EXPECT_NE(error.find("nested deeper than 256 levels"), std::string::npos) << error;

    Headless::Ifc::ImportMapping mapping;
    // The message expected here is about shape, not depth: top holds an array whose first item,
    // /top/0, is another array where a text is wanted.
    const std::string mappingText = "{\"top\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_FALSE(Headless::Ifc::ParseMappingFile(mappingText, "m.json", &mapping, &error));
    EXPECT_EQ(error, "m.json:/top/0: a source is a text");

    // A string of brackets is text, not nesting.
    EXPECT_EQ(Headless::JsonNestingPastLimit("[\"" + std::string(1000, '[') + "\"]"), std::string::npos);
    // The string starts with an escaped quote. A scan that took it for the end of the string would
    // count the 300 brackets after it and pass the limit of 256.
    EXPECT_EQ(Headless::JsonNestingPastLimit("[\"\\\"" + std::string(300, '[') + "\"]"), std::string::npos);
}

TEST_F(UnreadableSaves, TheCommandLineRefusesADeepProjectAndGoesOn) {
    std::ofstream(dir / "deep.json") << DeepProject(10'000'000);
    // Changing into the folder lets the project be given by its bare name, which is how the
    // expected message begins. 2>&1 brings the error stream into run.output.
    Support::HostRun run = Support::RunCommand("cd " + dir.string() + " && " + FC_HOST_EXE + " --prefs " +
                                               (dir / "p.json").string() + " --project deep.json --out out" +
                                               " --script /dev/null 2>&1");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("deep.json:2: invalid JSON: nested deeper than 256 levels"), std::string::npos)
        << run.output;
}

// Each line tries one way to put a NaN or an infinity into the model; setup lines run first.
struct NonFiniteCase {
    // Leaves a finite but huge coordinate for the tested line to overflow, or is empty when that
    // line needs no preparation.
    const char* setup;
    // The line that must be refused, either by the parser or when it runs.
    const char* line;
};

TEST_F(UnreadableSaves, EveryWayToANonFiniteCoordinateIsRefusedAtItsLineAndTheSaveReopens) {
    // Two kinds of case: nan or inf written out, and finite numbers whose sum or difference
    // overflows. A double ends near 1.8e308, so 1.7e308 moved by another 1.7e308 would be 3.4e308,
    // which is infinity. Going from -1.7e308 to 1.7e308 overflows in the same way, in the offset.
    const NonFiniteCase cases[] = {
        {"", "move Z1 by 0.5 nan"},
        {"", "move Z1 to inf 0"},
        {"", "move N1 by -inf 1"},
        {"", "copy Z1 by nan 1"},
        {"", "copy Z1 as Z9 by 1 inf"},
        {"move Z1 to 1.7e308 0", "move Z1 by 1.7e308 0"},
        {"move Z1 to 1.7e308 0", "copy Z1 by 1.7e308 0"},
        {"move Z1 to -1.7e308 0", "move Z1 Z2 to 1.7e308 0"},
        {"", "place zone id=Z9 polygon=0,0;nan,0;1,1"},
        {"", "place zone id=Z9 position=inf,2 polygon=0,0;1,0;1,1"},
        {"", "set Z1 position=nan,1"},
        {"", "set Z2 polygon=0,0;1,-inf;1,1"},
        {"", "set N1 at=1,nan"},
        {"", "place label id=L9 at=inf,inf"},
    };
    Headless::RunnerOptions options;
    options.projectPath = Fixture();
    options.outDir = dir.string();
    options.prefsPath = (dir / "prefs.json").string();
    Headless::SessionRunner runner(options);
    ASSERT_TRUE(runner.Start());
    int expectedErrors = 0;
    for (const NonFiniteCase& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<Headless::Action> actions;
        std::vector<std::string> problems;
        const std::string script = std::string("open\n") + c.setup + "\n" + c.line + "\n";
        // Either stage may refuse. If the parser does, it must report exactly one problem, and the
        // case ends there without running anything or adding to expectedErrors.
        if (!Headless::ParseScript(script, "s.fcs", &actions, &problems)) {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0].rfind("s.fcs:3: ", 0), 0u) << problems[0];
            EXPECT_NE(problems[0].find("finite"), std::string::npos) << problems[0];
            continue;
        }
        // Errors() must show this case alone, while runner.Errors() goes on counting across the
        // cases and is compared with expectedErrors after the loop.
        Headless::Host::Get().transcript.Clear();
        // Only the last action may fail. With three actions, i + 1 < 3 expects true for the first
        // two and false for the third.
        for (std::size_t i = 0; i < actions.size(); ++i)
            EXPECT_EQ(runner.RunAction(actions[i]), i + 1 < actions.size()) << actions[i].source;
        ++expectedErrors;
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_EQ(Errors()[0].rfind("s.fcs:3: ", 0), 0u) << Errors()[0];
        std::string error;
        // Saving and loading without an error shows that the refused action left no value in the
        // model that the writer or the reader rejects.
        EXPECT_TRUE(Headless::SaveProjectFile((dir / "saved.json").string(), Headless::Host::Get().model(),
                                              nullptr, &error))
            << error;
        Headless::LoadProjectFile((dir / "saved.json").string(), {}, &error);
        EXPECT_EQ(error, "");
    }
    EXPECT_EQ(runner.Errors(), expectedErrors);
    // Without this the test would also pass if the parser refused all the cases and the checks at
    // run time were not reached.
    EXPECT_GT(expectedErrors, 0);
    runner.Finish();
}

TEST_F(UnreadableSaves, AnAttachedLabelGoesWithItsElementAndAnUndoBringsBothBack) {
    // Of the two labels, N1 is attached to Z1 and L1 is not. Deleting Z2 therefore leaves both,
    // and deleting Z1 takes N1 along and leaves one. A single undo has to restore zone and label
    // together, with N1 attached to Z1 again, and redo removes the label once more.
    const char* script = R"(
        place label id=L1 part="Plain Text Label" at=2,2
        set L1 text=kitchen
        delete Z2
        expect model /zones count == 2
        expect model /labels count == 2
        expect N1 exists
        delete Z1
        expect model /zones count == 1
        expect model /labels count == 1
        save after.json
        undo
        expect model /zones count == 2
        expect model /labels count == 2
        expect N1 /parent == Z1
        redo
        expect model /labels count == 1
    )";
    std::vector<Headless::Action> actions;
    std::vector<std::string> problems;
    ASSERT_TRUE(Headless::ParseScript(script, "s.fcs", &actions, &problems)) << problems[0];
    Headless::RunnerOptions options;
    options.projectPath = Fixture();
    options.outDir = dir.string();
    options.prefsPath = (dir / "prefs.json").string();
    Headless::SessionRunner runner(options);
    ASSERT_TRUE(runner.Start());
    EXPECT_TRUE(runner.Run(actions)) << ::testing::PrintToString(Errors());
    EXPECT_EQ(runner.FailedExpectations(), 0);
    runner.Finish();
    std::string error;
    // after.json was saved while Z1 and N1 were both gone, so a label still naming Z1 would show
    // up here as a load error.
    Headless::LoadProjectFile((dir / "after.json").string(), {}, &error);
    EXPECT_EQ(error, "");
}

TEST_F(UnreadableSaves, TheWriterRefusesWhatItsReaderWouldAndLeavesTheOldFile) {
    std::string error;
    Headless::LoadedProject p = Headless::LoadProjectFile(Fixture(), {}, &error);
    ASSERT_EQ(error, "");
    const fs::path target = dir / "p.json";
    // Known contents in the target show whether a refused save touched it.
    std::ofstream(target) << "old";
    Headless::Model& model = *p.model;
    // Written straight into the model, because the session's own actions refuse such a value.
    // Point 1, counted from zero, is the polygon/1 in the message.
    model.FindById("Z2")->polygon[1].x = std::nan("");
    EXPECT_FALSE(Headless::SaveProjectFile(target.string(), model, nullptr, &error));
    EXPECT_EQ(error,
              "cannot save " + target.string() +
                  ": zone \"Z2\" has a coordinate that is not a finite number (polygon/1); nothing was "
                  "written");
    EXPECT_EQ(Read(target), "old");
    // Makes the coordinate finite again, so that the next refusal can only come from the attached
    // label.
    model.FindById("Z2")->polygon[1].x = 5;
    model.FindById("Z1")->life = Headless::Life::Deleted; // as no action leaves it: N1 is attached to Z1
    EXPECT_FALSE(Headless::SaveProjectFile(target.string(), model, nullptr, &error));
    EXPECT_NE(error.find("label \"N1\" is attached to an element that no longer exists"), std::string::npos)
        << error;
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(fs::directory_iterator(dir)->path(), target) << "no temporary file left";
}

} // namespace
