#pragma once

#include "ReplaceFile.h"
#include "refdb/GraphMetrics.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CResults;
class XmlLineWriter;

// Slots of the reference database: slot 0 is the user's own system, slots 1
// and up are reference systems.
constexpr int kGraphSlots = 50;

// The reference database: up to 50 systems, each with 11 description texts
// (UTF-8) and 38 metric values, compared with the user's results on the
// Graph page. Persisted only in "results.xml".
class CGraphData {
public:
    // Every text empty, every value 0, then the built-in reference system
    // in slot 1 and a count of 2.
    CGraphData();

    std::string m_strShortDes[kGraphSlots];     // ShortDes: shown in the system lists
    std::string m_strLongDes[kGraphSlots];      // LongDes: the details' first line
    std::string m_strCPU[kGraphSlots];          // CPU
    std::string m_strMotherboard[kGraphSlots];  // Motherboard
    std::string m_strChipset[kGraphSlots];      // Chipset
    std::string m_strL1[kGraphSlots];           // L1
    std::string m_strL2[kGraphSlots];           // L2
    std::string m_strMemorySize[kGraphSlots];   // MemorySize
    std::string m_strMemoryType[kGraphSlots];   // MemoryType
    std::string m_strOS[kGraphSlots];           // OS
    std::string m_strMisc[kGraphSlots];         // Misc: free text
    // Metric-major: m_nValue[metric][slot].
    int m_nValue[kGraphMetrics][kGraphSlots];
    // Slots in use, slot 0 included; always 1 to 50.
    int m_nNumber;

    // Reads the database from a file, relative to the current directory.
    // A missing or unreadable file, or one without the root element or its
    // count, leaves the database as it was; nothing is reported. Only slots
    // 1 to 49 are filled, and the count is kept within 1 to 50. Whether the
    // file was read whole is remembered (ReadWhole, ReadProblem).
    void LoadDatabase(const std::string& fileName);
    // The same from the file's bytes.
    void LoadDatabaseFromBytes(std::string_view bytes);

    // Counts one more slot in use (the caller has just filled slot
    // m_nNumber), then writes slots 1 to m_nNumber - 1 to the file. The
    // file is replaced as a whole (ReplaceFileContents): a failed write
    // leaves it as it was (or, where its old content could not be put back,
    // that content in a copy the error names), and the database keeps the
    // raised count. A full database is written without raising the count.
    //
    // Nothing the file holds is lost by the write, and no system this
    // database holds. When the file is not the one this database loaded as
    // it stands now (another program, or another Korvane, changed it since),
    // it is read again. A database read whole that holds at least as many
    // systems as were loaded is merged: the systems added here since the load
    // are appended after its own, and the database then holds the file as
    // written. Anything else (a file that cannot be read whole, or one with
    // fewer systems) has its old bytes kept beside it in fileName + ".bak"
    // first, and the systems held here are written; where the copy cannot be
    // kept (it holds other bytes already, it is the file itself under a
    // second name or through a link, the file cannot be read at all) the
    // write is refused, with the reason. The result's note says which of
    // the two happened. Saves of the same file take turns, by whatever name
    // they reach it, through a SaveLock (fileName + ".lock" as older
    // versions take it, the lock file beside the file a symbolic link leads
    // to, and the file itself), held from the look at the file through the
    // rename; one that cannot have it within kSaveLockWaitMs is refused, as
    // is one whose lock file is a symbolic link.
    FileWriteResult SaveDatabase(const std::string& fileName);
    static constexpr int kSaveLockWaitMs = 5000;

    // Whether the last LoadDatabase or LoadDatabaseFromBytes took everything
    // the file holds (true for a missing or empty file): the file this
    // database writes from what it read holds the same elements in the same
    // order, with the same attributes, texts and values as written (white
    // space between elements and line ends aside), and the file is in an
    // encoding that is read as what it is. When not, ReadProblem names the
    // first place that differs, for the user.
    bool ReadWhole() const { return m_file.whole; }
    const std::string& ReadProblem() const { return m_file.problem; }
    // The copies of the file's old content that writes of it left beside it
    // when they were ended before they were complete, as LoadDatabase found
    // them (see ::LeftOverCopies); the file may be cut or mixed.
    const std::vector<std::string>& LeftOverCopies() const { return m_file.leftOver; }
    // Whether LoadDatabase found a file under the name it was given.
    bool FileExisted() const { return m_file.existed; }

    // The largest file LoadDatabase reads: room for 49 systems whose 11 texts
    // are each as long as an edit field takes (32,767 characters), every
    // character written as an eight-byte character reference.
    static constexpr std::size_t kMaxFileBytes =
        64 * 1024 + std::size_t{49} * (4 * 1024 + std::size_t{11} * 32767 * 8);

    // Whether another system can be added (slot m_nNumber exists).
    bool CanAddSystem() const { return m_nNumber < kGraphSlots; }
    // The count as the file gave it when it was read (its Number, even one
    // above 50) or as it was last written, raised by each system added
    // since.
    int CountGiven() const { return m_file.count + AddedSinceFile(); }
    // The systems held: those the file held when it was read (at most the 49
    // there is room for) or last written, and those added since. Fewer than
    // m_nNumber - 1 when the file's count is above the systems in it.
    int SystemsHeld() const { return std::min(m_file.systems, kGraphSlots - 1) + AddedSinceFile(); }

    // The file's bytes for the database as it stands (slots 1 to
    // m_nNumber - 1): code page 1252, CR LF line ends.
    std::string BuildDatabaseXml() const;
    // One `System` element of that file for a slot (0 to 49), with the given
    // ID, texts as held (UTF-8).
    void WriteSystem(XmlLineWriter& w, int slot, int id) const;

    // Copies a results record into the slot's 38 values; the slot's texts
    // stay. A slot outside 0 to 49 is ignored.
    void StoreResults(int slot, const CResults& results);

private:
    // What the database knows of the file it was loaded from or last wrote.
    struct FileState {
        bool whole = true;    // everything the file held is in memory
        std::string problem;  // why not
        bool existed = false;
        bool known = false;  // name and stat describe the file as read or written
        std::string name;
        struct stat stat {};
        // The count right after the load or write: slots from here on were
        // added since.
        int number = 2;
        int count = 2;                      // the count the file gave, as read
        int systems = 1;                    // the System elements it held
        std::vector<std::string> leftOver;  // copies that ended writes left
    };
    int AddedSinceFile() const { return m_nNumber - m_file.number; }
    // The file as LoadDatabase reads it, without the look for the copies
    // that ended writes left (a save's write names those itself).
    void ReadDatabaseFile(const std::string& fileName);
    // Copies the systems (slots 1 to 49, texts and values) and the count.
    void TakeSystemsOf(const CGraphData& other);
    // The two ways a save takes a file that is not the one loaded, as read
    // again into `theirs`: its systems and then those added here, or its
    // bytes kept beside it and this database written.
    FileWriteResult MergeAndWrite(CGraphData& theirs, const std::string& fileName);
    FileWriteResult KeepOldAndWrite(CGraphData& theirs, const std::string& fileName);
    // Why theirs has no room for the systems added here; empty when it has.
    std::string NoRoomBeside(const CGraphData& theirs, const std::string& fileName) const;
    // Writes theirs with the systems added here since the file was read
    // after its own; this database then holds the file as written.
    FileWriteResult WriteTheirsAndAdded(CGraphData& theirs, const std::string& fileName);
    FileWriteResult WriteAndRemember(const std::string& fileName);
    // The file now holds this database as it stands.
    void RememberWritten(const std::string& fileName);

    FileState m_file;
};

// The description texts of a system (their names and members: TextMembers.h).
constexpr int kGraphTexts = 11;
