// AtomicFile.cpp - the host's one way of saving a file: a temporary file beside the target, fsync, rename.
#include "AtomicFile.hpp"

#include "LeftoverTemporaries.hpp"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Headless {

namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder's entry of the renamed file reaches the disk too; a folder that cannot be synced (some file
// systems refuse) leaves the file renamed all the same.
void SyncFolder(const std::string& folder) {
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    (void)::fsync(dir);
    ::close(dir);
}

} // namespace

AtomicFile::AtomicFile(std::string path) : path(std::move(path)) {}

AtomicFile::~AtomicFile() {
    Drop();
}

void AtomicFile::Drop() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!tempPath.empty()) ::unlink(tempPath.c_str());
    tempPath.clear();
}

bool AtomicFile::Fail(int code, std::string* error) {
    Drop();
    if (error != nullptr)
        *error = "cannot write " + path + ": " + std::strerror(code) + "; " +
                 (existed ? "the file there is as it was" : "nothing was written");
    return false;
}

bool AtomicFile::Open(std::string* error) {
    Drop();
    failure = 0;
    struct stat target {};
    existed = ::lstat(path.c_str(), &target) == 0;
    if (path.empty() || path.back() == '/') return Fail(EISDIR, error);
    if (existed && S_ISDIR(target.st_mode)) return Fail(EISDIR, error);
    // A device, a pipe or a socket at the path is never replaced by a file.
    if (existed && !S_ISREG(target.st_mode) && !S_ISLNK(target.st_mode)) {
        if (error != nullptr) *error = "cannot write " + path + ": not a regular file; it is left as it is";
        return false;
    }
    // What a killed save left in this folder goes now, before this save adds its own.
    (void)RemoveLeftoverTemporaries(FolderOf(path));
    // A name of its own for every save of this process, hidden beside the target.
    static std::atomic<unsigned> counter{0};
    const std::string stem = FolderOf(path) + "/." + NameOf(path) + "." + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = stem + std::to_string(counter++) + ".tmp";
        // The saved file gets the usual permissions (0666 less the umask), or those of the file it replaces.
        mode_t mode = existed && S_ISREG(target.st_mode) ? (target.st_mode & 07777) : 0666;
        fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            tempPath = std::move(candidate);
            if (existed && S_ISREG(target.st_mode)) (void)::fchmod(fd, target.st_mode & 07777);
            return true;
        }
        if (errno != EEXIST) return Fail(errno, error);
    }
    return Fail(EEXIST, error);
}

bool AtomicFile::Write(std::string_view bytes) {
    if (fd < 0 || failure != 0) return false;
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failure = n < 0 ? errno : EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool AtomicFile::Commit(std::string* error) {
    if (fd < 0) return Fail(failure != 0 ? failure : EBADF, error);
    if (failure != 0) return Fail(failure, error);
    if (::fsync(fd) != 0) return Fail(errno, error);
    int closing = ::close(fd);
    fd = -1;
    if (closing != 0) return Fail(errno, error);
    if (::rename(tempPath.c_str(), path.c_str()) != 0) return Fail(errno, error);
    tempPath.clear();
    SyncFolder(FolderOf(path));
    return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view text, std::string* error) {
    AtomicFile file(path);
    if (!file.Open(error)) return false;
    file.Write(text);
    return file.Commit(error);
}

} // namespace Headless
