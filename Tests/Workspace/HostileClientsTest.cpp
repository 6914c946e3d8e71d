// HostileClientsTest.cpp - clients that hold connections open, send slowly, never read their event
// streams, upload at once or upload what must be refused: the workspace goes on answering everyone else.
#include "WorkspaceFixture.hpp"

#include "UploadFolders.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <vector>

using namespace WorkspaceTest;

namespace {

// A TCP connection to the workspace that sends what it is given and reads nothing.
class RawClient {
public:
    explicit RawClient(int port) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() {
        if (fd >= 0) ::close(fd);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;
    bool Send(const std::string& bytes) { return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) > 0; }
    // What the server sent within the time, up to the first blank line.
    std::string ReadHead(std::chrono::milliseconds wait = 10s) {
        timeval tv{static_cast<time_t>(wait.count() / 1000),
                   static_cast<suseconds_t>(wait.count() % 1000 * 1000)};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        std::string got;
        char c;
        while (got.find("\r\n\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1)
            got.push_back(c);
        return got;
    }
    bool connected = false;

private:
    int fd = -1;
};

std::string Head(const std::string& method, const std::string& path, int port, const std::string& more = "") {
    return method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + more;
}

// This process's upload folder: the workspaces of these tests run in it.
std::vector<std::string> UploadedFiles() {
    std::vector<std::string> files;
    const std::string mine = "flatcard-workspace-" + std::to_string(getpid()) + "-";
    for (const auto& folder : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        if (folder.path().filename().string().rfind(mine, 0) == 0)
            for (const auto& file : std::filesystem::directory_iterator(folder.path()))
                files.push_back(file.path().string());
    return files;
}

httplib::Result Upload(const RunningWorkspace& w, const std::string& name, const std::string& body) {
    return w.Client().Post("/api/upload?kind=project&name=" + name, body, "application/octet-stream");
}

} // namespace

// 200 connections that send half a request and wait leave an ordinary request answered: each connection
// has a thread of its own, and the kernel keeps a burst waiting rather than refusing it.
TEST(HostileClients, SlowConnectionsLeaveEveryoneElseAnswered) {
    RunningWorkspace w(Fixture("flat.json"));
    ASSERT_TRUE(w.ok) << w.problem;
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 200; ++i) {
        slow.push_back(std::make_unique<RawClient>(w.port));
        ASSERT_TRUE(slow.back()->connected);
        slow.back()->Send("GET /api/state HTTP/1.1\r\nHo");
    }
    httplib::Client client("127.0.0.1", w.port);
    client.set_read_timeout(3, 0); // a fixed pool of 48 would hold it until the slow ones time out
    auto res = client.Get("/api/state");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

// Pages whose streams are never read cannot lock a new page out: the oldest stream of the address makes
// room, and its page would reconnect.
TEST(HostileClients, UnreadEventStreamsMakeRoomForANewPage) {
    RunningWorkspace w(Fixture("flat.json"));
    ASSERT_TRUE(w.ok) << w.problem;
    std::vector<std::unique_ptr<RawClient>> unread;
    for (int i = 0; i < 40; ++i) {
        unread.push_back(std::make_unique<RawClient>(w.port));
        unread.back()->Send(Head("GET", "/api/events", w.port, "\r\n"));
    }
    std::this_thread::sleep_for(200ms); // let them all be taken
    PageStream page(w.port);
    EXPECT_TRUE(page.WaitFor("event: hello"));
    EXPECT_EQ(w.State()["version"].is_number(), true);
}

// Bodies over their route's limit, or of unstated length, are refused from the head alone.
TEST(HostileClients, OversizedAndUnstatedBodiesAreRefusedBeforeTheyAreRead) {
    RunningWorkspace w(Fixture("flat.json"));
    ASSERT_TRUE(w.ok) << w.problem;
    const struct {
        const char* path;
        const char* headers;
        const char* status;
    } cases[] = {
        {"/api/action", "Content-Type: application/json\r\nContent-Length: 100000000\r\n\r\n", " 413 "},
        {"/api/answer", "Content-Type: application/json\r\nContent-Length: 99999999999999999999\r\n\r\n",
         " 413 "},
        {"/api/action", "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n", " 411 "},
        {"/api/upload?kind=project&name=a.json",
         "Content-Type: application/octet-stream\r\nContent-Length: 2000000\r\n\r\n", " 413 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + std::string(" ") + c.headers);
        RawClient client(w.port);
        client.Send(Head("POST", c.path, w.port, c.headers));
        const std::string head = client.ReadHead();
        EXPECT_NE(head.find(c.status), std::string::npos) << head;
    }
}

// One upload at a time: a second, while the first is still arriving, is answered 503 at once; a project
// nested ten million deep is refused with its line and the server goes on; no upload stays on disk.
TEST(HostileClients, UploadsOneAtATimeAndRefusedOnesLeaveNothing) {
    RunningWorkspace w(Fixture("flat.json"), 10s, 32 << 20);
    ASSERT_TRUE(w.ok) << w.problem;
    {
        RawClient first(w.port);
        first.Send(Head("POST", "/api/upload?kind=project&name=a.json", w.port,
                        "Content-Type: application/octet-stream\r\nContent-Length: 1000\r\n\r\n{"));
        std::this_thread::sleep_for(200ms);
        auto second = Upload(w, "b.json", "{}");
        ASSERT_TRUE(second);
        EXPECT_EQ(second->status, 503) << second->body;
    }
    std::string deep = "{\"format\": \"flatcard-project\", \"version\": 1,\n\"zones\": ";
    deep.append(10'000'000, '[');
    deep.append(10'000'000, ']');
    deep += "}";
    int status = 0;
    std::string body;
    for (int attempt = 0; attempt < 50; ++attempt) { // the first upload's slot frees once its socket is gone
        auto refused = Upload(w, "deep.json", deep);
        ASSERT_TRUE(refused);
        status = refused->status;
        body = refused->body;
        if (status != 503) break;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(status, 422);
    EXPECT_NE(body.find("deep.json:2: invalid JSON: nested deeper than 256 levels"), std::string::npos)
        << body;
    EXPECT_EQ(UploadedFiles(), std::vector<std::string>{});

    std::ifstream in(Fixture("flat.json"));
    std::stringstream project;
    project << in.rdbuf();
    auto opened = Upload(w, "mine.json", project.str());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->status, 200) << opened->body;
    EXPECT_EQ(UploadedFiles(), std::vector<std::string>{}) << "a project is read whole when it opens";
}

// The upload folders of workspaces whose process is gone are removed when the next one starts.
TEST(HostileClients, TheUploadFoldersOfEndedWorkspacesAreRemoved) {
    pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    TempDir temp;
    const auto dead =
        std::filesystem::path(temp.path) / ("flatcard-workspace-" + std::to_string(gone) + "-abcDEF");
    const auto alive =
        std::filesystem::path(temp.path) / ("flatcard-workspace-" + std::to_string(getppid()) + "-abcDEF");
    const auto other =
        std::filesystem::path(temp.path) / ("flatcard-workspace-" + std::to_string(gone) + "-x");
    for (const auto& folder : {dead, alive, other}) {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "1-upload.ifc") << "ISO-10303-21;";
    }
    EXPECT_EQ(Headless::RemoveStaleUploadFolders(temp.path), 1);
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(alive));
    EXPECT_TRUE(std::filesystem::exists(other));
}
