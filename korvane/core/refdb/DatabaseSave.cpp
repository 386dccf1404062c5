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

// Why a save refuses a name that a look at failed on (otherwise than with "no
// such file"): what it holds is not known, and a write could lose it.
std::string CannotLookAt(const std::string& fileName, int err)
{
    return "\"" + fileName +
           "\" is left as it is: it could not be looked at: " + std::strerror(err);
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
    if (lock.FailedPart() == SaveLock::Part::File)
        return CannotLookAt(fileName, lock.Error());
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

// The words for the systems of the file kept and those added here written
// after them.
std::string KeptAndAddedWords(int kept, int added, const char* asRead)
{
    return "Its " + std::to_string(kept) + " systems" + asRead + " were kept, and " +
           (added == 1 ? std::string("the system added here was")
                       : "the " + std::to_string(added) + " systems added here were") +
           " written after them.";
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
    if (::stat(fileName.c_str(), &now) != 0) {
        if (errno == ENOENT)
            return WriteAndRemember(fileName);  // nothing there to lose
        return Refused(CannotLookAt(fileName, errno));
    }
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

std::string CGraphData::NoRoomBeside(const CGraphData& theirs, const std::string& fileName) const
{
    const int added = std::max(0, AddedSinceFile());
    if (theirs.m_nNumber + added <= kGraphSlots)
        return {};
    return "\"" + fileName + "\" holds " + std::to_string(theirs.m_nNumber - 1) +
           " systems by now; with the " + std::to_string(added) +
           " added here it would hold more than " + std::to_string(kGraphSlots - 1);
}

FileWriteResult CGraphData::WriteTheirsAndAdded(CGraphData& theirs, const std::string& fileName)
{
    if (std::string noRoom = NoRoomBeside(theirs, fileName); !noRoom.empty())
        return Refused(std::move(noRoom));
    const int added = std::max(0, AddedSinceFile());
    for (int k = 0; k < added; ++k) {
        const int from = m_file.number + k;
        const int to = theirs.m_nNumber + k;
        for (const GraphText& text : kGraphTextTable)
            (theirs.*text.member)[to] = (this->*text.member)[from];
        for (int metric = 0; metric < kGraphMetrics; ++metric)
            theirs.m_nValue[metric][to] = m_nValue[metric][from];
    }
    theirs.m_nNumber += added;
    FileWriteResult written = ReplaceFileContents(fileName, theirs.BuildDatabaseXml());
    if (!written.ok)
        return written;
    TakeSystemsOf(theirs);
    RememberWritten(fileName);
    return written;
}

FileWriteResult CGraphData::MergeAndWrite(CGraphData& theirs, const std::string& fileName)
{
    const int added = std::max(0, AddedSinceFile());
    const int kept = theirs.m_nNumber - 1;
    FileWriteResult written = WriteTheirsAndAdded(theirs, fileName);
    if (!written.ok)
        return written;
    written.note = WithNote("\"" + fileName + "\" had been changed since this program read it. " +
                                KeptAndAddedWords(kept, added, ""),
                            written.note);
    return written;
}

FileWriteResult CGraphData::KeepOldAndWrite(CGraphData& theirs, const std::string& fileName)
{
    // Nothing of the file was read at the load (a look at it or its read
    // failed): what is held here is the built-in system and those added
    // since, and the file's own systems, as far as they can be read now, go
    // before the added ones.
    const bool unread = m_file.existed && !m_file.known;
    const bool changed = !(m_file.known && m_file.name == fileName &&
                           SameFileVersion(m_file.stat, theirs.m_file.stat));
    const int held = m_nNumber - 1;
    const int added = std::max(0, AddedSinceFile());
    const int theirSystems = theirs.m_nNumber - 1;
    const std::string read = std::to_string(m_file.number - 1);
    // The built-in system stands in for an empty file, which holds none.
    const std::string why =
        !theirs.m_file.whole ? "could not be read whole (" + theirs.m_file.problem + ")"
        : theirs.m_file.stat.st_size == 0
            ? "is empty: it holds none of the " + read + " systems that were read from it"
            : "holds fewer systems (" + std::to_string(theirs.m_nNumber - 1) +
                  ") than were read from it (" + read + ")";
    // Refused before the backup is made, as the write would be.
    if (std::string noRoom = unread ? NoRoomBeside(theirs, fileName) : std::string();
        !noRoom.empty())
        return Refused(std::move(noRoom));
    const RegularFileRead old = ReadRegularFile(fileName, kMaxFileBytes);
    if (!old.ok())
        return Refused("\"" + fileName + "\" is left as it is: " + old.Reason());
    if (!SameFileVersion(old.st, theirs.m_file.stat))
        return Refused("\"" + fileName + "\" changed while it was read; try again");
    FileWriteResult kept = KeepBackup(fileName, old.bytes, old.st);
    if (!kept.ok)
        return kept;
    FileWriteResult written =
        unread ? WriteTheirsAndAdded(theirs, fileName) : WriteAndRemember(fileName);
    if (!written.ok)
        return written;
    const std::string keptIn = " Its old content was kept in \"" + BackupName(fileName) + "\"";
    const std::string first =
        unread ? "\"" + fileName + "\" " + why + "." + keptIn + ". " +
                     KeptAndAddedWords(theirSystems, added, ", as far as they could be read,")
               : (changed ? "\"" + fileName +
                                "\" had been changed since this program read it, and " + why + "."
                          : "\"" + fileName + "\" " + why + ".") +
                     keptIn + ", and the " + std::to_string(held) +
                     " systems held here were written to it.";
    written.note = WithNote(first, WithNote(kept.note, written.note));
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
