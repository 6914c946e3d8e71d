// Workspace.cpp - the browser workspace as a whole.
#include "Workspace.hpp"

#include "Host.hpp"
#include "UploadFolders.hpp"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace Headless {

namespace {

// A fresh directory for the uploads when none was given; left empty when none can be made.
WorkspaceOptions WithUploadDir(WorkspaceOptions options) {
    if (options.uploadDir.empty()) options.uploadDir = MakeUploadFolder();
    return options;
}

} // namespace

Workspace::Workspace(WorkspaceOptions opts)
    : ownUploadDir(opts.uploadDir.empty()), options(WithUploadDir(std::move(opts))),
      answers(hub, options.answerTimeout), session(options.runner, hub, answers, options.uploadDir),
      server(options.server, queue, session, answers, hub) {
    hub.onSubscribersChanged = [this] { answers.SubscribersChanged(); };
    answers.whileWaiting = [this] { queue.RunReads(); };
}

Workspace::~Workspace() {
    Stop();
    if (started) Run(); // serve what is still waiting, then unload
    hub.onSubscribersChanged = nullptr;
    if (ownUploadDir && !options.uploadDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(options.uploadDir, ec);
    }
}

bool Workspace::Start(std::string* problem) {
    if (options.uploadDir.empty()) {
        *problem = "cannot make a directory for uploaded files";
        return false;
    }
    if (!session.Start()) {
        *problem = "the add-on could not be loaded";
        return false;
    }
    started = true;
    if (!server.Start(problem)) {
        Stop();
        return false;
    }
    return true;
}

void Workspace::Run() {
    if (!started) return;
    while (!(stopping && server.Finished()))
        queue.RunPending(std::chrono::milliseconds(50));
    queue.Stop();
    queue.RunPending(std::chrono::milliseconds(0));
    session.Finish();
    started = false;
}

void Workspace::Stop() {
    stopping = true;
    answers.Stop();
    server.Stop();
}

int ServeUntilSignalled(WorkspaceOptions options) {
    // The signals are taken by one waiting thread; every other thread (the server's included) blocks them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // Tests of the default answers set a short wait, in whole seconds.
    if (const char* wait = std::getenv("FC_WORKSPACE_ANSWER_TIMEOUT"); wait != nullptr) {
        const long seconds = std::strtol(wait, nullptr, 10);
        if (seconds > 0 && seconds <= 3600) options.answerTimeout = std::chrono::seconds(seconds);
    }
    Workspace workspace(std::move(options));
    std::string problem;
    if (!workspace.Start(&problem)) {
        Host::Get().transcript.Emit("error", "workspace: " + problem, {{"problem", problem}});
        return 2;
    }
    std::cout << "Flatcard workspace: " << workspace.Url() << std::endl;
    std::thread waiter([&workspace, signals] {
        int received = 0;
        sigwait(&signals, &received);
        workspace.Stop();
    });
    workspace.Run();
    // Run ends only after a signal: the waiter has returned or is about to.
    waiter.join();
    return 0;
}

} // namespace Headless
