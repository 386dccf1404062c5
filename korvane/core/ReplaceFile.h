#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
// was. An existing file stays the same file to its users: the new one gets
// its owner, group, permission bits and the extended attributes the user can
// read (user attributes, access control lists). Where a new file cannot get
// them (a file of another user, whom only root may give a file to; an
// attribute the user may not set) or would take only one of the file's names
// (a file with hard links), or cannot be renamed over it (a file mounted on
// its name), the file is written in place instead: its old
// bytes are first kept in a copy beside it, made under a temporary name and
// named ".name.NNNNNN.old" only once it holds all of them and is flushed to
// the disk, the new bytes are written over the old ones, and the copy is
// removed once they are on the disk (a copy that cannot be removed is named
// in the note). A write in place that fails puts the old bytes and length
// back from the copy and removes it; only when that fails too does the copy
// stay, and the error names it. A write past the file size limit fails with
// EFBIG like any other (SIGXFSZ does not end the program, and the calling
// thread's signal mask is as it was after the write). A copy that an ended
// write in place left (the program killed, the machine stopped) is never
// removed or overwritten: each later write of the file names it, in its note
// or its error (see LeftOverCopies). A symbolic link
// is followed, so the file it points to is replaced and the link stays; a
// link that leads to no file is refused, and stays. A target that is not a
// regular file (directory, device, FIFO, socket), or one the user may not
// write or has write-protected, is refused and left alone. The temporary
// files that earlier writes of the same target left behind when they were
// ended before their rename (".name.NNNNNN.tmp", six digits, or the short
// name below; a copy of the old content that was not yet whole among them)
// are removed when they are the user's own; a writer holds a lock
// on its own through the rename (and on its copy while it writes in place),
// so that no living write loses its file, and names of any other form are
// left alone. A name longer than its file system takes is refused as too
// long.
FileWriteResult ReplaceFileContents(const std::string& path, std::string_view bytes);

// How the names of the temporary files for the file named base in directory
// dir begin, when at most tailBytes follow: "." + base when the whole name
// fits the directory's limit on names, else a short name of fixed length made
// from base (".korvane-" and 16 hexadecimal digits), so that every name the
// file system takes can be written. Empty when base itself is longer than
// the limit.
std::string TemporaryStem(const std::string& dir, const std::string& base, std::size_t tailBytes);

// The copies of the old content (".name.NNNNNN.old", or the short name) that
// writes in place of the file at path (or where a symbolic link at path
// leads) left beside it, as paths, in name order: kept because its write was
// ended or failed before it was complete, or could not remove it (a copy
// gets its name only once it is whole). A copy that a living write holds is
// not among them.
std::vector<std::string> LeftOverCopies(const std::string& path);

// Where the six digits of the names of a write's files come from: each call
// of next gives a number (taken modulo 1,000,000, written with its leading
// zeros), tried until a name is free; an empty function (the default) gives
// random numbers. For tests, which must know and choose the names.
void SetWriterNameNumbers(std::function<unsigned()> next);
