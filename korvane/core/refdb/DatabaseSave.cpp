#include "refdb/GraphData.h"

#include "RegularFile.h"
#include "SaveLock.h"
#include "refdb/TextMembers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

FileWriteResult Refused(std::string error)
{
    FileWriteResult refused;
    refused.error = std::move(error);
    return refused;
}

// Takes the lock that saves of the same file take turns through, by any of
// its names; returns why it could not be had, empty when it is held.
std::string LockForSave(SaveLock& lock, const std::string& fileName)
{
    const int waitMs = CGraphData::kSaveLockWaitMs;
    const FileLock::Result r = lock.Lock(fileName, waitMs);
    const std::string& lockName = lock.FailedPath();
    switch (r) {
    case FileLock::Result::Acquired: return {};
    case FileLock::Result::Busy:
        return "\"" + fileName + "\" is being saved by another program, which has held " +
               (lock.FailedPart() == SaveLock::Part::File ? "a lock on the file itself"
                                                          : "\"" + lockName + "\"") +
               " for more than " + std::to_string(waitMs / 1000) +
               " seconds; nothing was written, try again";
    case FileLock::Result::Link:
        return "\"" + fileName + "\" is left as it is: its lock file \"" + lockName +
               "\" is a symbolic link, which the program does not follow; remove it, "
               "and the next save makes a lock file of its own";
    case FileLock::Result::NoFile:
    case FileLock::Result::Failed: break;
    }
    return "\"" + fileName + "\" is left as it is: its lock file \"" + lockName +
           "\" cannot be locked: " + std::strerror(lock.Error());
}

// What kind of thing a name that is not a regular file stands for.
const char* FileKind(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a regular file";
}

// A note followed by another one (a write's own, which names what an ended
// write left), either of them possibly empty.
std::string WithNote(const std::string& first, const std::string& then)
{
    if (first.empty() || then.empty())
        return first + then;
    return first + " " + then;
}

std::string BackupName(const std::string& fileName)
{
    return fileName + ".bak";
}

// Keeps the file's old bytes (read from the file of status st) in its backup
// copy; an existing copy with the same bytes will do, one with other bytes is
// never overwritten. A backup name that leads to the file itself (a hard
// link, a symbolic link) keeps nothing: the write would change both.
FileWriteResult KeepBackup(const std::string& fileName, const std::string& bytes,
                           const struct stat& st)
{
    const std::string backup = BackupName(fileName);
    // The copy's status is that of the file opened (after links), the one
    // whose bytes are compared.
    const RegularFileRead existing = ReadRegularFile(backup, CGraphData::kMaxFileBytes);
    const bool opened = existing.status != RegularFileRead::Status::Missing &&
                        existing.status != RegularFileRead::Status::OpenFailed;
    if (opened && existing.st.st_dev == st.st_dev && existing.st.st_ino == st.st_ino)
        return Refused("\"" + fileName + "\" could not be read whole, and its copy \"" + backup +
                       "\" is the same file as \"" + fileName +
                       "\" (a second name of it, or a link to it), so no copy of it can be kept "
                       "there; nothing was written: move \"" +
                       backup + "\" away");
    if (existing.ok() && existing.bytes == bytes)
        return FileWriteResult{true, {}, {}};
    if (existing.status != RegularFileRead::Status::Missing) {
        std::string why = "\"" + fileName + "\" could not be read whole, and its copy \"" + backup +
                          "\" already exists";
        if (existing.status == RegularFileRead::Status::NotRegular)
            why += std::string(" and is ") + FileKind(existing.st.st_mode) +
                   ", not a file; move it away";
        else if (existing.ok())
            why += " with other content; move one of them away";
        else
            why += ", and " + existing.Reason() + "; move it away";
        return Refused(std::move(why));
    }
    FileWriteResult written = ReplaceFileContents(backup, bytes);
    if (!written.ok)
        written.error = "\"" + fileName +
                        "\" could not be read whole, and no copy could be kept: " + written.error;
    return written;
}

}  // namespace

FileWriteResult CGraphData::SaveDatabase(const std::string& fileName)
{
    if (m_nNumber < kGraphSlots)
        ++m_nNumber;

    // Saves of the same file, by this program or another Korvane, by this
    // name or another of the file's, take turns from the look at the file to
    // the rename, so that each one sees what the one before it wrote and
    // keeps it.
    SaveLock lock;
    if (std::string busy = LockForSave(lock, fileName); !busy.empty())
        return Refused(std::move(busy));

    struct stat now {};
    if (::stat(fileName.c_str(), &now) != 0 && errno == ENOENT)
        return WriteAndRemember(fileName);  // nothing there to lose
    if (m_file.known && m_file.whole && m_file.name == fileName &&
        SameFileVersion(m_file.stat, now))
        return WriteAndRemember(fileName);  // the file is what was loaded

    // The file is not the one loaded, or was not read whole: read it as it
    // stands.
    CGraphData theirs;
    theirs.ReadDatabaseFile(fileName);
    if (!theirs.m_file.known)
        return Refused("\"" + fileName + "\" is left as it is: " + theirs.m_file.problem);
    // A database that another Korvane wrote, as large as the one loaded here
    // or larger: its systems first, then those added here.
    if (theirs.m_file.whole && theirs.m_nNumber >= m_file.number)
        return MergeAndWrite(theirs, fileName);
    // Anything else (not a database, one cut or damaged, one with fewer
    // systems than were read from it) would lose systems if it were merged:
    // its bytes are kept beside it, and the systems held here are written.
    return KeepOldAndWrite(theirs, fileName);
}

FileWriteResult CGraphData::MergeAndWrite(CGraphData& theirs, const std::string& fileName)
{
    const int added = std::max(0, AddedSinceFile());
    if (theirs.m_nNumber + added > kGraphSlots)
        return Refused("\"" + fileName + "\" holds " + std::to_string(theirs.m_nNumber - 1) +
                       " systems by now; with the " + std::to_string(added) +
                       " added here it would hold more than " + std::to_string(kGraphSlots - 1));
    for (int k = 0; k < added; ++k) {
        const int from = m_file.number + k;
        const int to = theirs.m_nNumber + k;
        for (const GraphText& text : kGraphTextTable)
            (theirs.*text.member)[to] = (this->*text.member)[from];
        for (int metric = 0; metric < kGraphMetrics; ++metric)
            theirs.m_nValue[metric][to] = m_nValue[metric][from];
    }
    const int kept = theirs.m_nNumber - 1;
    theirs.m_nNumber += added;
    FileWriteResult written = ReplaceFileContents(fileName, theirs.BuildDatabaseXml());
    if (!written.ok)
        return written;
    TakeSystemsOf(theirs);
    RememberWritten(fileName);
    written.note =
        WithNote("\"" + fileName + "\" had been changed since this program read it. Its " +
                     std::to_string(kept) + " systems were kept, and " +
                     (added == 1 ? std::string("the system added here was")
                                 : "the " + std::to_string(added) + " systems added here were") +
                     " written after them.",
                 written.note);
    return written;
}

FileWriteResult CGraphData::KeepOldAndWrite(const CGraphData& theirs, const std::string& fileName)
{
    const bool changed = !(m_file.known && m_file.name == fileName &&
                           SameFileVersion(m_file.stat, theirs.m_file.stat));
    const int held = m_nNumber - 1;
    const std::string read = std::to_string(m_file.number - 1);
    // The built-in system stands in for an empty file, which holds none.
    const std::string why =
        !theirs.m_file.whole ? "could not be read whole (" + theirs.m_file.problem + ")"
        : theirs.m_file.stat.st_size == 0
            ? "is empty: it holds none of the " + read + " systems that were read from it"
            : "holds fewer systems (" + std::to_string(theirs.m_nNumber - 1) +
                  ") than were read from it (" + read + ")";
    const RegularFileRead old = ReadRegularFile(fileName, kMaxFileBytes);
    if (!old.ok() || !SameFileVersion(old.st, theirs.m_file.stat))
        return Refused("\"" + fileName + "\" changed while it was read; try again");
    FileWriteResult kept = KeepBackup(fileName, old.bytes, old.st);
    if (!kept.ok)
        return kept;
    FileWriteResult written = WriteAndRemember(fileName);
    if (!written.ok)
        return written;
    written.note =
        WithNote((changed ? "\"" + fileName +
                                "\" had been changed since this program read it, and " + why + "."
                          : "\"" + fileName + "\" " + why + ".") +
                     " Its old content was kept in \"" + BackupName(fileName) + "\", and the " +
                     std::to_string(held) + " systems held here were written to it.",
                 WithNote(kept.note, written.note));
    return written;
}

FileWriteResult CGraphData::WriteAndRemember(const std::string& fileName)
{
    FileWriteResult written = ReplaceFileContents(fileName, BuildDatabaseXml());
    if (written.ok)
        RememberWritten(fileName);
    return written;
}

void CGraphData::RememberWritten(const std::string& fileName)
{
    m_file.whole = true;
    m_file.problem.clear();
    m_file.existed = true;
    m_file.name = fileName;
    m_file.number = m_nNumber;
    m_file.count = m_nNumber;
    m_file.systems = m_nNumber - 1;
    m_file.known = ::stat(fileName.c_str(), &m_file.stat) == 0;
}
