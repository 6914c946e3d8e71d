// UploadFolders.cpp - upload folders named after their process, so that a later workspace can clear them.
#include "UploadFolders.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace Headless {

namespace {

// Makes an upload folder whose name carries the process ID, after removing those whose process no
// longer exists. FolderPid reads the ID back from a name, and a name of any other form gives 0 and
// is left alone.
const std::string Prefix = "flatcard-workspace-";

// The PID of an upload folder's name, or 0 when the name is not one.
long FolderPid(const std::string& name) {
    if (name.rfind(Prefix, 0) != 0) return 0;
    const std::size_t begin = Prefix.size();
    const std::size_t dash = name.find('-', begin);
    // One to nine digits, which std::stol can hold, then a dash and six characters: in
    // flatcard-workspace-1234-abcdef the dash is at 23 and the size is 30.
    if (dash == std::string::npos || dash == begin || dash - begin > 9 || name.size() != dash + 7) return 0;
    const std::string digits = name.substr(begin, dash - begin);
    if (digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::stol(digits);
}

} // namespace

int RemoveStaleUploadFolders(const std::string& folder) {
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const long pid = FolderPid(it->path().filename().string());
        if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
        // Signal 0 sends nothing and only tests for the process; an error other than ESRCH, such
        // as EPERM, does not prove it gone, so the folder stays.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue; // still running
        std::error_code ignored;
        // A link is skipped, even one that leads to a directory.
        if (it->is_symlink(ignored) || !it->is_directory(ignored)) continue;
        if (std::filesystem::remove_all(it->path(), ignored) > 0) ++removed;
    }
    return removed;
}

std::string MakeUploadFolder() {
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) return std::string();
    (void)RemoveStaleUploadFolders(temp.string());
    std::string pattern = (temp / (Prefix + std::to_string(::getpid()) + "-XXXXXX")).string();
    // mkdtemp writes the chosen characters over the X's in place, so pattern then holds the real
    // path.
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

} // namespace Headless
