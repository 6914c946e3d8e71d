// BcfTestSupport.hpp - a folder of one test's own, whole files, archives made from entries, and runs of
// flatcard-host for the BCF tests.
#pragma once

#include "Support/HostProcess.hpp"
#include "ZipArchive.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace BcfTest {

// A fresh folder named after the running test, removed when the test ends.
class ScopedDir {
public:
    ScopedDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = std::filesystem::temp_directory_path() / ("flatcard-bcf-" + std::to_string(getpid()) + "-" +
                                                         info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScopedDir() { std::filesystem::remove_all(path); }
    ScopedDir(const ScopedDir&) = delete;
    ScopedDir& operator=(const ScopedDir&) = delete;
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    std::filesystem::path path;
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string Zip(const std::vector<Bcf::ZipEntry>& entries) {
    std::string bytes, problem;
    EXPECT_TRUE(Bcf::WriteZip(entries, &bytes, &problem)) << problem;
    return bytes;
}

inline std::string SharedBcf(const std::string& path) {
    return std::string(FC_SHARED_DIR) + "/data/bcf/" + path;
}

inline std::string Fixture(const std::string& name) {
    return std::string(FC_SOURCE_DIR) + "/Tests/Bcf/fixtures/" + name;
}

// flatcard-host with the add-on on a project and a script, its output kept.
inline Support::HostRun Host(const ScopedDir& dir, const std::string& project, const std::string& script,
                             const std::string& extra = "") {
    std::ofstream(dir / "s.fcs") << script;
    return Support::RunCommand(std::string(FC_HOST_EXE) + " " + project + " --script " + (dir / "s.fcs") +
                               " --out " + (dir / "out") + " --prefs " + (dir / "prefs.json") + " " + extra +
                               " 2>&1");
}

} // namespace BcfTest
