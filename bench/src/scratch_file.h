// Creating the scratch files the tests write.
#pragma once

namespace bench {

// Creates path afresh for writing and gives its descriptor, or -1 with errno set.
// The files the tests write are their own scratch files, so whatever stands under
// the name is removed first: a symbolic or hard link loses only this name, and the
// file it leads to keeps its bytes; a FIFO or a device is never opened. The new
// file is made with O_EXCL and O_NOFOLLOW, mode 0666 less the umask, so nothing is
// ever written into a file that this call did not create. A name that cannot be
// removed (a directory, or one in a directory without write permission) fails with
// the reason of the removal.
int createScratchFile(const char* path);

}  // namespace bench
