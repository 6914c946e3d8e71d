// WorkspaceServer.hpp - the workspace's HTTP server: the page's files, its requests, the pushed events.
//
// Requests are served on the server's threads; whatever reads or changes the host goes through the
// HostQueue to the host's one thread, in order. Answers to a waiting alert or dialog go straight to
// PageAnswers, as the host thread is the one waiting.
#pragma once

#include "EventHub.hpp"
#include "HostQueue.hpp"
#include "PageAnswers.hpp"
#include "WorkspaceSession.hpp"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
class ContentReader;
}

namespace Headless {

// Where the page's files are: HeadlessHost/Workspace/web in the source tree this build came from.
std::string DefaultWebDir();

struct ServerOptions {
    std::string listen = "127.0.0.1"; // loopback unless the user says otherwise
    int port = 0;                     // 0: a free port
    std::string webDir = DefaultWebDir();
    std::size_t maxRequestBytes = 64 * 1024;       // actions and answers
    std::size_t maxUploadBytes = 64 * 1024 * 1024; // project and IFC files
};

class WorkspaceServer {
public:
    WorkspaceServer(ServerOptions options, HostQueue& queue, WorkspaceSession& session, PageAnswers& answers,
                    EventHub& hub);
    ~WorkspaceServer();
    WorkspaceServer(const WorkspaceServer&) = delete;
    WorkspaceServer& operator=(const WorkspaceServer&) = delete;

    // Reads the page's files, binds and serves on its own threads; false and *problem when it cannot.
    [[nodiscard]] bool Start(std::string* problem);
    // Stops accepting and ends the event streams; Finished() once every request has been served.
    void Stop();
    bool Finished() const;
    int Port() const { return port; }
    std::string Url() const;

private:
    void Guards();
    void Routes();
    void PageRoutes();
    void ViewRoutes();
    void ActionRoutes();
    void DownloadRoutes();
    bool HostAllowed(const std::string& host) const;
    void Upload(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& content);

    ServerOptions options;
    HostQueue& queue;
    WorkspaceSession& session;
    PageAnswers& answers;
    EventHub& hub;
    std::unique_ptr<httplib::Server> server;
    std::thread listener;
    std::atomic<bool> finished{false};
    int port = 0;
    int listenSocket = -1;
    std::atomic<bool> uploading{false}; // one upload at a time
    struct PageFile {
        std::string type;
        std::string body;
    };
    std::map<std::string, PageFile> files; // by URL path
};

} // namespace Headless
