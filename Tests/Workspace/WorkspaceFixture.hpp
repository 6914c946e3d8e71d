// WorkspaceFixture.hpp - a workspace served on its own host thread, and a page's event stream, for HTTP
// tests.
#pragma once

#include "Workspace.hpp"
#include "Support/TestFolder.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>

namespace WorkspaceTest {

using nlohmann::json;
using namespace std::chrono_literals;

inline std::string Fixture(const std::string& name) {
    return std::string(FC_SOURCE_DIR) + "/Tests/Workspace/fixtures/" + name;
}

// A fresh folder inside the test's own folder, removed with the object.
class TempDir {
public:
    TempDir() {
        std::string pattern = (Support::TestFolder() / "workspace-XXXXXX").string();
        path = mkdtemp(pattern.data()) != nullptr ? pattern : "";
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

// The workspace on a host thread of its own, as flatcard-host --serve runs it; stopped when it goes.
class RunningWorkspace {
public:
    explicit RunningWorkspace(const std::string& project, std::chrono::milliseconds answerTimeout = 10s,
                              std::size_t maxUploadBytes = 1 << 20) {
        Headless::WorkspaceOptions options;
        options.runner.bundlePath = FC_BUNDLE_PATH;
        options.runner.resourcePath = FC_RESOURCE_PATH;
        options.runner.projectPath = project;
        options.runner.prefsPath = prefs.path + "/preferences.json"; // no answer kept from another test
        options.answerTimeout = answerTimeout;
        options.server.maxUploadBytes = maxUploadBytes;
        std::promise<void> started;
        host = std::thread([this, options, &started] {
            workspace = std::make_unique<Headless::Workspace>(options);
            ok = workspace->Start(&problem);
            port = workspace->Port();
            started.set_value();
            if (ok) workspace->Run();
            workspace.reset();
        });
        started.get_future().wait();
    }
    ~RunningWorkspace() {
        if (workspace) workspace->Stop();
        host.join();
    }

    httplib::Client Client() const {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(30, 0);
        return client;
    }
    // POSTs one script line; the response.
    httplib::Result Act(const std::string& line) const {
        return Client().Post("/api/action", json{{"line", line}}.dump(), "application/json");
    }
    json State() const {
        auto res = Client().Get("/api/state");
        return res && res->status == 200 ? json::parse(res->body) : json();
    }
    std::string Project() const {
        auto res = Client().Get("/api/project");
        return res ? res->body : "";
    }

    bool ok = false;
    std::string problem;
    int port = 0;

private:
    TempDir prefs;
    std::unique_ptr<Headless::Workspace> workspace;
    std::thread host;
};

// An open page as the server sees it: one event stream, read on a thread of its own until closed.
class PageStream {
public:
    explicit PageStream(int port) : port(port) {
        reader = std::thread([this] {
            httplib::Client client("127.0.0.1", this->port);
            client.set_read_timeout(60, 0);
            client.Get("/api/events", [this](const char* data, std::size_t length) {
                std::lock_guard<std::mutex> lock(mutex);
                received.append(data, length);
                return !closed;
            });
        });
        EXPECT_TRUE(WaitFor("event: hello"));
    }
    ~PageStream() {
        Close();
        reader.join();
    }
    // The page goes away: the stream ends at the next bytes the server sends.
    void Close() {
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
    }
    // Waits until the stream holds text after what was taken; true when it came.
    bool WaitFor(const std::string& text, std::chrono::milliseconds timeout = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (received.find(text, taken) != std::string::npos) return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    // The data of the next event of this type after what was taken (the event is taken); null when none came.
    json Next(const std::string& type, std::chrono::milliseconds timeout = 10s) {
        if (!WaitFor("event: " + type + "\ndata: ", timeout)) return json();
        std::lock_guard<std::mutex> lock(mutex);
        const std::size_t at = received.find("event: " + type + "\ndata: ", taken) + type.size() + 14;
        const std::size_t end = received.find('\n', at);
        if (end == std::string::npos) return json();
        taken = end;
        return json::parse(received.substr(at, end - at));
    }

private:
    int port;
    std::mutex mutex;
    std::string received;
    std::size_t taken = 0;
    bool closed = false;
    std::thread reader;
};

} // namespace WorkspaceTest
