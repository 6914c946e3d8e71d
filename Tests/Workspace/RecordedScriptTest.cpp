// RecordedScriptTest.cpp - uploads, and the recorded session replayed by the command line to the same
// project.
#include "WorkspaceFixture.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace WorkspaceTest {
namespace {

// Checks how uploads are opened and recorded, which script lines the state sends, and that a
// downloaded session rebuilds the same project. The tests act through a running workspace and read
// back its state, script and project. The last one also hands the downloaded script to the command
// line program and compares the file that program saves with the live project.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The name goes into the query as it stands, so the caller must percent-encode it.
httplib::Result Upload(const RunningWorkspace& ws, const std::string& name, const std::string& body) {
    return ws.Client().Post("/api/upload?kind=project&name=" + name, body, "application/octet-stream");
}

TEST(RecordedScript, AnUploadOpensByItsOwnNameAndAMalformedOneChangesNothing) {
    RunningWorkspace ws(Fixture("flat.json"));
    ASSERT_TRUE(ws.ok) << ws.problem;
    // The encoded name decodes to ../../shared.json, and only its last component may reach the
    // recorded line.
    auto good = Upload(ws, "..%2F..%2Fshared.json", ReadFile(Fixture("shared.json")));
    ASSERT_TRUE(good);
    ASSERT_EQ(good->status, 200) << good->body;
    json state = ws.State();
    EXPECT_EQ(state["script"], json::array({"open \"shared.json\""}));
    EXPECT_EQ(state["teamwork"]["shared"], true);

    // Taken after the good upload, so an unchanged project means shared.json is still the open
    // one.
    const std::string before = ws.Project();
    auto bad = Upload(ws, "broken.json", "{\"format\": ");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 422) << bad->body;
    EXPECT_NE(bad->body.find("broken.json"), std::string::npos) << bad->body;
    // The first and last occurrence coincide only if the name appears once; the check before it
    // has ruled out that both are missing.
    EXPECT_EQ(bad->body.find("broken.json"), bad->body.rfind("broken.json")) << "named once: " << bad->body;
    EXPECT_EQ(bad->body.find("flatcard-workspace-"), std::string::npos)
        << "names the kept copy: " << bad->body;
    EXPECT_EQ(ws.Project(), before);
    EXPECT_EQ(ws.State()["script"].size(), 1u);
}

// A page asks for the lines after those it holds, so that a long session's state stays small; a page
// holding more lines than there are gets them all.
TEST(RecordedScript, TheStateSendsTheLinesAfterThoseThePageHolds) {
    RunningWorkspace ws(Fixture("flat.json"));
    ASSERT_TRUE(ws.ok) << ws.problem;
    for (const char* line : {"select Z1", "story 0", "select Z2"})
        ASSERT_EQ(ws.Act(line)->status, 200) << line;
    const struct {
        const char* query;
        std::size_t from;
        json script;
    } cases[] = {
        {"", 0, json::array({"select Z1", "story 0", "select Z2"})},
        {"?scriptFrom=2", 2, json::array({"select Z2"})},
        {"?scriptFrom=3", 3, json::array()},
        {"?scriptFrom=7", 0, json::array({"select Z1", "story 0", "select Z2"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto res = ws.Client().Get(std::string("/api/state") + c.query);
        ASSERT_TRUE(res);
        json state = json::parse(res->body);
        // The reply states where its lines start, so a page that asked from 7 of 3 lines sees 0
        // and knows it was sent the whole script.
        EXPECT_EQ(state["scriptFrom"], c.from);
        EXPECT_EQ(state["scriptTotal"], 3);
        EXPECT_EQ(state["script"], c.script);
    }
}

TEST(RecordedScript, TheDownloadedSessionReplaysToTheSameProject) {
    RunningWorkspace ws(Fixture("flat.json"));
    ASSERT_TRUE(ws.ok) << ws.problem;
    {
        PageStream page(ws.port);
        // The command does not return until its question is answered, so it runs on another thread
        // while this one reads the question from the stream and answers it. Waiting for it before
        // the answer is posted would hang.
        auto done = std::async(std::launch::async, [&ws] { return ws.Act("menu create"); });
        json ask = page.Next("ask");
        ASSERT_TRUE(ask.is_object());
        ASSERT_EQ(
            ws.Client()
                .Post("/api/answer", json{{"question", ask["id"]}, {"button", 1}}.dump(), "application/json")
                ->status,
            200);
        ASSERT_EQ(done.get()->status, 200);
    }
    // Undo and redo are among the lines, so the replay has to take the same steps back and forth,
    // not just reach the same edits.
    for (const char* line :
         {"select Z1", "set Z1 top=\"TOP 2\" name=\"Big living\"", "move Z2 by 0.5 0",
          "place zone polygon=14,0;17,0;17,4;14,4 top=\"TOP 3\"", "undo", "redo", "delete Z3"})
        ASSERT_EQ(ws.Act(line)->status, 200) << line;
    auto script = ws.Client().Get("/api/script");
    ASSERT_TRUE(script);
    EXPECT_NE(script->get_header_value("Content-Disposition").find("session.fcs"), std::string::npos);
    // The answer is recorded before the command that asks, so that it is ready when the replay,
    // which has no page to ask, reaches the question.
    EXPECT_NE(script->body.find("answer alert 31019 1\nmenu create\n"), std::string::npos) << script->body;

    TempDir dir;
    {
        std::ofstream out(dir.path + "/session.fcs");
        // The added save line makes the replay write its result into the output folder, where it
        // is read back below.
        out << script->body << "save replayed.json\n";
    }
    const std::string command = std::string(FC_HOST_EXE) + " --project " + Fixture("flat.json") +
                                " --strict --prefs " + dir.path + "/prefs.json --script " + dir.path +
                                "/session.fcs --out " + dir.path + " > " + dir.path + "/replay.txt 2>&1";
    // The program's output goes to a file in the temporary folder and is shown only if it exits
    // with an error.
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(dir.path + "/replay.txt");
    json replayed = json::parse(ReadFile(dir.path + "/replayed.json"));
    json live = json::parse(ws.Project());
    // Preferences are dropped from both sides, so the comparison covers the rest of the project.
    replayed.erase("preferences");
    live.erase("preferences");
    EXPECT_EQ(replayed, live);
}

} // namespace
} // namespace WorkspaceTest
