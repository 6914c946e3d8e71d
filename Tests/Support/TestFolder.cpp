// TestFolder.cpp - each test's own temporary folder, and the listener that removes it when the test ends.
#include "TestFolder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace Support {

namespace {

// Keeps one temporary folder for the running test, made on first request and deleted by a gtest
// listener. The path held here is the shared state: empty means no folder yet, TestFolder sets it,
// and RemoveCurrent clears it so that the next test gets its own.
std::filesystem::path& Current() {
    static std::filesystem::path current;
    return current;
}

void RemoveCurrent() {
    // With an error code, a failed delete does not throw out of the listener.
    std::error_code ignored;
    if (!Current().empty()) std::filesystem::remove_all(Current(), ignored);
    Current().clear();
}

class FolderRemover : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { RemoveCurrent(); }
    // Catches a folder made outside a test and still there when the program finishes.
    void OnTestProgramEnd(const ::testing::UnitTest&) override { RemoveCurrent(); }
};

// Registered before main runs the tests: every test program that links this file cleans up after each test.
[[maybe_unused]] const bool Registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FolderRemover);
    return true;
}();

} // namespace

std::filesystem::path TestFolder() {
    if (!Current().empty()) return Current();
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info != nullptr ? std::string(info->test_suite_name()) + "-" + info->name() : "setup";
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
    // Replacing slashes keeps the name a single path component: suite "Fit/Small", test "Reads/0"
    // and process 42 give "flatcard-Fit_Small-Reads_0-42".
    Current() = std::filesystem::temp_directory_path() /
                ("flatcard-" + name + "-" + std::to_string(::getpid()));
    // Process ids get reused, so a killed run may have left a folder of this name.
    std::filesystem::remove_all(Current());
    std::filesystem::create_directories(Current());
    return Current();
}

std::filesystem::path EmptyTestFolder() {
    const std::filesystem::path folder = TestFolder();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove_all(entry.path());
    return folder;
}

std::string WriteTestFile(const std::string& name, const std::string& text) {
    const std::filesystem::path path = TestFolder() / name;
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the path is returned.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path.string();
}

} // namespace Support
