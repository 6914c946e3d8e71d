// OutputFiles.cpp - confines a session's saves, dumps and pictures to its output folder.
#include "OutputFiles.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Headless {

namespace fs = std::filesystem;

namespace {

// The parts of a path inside the folder, or false when it leaves the folder. Lexical: "." is dropped and
// ".." takes back the part before it.
bool PartsInside(const fs::path& folder, const std::string& path, std::vector<std::string>* parts,
                 std::string* problem) {
    fs::path given(path);
    fs::path inside = given;
    // An absolute path is rewritten relative to the folder, with both sides normalized first: for
    // the folder /out, /out/a/../b.txt becomes b.txt.
    if (given.is_absolute()) {
        const fs::path base = fs::absolute(folder).lexically_normal();
        inside = given.lexically_normal().lexically_relative(base);
        // An empty result means no relative form exists, and a leading ".." means the path lies
        // elsewhere: /outer/x against /out gives ../outer/x.
        if (inside.empty() || *inside.begin() == "..") {
            *problem = path + ": outside the output folder " + folder.string() +
                       " (write there with a path relative to it)";
            return false;
        }
    }
    for (const fs::path& part : inside) {
        const std::string p = part.string();
        if (p.empty() || p == "." || p == "/") continue;
        if (p == "..") {
            // Checked at each step, not at the end: "a/../b" leaves b, while "../out/b" is refused
            // at its first part even if it would lead back into the folder.
            if (parts->empty()) {
                *problem = path + ": leaves the output folder " + folder.string() + " (by \"..\")";
                return false;
            }
            parts->pop_back();
            continue;
        }
        parts->push_back(p);
    }
    return true;
}

bool Resolve(const std::string& folder, const std::string& path, bool isFolder, std::string* resolved,
             std::string* problem) {
    if (path.empty()) {
        *problem = "an empty path";
        return false;
    }
    const fs::path base = folder.empty() ? fs::path(".") : fs::path(folder);
    // The output folder itself is the caller's: made when missing, as the command line does before a run.
    if (!folder.empty() && !PrepareOutputFolder(folder, problem)) return false;
    std::vector<std::string> parts;
    if (!PartsInside(base, path, &parts, problem)) return false;
    // Paths such as "." or "a/.." come down to no parts at all, which only a folder request may
    // do.
    if (parts.empty() && !isFolder) {
        *problem = path + ": is the output folder itself, not a file in it";
        return false;
    }
    // Goes down from the base one part at a time, checking each level before the next. For
    // "a/b.png" as a file, a is made when missing and b.png is left to the save.
    fs::path at = base;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        at /= parts[i];
        const bool last = i + 1 == parts.size();
        struct stat st {};
        // lstat describes a link itself rather than its target, so the link test below also
        // catches links that point nowhere.
        if (::lstat(at.c_str(), &st) != 0) {
            // Only a missing entry may be created; other failures, such as a denied permission,
            // end the walk.
            if (errno != ENOENT) {
                *problem = "cannot write " + at.string() + ": " + std::strerror(errno);
                return false;
            }
            if (last && !isFolder) break; // the file is made by the save
            // EEXIST is no failure, since another process may have made the folder after the
            // lstat.
            if (::mkdir(at.c_str(), 0777) != 0 && errno != EEXIST) {
                *problem = "cannot make the folder " + at.string() + ": " + std::strerror(errno);
                return false;
            }
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            *problem = at.string() + ": is a symbolic link; the host does not write through one";
            return false;
        }
        if (S_ISDIR(st.st_mode)) {
            if (last && !isFolder) {
                *problem = at.string() + ": is a folder, not a file";
                return false;
            }
            continue;
        }
        // Something other than a folder is in the way, either partway down the path or where a
        // folder was asked for.
        if (!last || isFolder) {
            *problem = at.string() + ": is a file, not a folder";
            return false;
        }
        // Refuses pipes, devices and sockets as the target of a save.
        if (!S_ISREG(st.st_mode)) {
            *problem = at.string() + ": is not a regular file";
            return false;
        }
    }
    // Built from the cleaned parts, not the given text: "a/../b.png" gives "b.png" without an
    // output folder and "out/b.png" with the folder "out".
    fs::path inside;
    for (const std::string& part : parts)
        inside /= part;
    *resolved = parts.empty() ? base.string() : folder.empty() ? inside.string() : (base / inside).string();
    return true;
}

} // namespace

// Called by Resolve before each path is looked at, so it has to accept a folder that already
// exists.
bool PrepareOutputFolder(const std::string& folder, std::string* problem) {
    std::error_code ec;
    // Follows links, so an output folder that is itself a link to a folder is accepted, unlike
    // links below it.
    const fs::file_status status = fs::status(folder, ec);
    if (fs::exists(status) && !fs::is_directory(status)) {
        *problem = folder + ": is a file, not a folder";
        return false;
    }
    if (!fs::exists(status)) {
        // Makes missing parents too, so "runs/today" works when neither folder exists.
        fs::create_directories(folder, ec);
        if (ec) {
            *problem = folder + ": cannot make the folder: " + ec.message();
            return false;
        }
    }
    // Making files in a folder takes both the write and the search permission on it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        *problem = folder + ": cannot write there: " + std::strerror(errno);
        return false;
    }
    return true;
}

// Missing folders on the way to the file are made; the file itself is not.
bool ResolveOutputFile(const std::string& folder, const std::string& path, std::string* resolved,
                       std::string* problem) {
    return Resolve(folder, path, false, resolved, problem);
}

// Here the last part is made as a folder as well, and the output folder itself is a valid answer.
bool ResolveOutputFolder(const std::string& folder, const std::string& path, std::string* resolved,
                         std::string* problem) {
    return Resolve(folder, path, true, resolved, problem);
}

// An empty result means nothing to report. Links are followed, so a link to a regular file is
// accepted as input.
std::string InputFileProblem(const std::string& path, bool orPipe) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::string(); // missing or unreadable: the reader says so
    if (S_ISDIR(st.st_mode)) return path + ": is a folder, not a file";
    // With orPipe, everything that is not a folder passes, devices as well as pipes.
    if (!S_ISREG(st.st_mode) && !orPipe) return path + ": is not a regular file";
    return std::string();
}

} // namespace Headless
