#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The outcome of writing a file: ok, or a text that says what failed, for the
// user.
struct FileWriteResult {
    bool ok = false;
    std::string error;  // empty when ok
    // For a write that did more than write the file (kept a copy, took in
    // what another program wrote), what it did, for the user; else empty.
    std::string note;

    explicit operator bool() const { return ok; }
};

// Writes bytes to path so that the file holds either its old content or all
// of the new: the bytes go into a new temporary file in the same directory,
// are flushed to the disk, and the temporary file is renamed over the target.
// On any failure the temporary file is removed and the target is left as it
// was. An existing file keeps its permission bits; a symbolic link is
// followed, so the file it points to is replaced and the link stays; a link
// that leads to no file is refused, and stays. A target that is not a regular
// file (directory, device, FIFO, socket), or one the user may not write or
// has write-protected, is refused and left alone. The temporary files that
// earlier writes of the same target left behind when they were ended before
// their rename (".name.NNN.tmp", or the short name below) are removed; a
// writer holds a lock on its own until the rename, so that no living write
// loses its file. A name longer than its file system takes is refused as too
// long.
FileWriteResult ReplaceFileContents(const std::string& path, std::string_view bytes);

// How the names of the temporary files for the file named base in directory
// dir begin, when at most tailBytes follow: "." + base when the whole name
// fits the directory's limit on names, else a short name of fixed length made
// from base (".korvane-" and 16 hexadecimal digits), so that every name the
// file system takes can be written. Empty when base itself is longer than
// the limit.
std::string TemporaryStem(const std::string& dir, const std::string& base, std::size_t tailBytes);
