// ZipArchive.cpp - reading and writing zip archives in memory through libzip.
#include "ZipArchive.hpp"

#include <zip.h>

#include <memory>

namespace Bcf {

namespace {

// Takes over the error: the text is copied out before zip_error_fini, which frees what the error
// holds, so each error goes through here once at most.
std::string ZipProblem(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

struct ArchiveCloser {
    // Discarding drops the archive without writing anything, which suits one opened only to be
    // read.
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

// The entry's bytes, at most limit; false with *problem past it or on a read error.
bool ReadEntry(zip_t* zip, zip_uint64_t index, const std::string& name, std::size_t limit, std::string* bytes,
               std::string* problem) {
    // An encrypted entry is refused here too, since no password is set on the archive.
    zip_file_t* file = zip_fopen_index(zip, index, 0);
    if (file == nullptr) {
        *problem = name + ": cannot be read (" + zip_strerror(zip) + ")";
        return false;
    }
    bytes->clear();
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            *problem = name + ": cannot be read (" + zip_file_strerror(file) + ")";
            // Leaves the loop rather than the function, so that zip_fclose below runs on failure
            // as well.
            ok = false;
            break;
        }
        if (n == 0) break;
        // Checked before the append, against bytes really unpacked, so the text never grows past
        // the limit. With a limit of 100000, a first chunk of 65536 is kept; a second of 65536
        // would make 131072 and is refused.
        if (bytes->size() + static_cast<std::size_t>(n) > limit) {
            *problem = name + ": larger than " + std::to_string(limit) + " bytes";
            ok = false;
            break;
        }
        bytes->append(buffer, static_cast<std::size_t>(n));
    }
    zip_fclose(file);
    return ok;
}

} // namespace

bool SafeEntryName(const std::string& name, std::string* problem) {
    if (name.empty()) return (*problem = "an entry has no name", false);
    // Unsigned, so the bytes of UTF-8 letters count as 0x80 and up and not as negative values
    // below 0x20.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return (*problem = "its name holds a control character", false);
    if (name.find('\\') != std::string::npos) return (*problem = "its name holds a backslash", false);
    if (name.front() == '/') return (*problem = "its name is an absolute path", false);
    if (name.size() >= 2 && name[1] == ':') return (*problem = "its name starts with a drive", false);
    std::size_t from = 0;
    // Runs once more when from equals the size, to see the part after a last slash. "a/" gives
    // "a", then an empty part ending at the name's end, which is allowed as a folder; in "a//b"
    // the empty part ends at 2, not at 4, and is refused.
    while (from <= name.size()) {
        std::size_t slash = name.find('/', from);
        if (slash == std::string::npos) slash = name.size();
        const std::string part = name.substr(from, slash - from);
        if (part == "..") return (*problem = "its name leads out of the folder (\"..\")", false);
        if (part == "." || (part.empty() && slash != name.size()))
            return (*problem = "its name has an empty or \".\" part", false);
        from = slash + 1;
    }
    return true;
}

bool ReadZip(const std::string& archive, const ZipLimits& limits, std::vector<ZipEntry>* entries,
             std::string* problem) {
    // Entries are added as they are read, so after a failure the list may hold those before the
    // bad one.
    entries->clear();
    if (archive.size() > limits.maxArchiveBytes)
        return (*problem = "the archive is larger than " + std::to_string(limits.maxArchiveBytes) + " bytes",
                false);
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the bytes with the caller: libzip reads them in place, so archive must outlive
    // zip.
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    if (source == nullptr) return (*problem = "not a zip archive: " + ZipProblem(&error), false);
    ArchivePtr zip(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!zip) {
        // A failed open leaves the source with the caller; after a successful one it belongs to
        // zip and goes with it.
        zip_source_free(source);
        return (*problem = "not a zip archive: " + ZipProblem(&error), false);
    }
    zip_error_fini(&error);
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    if (count < 0 || static_cast<std::size_t>(count) > limits.maxEntries)
        return (*problem = "the archive has more than " + std::to_string(limits.maxEntries) + " entries",
                false);
    std::size_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        ZipEntry entry;
        // A missing name becomes empty, which SafeEntryName refuses; that also makes back() below
        // valid.
        entry.name = raw != nullptr ? raw : "";
        std::string why;
        if (!SafeEntryName(entry.name, &why))
            return (*problem = "entry " + std::to_string(i + 1) + " \"" + entry.name + "\": " + why, false);
        if (entry.name.back() != '/') {
            // The difference cannot wrap, as no entry may exceed what remains of the total. By
            // default, after 250 MiB an entry may have 6 MiB, not 32.
            const std::size_t limit = std::min(limits.maxEntryBytes, limits.maxTotalBytes - total);
            if (!ReadEntry(zip.get(), static_cast<zip_uint64_t>(i), entry.name, limit, &entry.bytes, problem))
                return false;
            total += entry.bytes.size();
        }
        entries->push_back(std::move(entry));
    }
    return true;
}

namespace {

// The size test comes first, as the subtraction would wrap for a shorter text. Case counts:
// "a.PNG" does not end in ".png".
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The sources point into the entries' bytes without copying them, and libzip reads them only in
// zip_close, so entries must stay unchanged until then.
bool AddEntries(zip_t* zip, const std::vector<ZipEntry>& entries, std::string* problem) {
    for (const ZipEntry& entry : entries) {
        if (EndsWith(entry.name, "/")) {
            if (zip_dir_add(zip, entry.name.c_str(), ZIP_FL_ENC_UTF_8) < 0)
                return (*problem = entry.name + ": " + zip_strerror(zip), false);
            continue;
        }
        zip_source_t* data = zip_source_buffer(zip, entry.bytes.data(), entry.bytes.size(), 0);
        const zip_int64_t index =
            data == nullptr ? -1 : zip_file_add(zip, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // Only a successful zip_file_add takes the source over.
            if (data != nullptr) zip_source_free(data);
            return (*problem = entry.name + ": " + zip_strerror(zip), false);
        }
        // A PNG is compressed already.
        if (EndsWith(entry.name, ".png"))
            zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    return true;
}

// The bytes libzip wrote into the buffer source.
bool SourceBytes(zip_source_t* source, std::string* archive, std::string* problem) {
    zip_stat_t stat;
    if (zip_source_open(source) < 0) return (*problem = "cannot read the archive made", false);
    // The size may be used only when its flag is set in valid.
    bool ok = zip_source_stat(source, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0;
    if (ok) {
        archive->assign(static_cast<std::size_t>(stat.size), '\0');
        // Fewer bytes than the stated size count as a failure.
        ok = zip_source_read(source, archive->data(), stat.size) == static_cast<zip_int64_t>(stat.size);
    }
    zip_source_close(source);
    if (!ok) *problem = "cannot read the archive made";
    return ok;
}

} // namespace

bool WriteZip(const std::vector<ZipEntry>& entries, std::string* archive, std::string* problem) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (source == nullptr) return (*problem = "cannot make an archive: " + ZipProblem(&error), false);
    zip_source_keep(source); // the archive's bytes are read from it after zip_close
    zip_t* zip = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    if (zip == nullptr) {
        // Two references are held here, from the creation and from zip_source_keep, and the failed
        // open took neither.
        zip_source_free(source);
        zip_source_free(source);
        return (*problem = "cannot make an archive: " + ZipProblem(&error), false);
    }
    zip_error_fini(&error);
    bool ok = AddEntries(zip, entries, problem);
    if (!ok) {
        zip_discard(zip);
    } else if (zip_close(zip) < 0) {
        *problem = std::string("cannot make an archive: ") + zip_strerror(zip);
        // A failed zip_close leaves the archive open, so it must still be discarded, after its
        // error text has been copied.
        zip_discard(zip);
        ok = false;
    }
    ok = ok && SourceBytes(source, archive, problem);
    // Drops the kept reference, whether or not the archive was made.
    zip_source_free(source);
    return ok;
}

} // namespace Bcf
