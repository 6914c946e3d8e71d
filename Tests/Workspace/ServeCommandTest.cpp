// ServeCommandTest.cpp - flatcard-host --serve: its URL on loopback, its end on SIGTERM, the options it
// refuses.
#include "WorkspaceFixture.hpp"

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace WorkspaceTest {
namespace {

// Runs flatcard-host with args; its standard output is read from *out.
pid_t Spawn(const std::vector<std::string>& args, FILE** out) {
    // pipeFds[0] is the end to read from and pipeFds[1] the end to write to.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        // Standard output now leads into the pipe, so both original descriptors can be closed.
        // Standard error stays that of the test.
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> argv;
        static std::string exe = FC_HOST_EXE;
        argv.push_back(exe.data());
        // execv wants writable strings, which the const args cannot give. The copy must not change
        // once argv points into it.
        std::vector<std::string> copy = args;
        for (std::string& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        // Reached only if execv failed. _exit skips the exit handlers and buffered output
        // inherited from the test process, and 127 is a status neither test expects.
        _exit(127);
    }
    // If the parent kept the writing end, a read would never see the end of the stream after the
    // child ended.
    close(pipeFds[1]);
    *out = fdopen(pipeFds[0], "r");
    return pid;
}

// A process killed by a signal gives -1, so the 0 expected after SIGTERM means that the host
// handled the signal and ended by itself.
int WaitExit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ServeCommand, ServesOnLoopbackUntilSigtermAndEndsCleanly) {
    TempDir dir;
    FILE* out = nullptr;
    const pid_t pid =
        Spawn({"--serve", "--project", Fixture("flat.json"), "--prefs", dir.path + "/p.json"}, &out);
    ASSERT_GT(pid, 0);
    char line[256] = {};
    // Waits for the first line, so the port is known and no sleep is needed before connecting.
    ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
    const std::string text = line;
    const std::string prefix = "Flatcard workspace: http://127.0.0.1:";
    ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
    // stoi stops at the first character that is not a digit, so whatever follows the port does no
    // harm.
    const int port = std::stoi(text.substr(prefix.size()));
    httplib::Client client("127.0.0.1", port);
    auto page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("Flatcard workspace"), std::string::npos);
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitExit(pid), 0);
    std::fclose(out);
}

TEST(ServeCommand, RefusesAScriptOrNoAddOn) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--serve", "--project", Fixture("flat.json"), "--script",
                                   Fixture("flat.json")},
          std::vector<std::string>{"--serve", "--no-addon"}}) {
        FILE* out = nullptr;
        const pid_t pid = Spawn(args, &out);
        ASSERT_GT(pid, 0);
        // A refusal has to end the process without a signal: if the host began to serve instead,
        // this wait would not return.
        EXPECT_EQ(WaitExit(pid), 2) << args.back();
        std::fclose(out);
    }
}

} // namespace
} // namespace WorkspaceTest
