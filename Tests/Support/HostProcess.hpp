// HostProcess.hpp - runs flatcard-host (or any command) as a user would, and keeps what it printed.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace Support {

struct HostRun {
    int status = -1; // the exit status; -1 when the command did not exit by itself
    std::string output;
};

// Runs the shell command line; its standard output (and error, if the command sends it there) is kept.
inline HostRun RunCommand(const std::string& command) {
    HostRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        run.output.append(buffer, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace Support
