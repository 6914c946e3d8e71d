// AtomicFile.hpp - saving a file whole or not at all: written beside the target, synced, renamed over it.
#pragma once

#include <string>
#include <string_view>

namespace Headless {

// One save of one file. The bytes go to a new temporary file in the target's folder; Commit flushes them
// to the disk and renames the temporary file over the target, so that a reader, or the target after a
// crash or a kill at any moment, sees either the old file whole or the new one whole. Until Commit the
// target is not touched; a save that fails, or is dropped, removes its temporary file.
//
// The target itself is never followed: a symbolic link standing at the path is replaced, not written
// through; a device, pipe or socket there is refused. Errors read "cannot write PATH: REASON; the file there
// is as it was" (or "...; nothing was written" when there was none).
class AtomicFile {
public:
    explicit AtomicFile(std::string path);
    ~AtomicFile(); // drops an uncommitted save
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    [[nodiscard]] bool Open(std::string* error);
    // Appends bytes; the first failure is kept and answered by Commit.
    bool Write(std::string_view bytes);
    [[nodiscard]] bool Commit(std::string* error);

    const std::string& Path() const { return path; }

private:
    std::string path;
    std::string tempPath;
    int fd = -1;
    int failure = 0; // errno of the first failed write
    bool existed = false;

    [[nodiscard]] bool Fail(int code, std::string* error);
    void Drop();
};

// The whole text as one save: Open, Write and Commit.
[[nodiscard]] bool WriteFileAtomically(const std::string& path, std::string_view text, std::string* error);

} // namespace Headless
