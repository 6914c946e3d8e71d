// LeftoverTemporaries.cpp - removing the temporary files that killed saves left beside their targets.
#include "LeftoverTemporaries.hpp"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <unistd.h>

namespace Headless {

namespace {

// The digits that end text before position end, as a number; false when there are none.
bool DigitsBefore(const std::string& text, std::size_t* end, long* value) {
    // Scans leftwards from *end and moves *end to the first digit, so calls can be chained from
    // right to left through a name. *end and *value stay untouched on failure.
    std::size_t begin = *end;
    while (begin > 0 && text[begin - 1] >= '0' && text[begin - 1] <= '9')
        --begin;
    // Nine digits at most keeps std::stol within even a 32-bit long, so it cannot throw for range.
    if (begin == *end || *end - begin > 9) return false;
    *value = std::stol(text.substr(begin, *end - begin));
    *end = begin;
    return true;
}

bool Running(long pid) {
    // Signal 0 delivers nothing and only asks whether the process exists. A refusal such as EPERM
    // still means it exists; ESRCH alone counts as gone.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

} // namespace

bool IsSaveTemporary(const std::string& name, long* pid) {
    const std::string suffix = ".tmp";
    if (name.size() < 8 || name[0] != '.' || name.compare(name.size() - suffix.size(), suffix.size(), suffix))
        return false;
    std::size_t at = name.size() - suffix.size();
    long counter = 0;
    if (!DigitsBefore(name, &at, &counter) || at == 0 || name[at - 1] != '.') return false;
    --at;
    // Parsing from the right lets NAME hold dots: ".a.b.42.7.tmp" yields counter 7, then PID 42.
    // Requiring at >= 2 refuses ".42.7.tmp", whose only dot before the PID is the leading one.
    if (!DigitsBefore(name, &at, pid) || at < 2 || name[at - 1] != '.') return false;
    return *pid > 0;
}

int RemoveLeftoverTemporaries(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    int removed = 0;
    const long self = static_cast<long>(::getpid());
    while (const dirent* entry = ::readdir(dir)) {
        long pid = 0;
        const std::string name = entry->d_name;
        if (!IsSaveTemporary(name, &pid) || pid == self || Running(pid)) continue;
        if (::unlinkat(::dirfd(dir), name.c_str(), 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

} // namespace Headless
