// BcfRoutesTest.cpp - the workspace's BCF over HTTP: the findings downloaded as an archive, the archive
// uploaded and read onto the page's state, a refused archive answered with its entry and problem.
#include "WorkspaceFixture.hpp"

namespace {

using WorkspaceTest::json;
using WorkspaceTest::RunningWorkspace;

TEST(WorkspaceBcf, TheDownloadedTopicsComeBackOntoTheirRoomsAndABadArchiveIsRefused) {
    RunningWorkspace ws(std::string(FC_SOURCE_DIR) + "/Tests/Bcf/fixtures/checked.json");
    ASSERT_TRUE(ws.ok) << ws.problem;
    ASSERT_EQ(ws.Act("menu check-all")->status, 200);
    auto archive = ws.Client().Get("/api/bcf");
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->status, 200) << archive->body;
    EXPECT_EQ(archive->body.compare(0, 2, "PK"), 0);
    EXPECT_NE(archive->get_header_value("Content-Disposition").find("topics.bcf"), std::string::npos);

    auto read =
        ws.Client().Post("/api/upload?kind=bcf&name=topics.bcf", archive->body, "application/octet-stream");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->status, 200) << read->body;
    json state = ws.State();
    ASSERT_EQ(state["bcf"]["topics"].size(), 2u) << state["bcf"].dump();
    EXPECT_EQ(state["bcf"]["topics"][0]["elements"][0]["ref"], "Z2");
    EXPECT_EQ(state["bcf"]["topics"][0]["elements"][0]["x"], 6.5); // the bathroom's centroid, in metres
    EXPECT_EQ(state["script"].back(), "bcf-in \"topics.bcf\"");

    std::string broken = archive->body.substr(0, archive->body.size() / 2);
    auto refused = ws.Client().Post("/api/upload?kind=bcf&name=cut.bcf", broken, "application/octet-stream");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 422);
    EXPECT_NE(refused->body.find("cut.bcf: not a zip archive"), std::string::npos) << refused->body;
    EXPECT_EQ(ws.State()["bcf"]["topics"].size(), 2u); // the topics read before stay
    // A line that names a file of the server's machine is not taken from the page.
    EXPECT_EQ(ws.Act("bcf-in /etc/passwd")->status, 400);
    EXPECT_EQ(ws.Act("bcf x.bcf")->status, 400);
}

} // namespace
