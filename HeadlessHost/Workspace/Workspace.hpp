// Workspace.hpp - the browser workspace as a whole: the host thread, the server, the session and the answers.
#pragma once

#include "WorkspaceProgress.hpp"
#include "WorkspaceServer.hpp"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

namespace Headless {

struct WorkspaceOptions {
    RunnerOptions runner;
    ServerOptions server;
    // How long an alert or dialog waits for the page before it takes its default answer.
    std::chrono::milliseconds answerTimeout = std::chrono::minutes(5);
    std::string uploadDir; // empty: a fresh directory under the system's temporary directory
};

class Workspace {
public:
    explicit Workspace(WorkspaceOptions options);
    ~Workspace();

    // On the calling thread, which from now on is the host's: loads the add-on, opens the project and
    // starts serving. false and *problem when any of it fails.
    [[nodiscard]] bool Start(std::string* problem);
    std::string Url() const { return server.Url(); }
    int Port() const { return server.Port(); }
    // Runs the host's requests until Stop, then unloads the add-on. On the thread that called Start.
    void Run();
    // Any thread: ends Run soon (a waiting alert takes its default, the pages' streams end).
    void Stop();

private:
    bool ownUploadDir = false;
    WorkspaceOptions options;
    EventHub hub;
    WorkspaceProgress progress{hub}; // long work's bar in the pages
    HostQueue queue;
    PageAnswers answers;
    WorkspaceSession session;
    WorkspaceServer server;
    std::atomic<bool> stopping{false};
    bool started = false;
};

// Serves until SIGINT or SIGTERM, printing the URL to standard output; the exit status.
int ServeUntilSignalled(WorkspaceOptions options);

} // namespace Headless
