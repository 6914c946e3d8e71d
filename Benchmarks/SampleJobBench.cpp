// SampleJobBench.cpp - the README's main job: the command line on the sample building, as a user runs it.
#include "BenchSuite.hpp"

#include "BenchWorld.hpp"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Bench {

namespace {

// flatcard-host is built beside this program.
std::string HostProgram() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : (self.parent_path() / "flatcard-host").string();
}

struct ChildRun {
    bool ok = false;
    double cpuSeconds = 0; // user and system time of the child
    long peakResidentKiB = 0;
};

// The command under GNU time, which reports the peak resident memory of the host alone (a child of this
// program would count the pages it shared with it before its exec); the CPU time comes from wait4, which
// counts time's waited-for child.
ChildRun RunHost(const std::vector<std::string>& args, const std::string& timeReport) {
    std::vector<std::string> command = {"/usr/bin/time", "-f", "%M", "-o", timeReport};
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (const std::string& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ChildRun run;
    const pid_t child = fork();
    if (child < 0) return run;
    if (child == 0) {
        // The transcript would fill the benchmark's console: the job's own output is its files.
        if (freopen("/dev/null", "w", stdout) == nullptr || freopen("/dev/null", "w", stderr) == nullptr)
            _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return run;
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    std::ifstream report(timeReport);
    report >> run.peakResidentKiB;
    return run;
}

// `flatcard-host --project Examples/residential.json --script Examples/main-job.fcs --out out --render
// plans`, what scripts/sample.sh runs once it has built: the whole process's CPU time and peak resident
// memory, loading the add-on and writing every file included.
void SampleMainJob(benchmark::State& state) {
    const std::string host = HostProgram();
    const std::string examples = std::string(FC_SOURCE_DIR) + "/Examples/";
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("fc-bench-sample-" + std::to_string(getpid()));
    long peak = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        const ChildRun run =
            RunHost({host, "--project", examples + "residential.json", "--script", examples + "main-job.fcs",
                     "--out", (out / "out").string(), "--render", "plans"},
                    (out / "time.txt").string());
        if (!run.ok) {
            state.SkipWithError(("the sample's main job failed: " + host).c_str());
            break;
        }
        state.SetIterationTime(run.cpuSeconds);
        peak = std::max(peak, run.peakResidentKiB);
    }
    std::filesystem::remove_all(out);
    state.counters["manual_time"] = 1;
    state.counters["peak_rss_KiB"] = static_cast<double>(peak);
}

} // namespace

void RegisterSampleJobBenchmark() {
    ConfigureManual(benchmark::RegisterBenchmark("SampleMainJob/sample", SampleMainJob), 3);
}

} // namespace Bench
