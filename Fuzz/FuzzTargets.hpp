// FuzzTargets.hpp - the checks each fuzz target runs on one input, shared with the corpus replay test.
//
// Each check reads one input as its reader would and returns what went wrong (empty when the reader kept
// its promises); a crash or a sanitizer report is a failure of its own. The fuzz targets abort on a
// non-empty answer; the tests replay every corpus file through the same checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace FuzzCheck {

std::string ProjectFile(const std::string& input);
std::string SessionScript(const std::string& input);
std::string SessionRun(const std::string& input);
std::string Resources(const std::string& input);
std::string Preferences(const std::string& input);
std::string IfcImport(const std::string& input);
std::string BcfArchive(const std::string& input);
std::string IdsReader(const std::string& input);
std::string AreaProfile(const std::string& input);

} // namespace FuzzCheck

// The libFuzzer entry point of one target; left out where the checks are linked into a test program.
#ifdef FC_FUZZ_REPLAY
#define FC_FUZZ_ENTRY(check)
#else
#define FC_FUZZ_ENTRY(check)                                                                                 \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {                      \
        std::string problem = check(std::string(reinterpret_cast<const char*>(data), size));                 \
        if (!problem.empty()) {                                                                              \
            std::fprintf(stderr, "%s\n", problem.c_str());                                                   \
            std::abort();                                                                                    \
        }                                                                                                    \
        return 0;                                                                                            \
    }
#endif
