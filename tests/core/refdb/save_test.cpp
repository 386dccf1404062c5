/*
 * Tests how the results database, CGraphData, loads results.xml and then saves it with one system
 * added. Each test builds its files in a TempDir, loads them with LoadDatabase, saves through
 * AddAndSave and reloads the file to see what reached the disk. The cases cover files that were
 * not read whole, which are kept in results.xml.bak or make the save refuse. They also cover files
 * changed or saved by another instance between load and save, locks held by other saves, lock
 * files that are links, and file look-ups made to fail under strace. Every refusal is expected to
 * leave the user's file as it was.
 */
#include "FileLock.h"
#include "SaveLock.h"
#include "core/Options.h"
#include "core/ReplaceFile.h"
#include "core/Results.h"
#include "core/SaveResultsXml.h"
#include "core/refdb/GraphData.h"
#include "core/xml/XmlLineWriter.h"

#include <gtest/gtest.h>

#include "DatabaseFiles.h"
#include "../../support/ChildProcess.h"
#include "../../support/NamedRows.h"
#include "../../support/PrivateTmpfs.h"
#include "../../support/TestFiles.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace refdbfiles;
using testrows::PrintTo;

// How a row's results.xml is made: Bytes writes the row's bytes as they are, OverCap writes them
// and then grows the file one byte past kMaxFileBytes, Unreadable writes them and then takes away
// every permission, and Fifo puts a named pipe in the file's place.
enum class Kind { Bytes, OverCap, Unreadable, Fifo };
// The outcome the row expects of the save: KeptInBackup means it goes through with the old bytes
// copied to results.xml.bak first, and Refused means it fails and the file is left as it was.
enum class Expect { KeptInBackup, Refused };

// One row of FileNotReadWhole: how the file is made, what ReadProblem() must contain, and what the
// save must do. The optional fields switch on extra checks only when they are set.
struct NotWholeCase {
    const char* name;
    Kind kind;
    // What the file holds for Kind::Bytes, OverCap and Unreadable. A Fifo row leaves it empty, and
    // the test never writes it.
    std::string bytes;
    std::string problem;  // part of ReadProblem(), and of the note of a copy kept
    Expect expect;
    std::string oldBackup = {};  // a results.xml.bak that is already there
    // "a FIFO", "a directory": results.xml.bak is that; "a hard link",
    // "a symbolic link": it is results.xml itself, under that name.
    const char* backupIs = nullptr;
    // When given: the second system's CPU and Overall as read.
    const char* cpu = nullptr;
    // The second system's Overall as read. Its default of 2 is what the users' file holds, and it
    // is checked only together with `cpu`.
    int overall = 2;
    // When given: what the Add writes in the file, and what of the old
    // file it no longer holds.
    const char* writes = nullptr;
    // A piece of the old file that the save must drop. The test requires it to be in the row's
    // bytes and absent from the file written.
    const char* dropped = nullptr;
    // When given: the end of the refusal's words, BAK and FILE standing for
    // the backup's path and the file's.
    const char* refusal = nullptr;
};

// The words with BAK and FILE replaced by the paths of the backup and the
// file.
std::string WithPaths(std::string words, const fs::path& backup, const fs::path& file)
{
    // Replaces BAK first and then FILE. Example: with the backup /t/results.xml.bak, "move \"BAK\"
    // away" becomes "move \"/t/results.xml.bak\" away".
    for (const auto& [token, path] : {std::pair{std::string("BAK"), backup.string()},
                                      std::pair{std::string("FILE"), file.string()}}) {
        // The next search starts just past the path that was put in, so a token that the inserted
        // path itself contains is not replaced again and the loop ends.
        for (std::size_t at = words.find(token); at != std::string::npos;
             at = words.find(token, at + path.size()))
            words.replace(at, token.size(), path);
    }
    return words;
}

// Files that are not read whole, each a change of the users' file or a file
// of their own.
std::vector<NotWholeCase> NotWholeCases()
{
    // The users' file from DatabaseFiles.h, which the rows change. The tests below rely on it
    // holding three systems, "first" to "third", whose texts are those words.
    const std::string users = UsersFile();
    // Where the second system begins. secondHolds and some of the usersWith calls search from
    // here, so that they change system 2 and not the same element of system 1.
    const std::size_t second = users.find("<System ID=\"2\">");
    // The users' file with one element of the second system holding
    // something else than "second" (or 2), under another declaration.
    auto secondHolds = [&](const std::string& element, const std::string& content,
                           const std::string& declaration =
                               "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>") {
        std::string s = users;
        // In the users' file each text of system 2 reads "second", but its Overall reads "2". That
        // is why the old element is built differently for Overall.
        const bool value = element == "Overall";
        const std::string old =
            "<" + element + ">" + (value ? "2" : "second") + "</" + element + ">";
        // Only the first match at or after `second` is replaced. Example: secondHolds("CPU",
        // "Intel<b>x</b> P4") turns <CPU>second</CPU> into <CPU>Intel<b>x</b> P4</CPU> and leaves
        // system 1 and system 3 alone.
        s.replace(s.find(old, second), old.size(),
                  "<" + element + ">" + content + "</" + element + ">");
        // Replaces the first line's text, up to but not including its CRLF, with the declaration.
        // An empty declaration therefore leaves the file starting with a bare line end and no XML
        // declaration.
        return s.replace(0, s.find("\r\n"), declaration);
    };
    // Sixty systems built by SystemLines. System i has 11 texts "s<i>" and 38 values i. Rows pick
    // from them to give File() more systems than its Number or than the database's slots.
    std::vector<std::vector<std::string>> sixty;
    for (int i = 1; i <= 60; ++i)
        sixty.push_back(SystemLines(i, std::vector<std::string>(11, "s" + std::to_string(i)),
                                    std::vector<int>(38, i)));
    // The users' file with its first `from` at or after `at` replaced.
    auto usersWith = [&](const std::string& from, const std::string& to, std::size_t at = 0) {
        std::string s = users;
        return s.replace(s.find(from, at), from.size(), to);
    };
    // 52 letters, so substr gives distinct texts of 39, 40 and 41 characters. These test where a
    // quoted text in a reason is cut off.
    const std::string kAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::size_t dataAt = users.find("<Data>");
    // The 9 added is the length of "</Data>\r\n" (7 characters plus CR and LF), so [dataAt,
    // dataEnd) spans the whole Data element with its line end.
    const std::size_t dataEnd = users.find("</Data>\r\n") + 9;
    // The rows, in groups: files damaged or with too many systems, rows where the backup name is
    // already taken, files that cannot be read at all, texts holding markup, references or bad
    // bytes, and structure that the program writes back differently. Each group's comment in the
    // list says which.
    return {
        {.name = "stray << between two systems",
         .kind = Kind::Bytes,
         .bytes = users.substr(0, second) + "<<\r\n" + users.substr(second),
         .problem = "damaged from line",
         .expect = Expect::KeptInBackup},
        {.name = "cut short",
         .kind = Kind::Bytes,
         .bytes = users.substr(0, users.size() - 200),
         .problem = "damaged",
         .expect = Expect::KeptInBackup},
        {.name = "UTF-16",
         .kind = Kind::Bytes,
         .bytes = Utf16Le(users),
         .problem = "UTF-16",
         .expect = Expect::KeptInBackup},
        {.name = "Number below the systems",
         .kind = Kind::Bytes,
         .bytes = File(2, {sixty[0], sixty[1], sixty[2]}),
         .problem = "below the 3 systems",
         .expect = Expect::KeptInBackup},
        {.name = "Number one short of the systems",
         .kind = Kind::Bytes,
         .bytes = File(3, {sixty[0], sixty[1], sixty[2]}),
         .problem = "its Number (3) is below the 3 systems it holds",
         .expect = Expect::KeptInBackup},
        {.name = "more systems than slots",
         .kind = Kind::Bytes,
         .bytes = File(50, sixty),
         .problem = "60 systems",
         .expect = Expect::KeptInBackup},
        {.name = "one system more than there are slots for",
         .kind = Kind::Bytes,
         .bytes =
             File(51, std::vector<std::vector<std::string>>(sixty.begin(), sixty.begin() + 50)),
         .problem = "it holds 50 systems, more than the 49 the database has room for",
         .expect = Expect::KeptInBackup},
        {.name = "no root element",
         .kind = Kind::Bytes,
         .bytes = "<Other>my notes</Other>",
         .problem = "no Korvane_Result",
         .expect = Expect::KeptInBackup},
        {.name = "a backup of the same bytes is there",
         .kind = Kind::Bytes,
         .bytes = "<<" + users,
         .problem = "damaged",
         .expect = Expect::KeptInBackup,
         .oldBackup = "<<" + users},
        {.name = "a backup of other bytes is there",
         .kind = Kind::Bytes,
         .bytes = "<<" + users,
         .problem = "damaged",
         .expect = Expect::Refused,
         .oldBackup = "an older copy",
         .refusal = "its copy \"BAK\" already exists with other content; move one of them away"},
        {.name = "a FIFO of the backup's name is there",
         .kind = Kind::Bytes,
         .bytes = "<<" + users,
         .problem = "damaged",
         .expect = Expect::Refused,
         .backupIs = "a FIFO",
         .refusal = "its copy \"BAK\" already exists and is a FIFO, not a file; move it away"},
        {.name = "a directory of the backup's name is there",
         .kind = Kind::Bytes,
         .bytes = "<<" + users,
         .problem = "damaged",
         .expect = Expect::Refused,
         .backupIs = "a directory",
         .refusal = "its copy \"BAK\" already exists and is a directory, not a file; move it away"},
        {.name = "the backup's name is a second name of the file",
         .kind = Kind::Bytes,
         .bytes = "<<" + users,
         .problem = "damaged",
         .expect = Expect::Refused,
         .backupIs = "a hard link",
         .refusal = "its copy \"BAK\" is the same file as \"FILE\" (a second name of it, or a "
                    "link to it), so no copy of it can be kept there; nothing was written: move "
                    "\"BAK\" away"},
        {.name = "the backup's name is a symbolic link to the file",
         .kind = Kind::Bytes,
         .bytes = "<<" + users,
         .problem = "damaged",
         .expect = Expect::Refused,
         .backupIs = "a symbolic link",
         .refusal = "its copy \"BAK\" is the same file as \"FILE\" (a second name of it, or a "
                    "link to it), so no copy of it can be kept there; nothing was written: move "
                    "\"BAK\" away"},
        {.name = "over the size cap",
         .kind = Kind::OverCap,
         .bytes = users,
         .problem = "larger than",
         .expect = Expect::Refused},
        {.name = "unreadable",
         .kind = Kind::Unreadable,
         .bytes = users,
         .problem = "could not be opened",
         .expect = Expect::Refused},
        {.name = "a FIFO",
         .kind = Kind::Fifo,
         .bytes = "",
         .problem = "not a regular file",
         .expect = Expect::Refused},
        // Texts as the file holds them: all of their text, and what else they
        // hold counts as not read whole.
        {.name = "a comment in a text",
         .kind = Kind::Bytes,
         .bytes = secondHolds("CPU", "Dell XPS<!-- 2003 --> 1.13 GHz"),
         .problem = "system 2's CPU holds a comment",
         .expect = Expect::KeptInBackup,
         .cpu = "Dell XPS 1.13 GHz"},
        {.name = "a processing instruction in a text",
         .kind = Kind::Bytes,
         .bytes = secondHolds("CPU", "Pentium<?pi x?> III"),
         .problem = "system 2's CPU holds a processing instruction",
         .expect = Expect::KeptInBackup,
         .cpu = "Pentium III"},
        {.name = "an element in a text",
         .kind = Kind::Bytes,
         .bytes = secondHolds("CPU", "Intel<b>x</b> P4"),
         .problem = "system 2's CPU holds an element <b>",
         .expect = Expect::KeptInBackup,
         .cpu = "Intel P4"},
        {.name = "an entity of the file's DOCTYPE",
         .kind = Kind::Bytes,
         .bytes = secondHolds(
             "CPU", "&lab; chipset",
             "<?xml version=\"1.0\"?><!DOCTYPE Korvane_Result [<!ENTITY lab \"i830\">]>"),
         .problem = "document type declaration",
         .expect = Expect::KeptInBackup,
         .cpu = "&lab; chipset"},
        {.name = "an entity without a DOCTYPE",
         .kind = Kind::Bytes,
         .bytes = secondHolds("CPU", "&lab; chipset"),
         .problem = "system 2's CPU holds \"&lab;\", a reference that the program does not expand",
         .expect = Expect::KeptInBackup,
         .cpu = "&lab; chipset"},
        {.name = "an \"&\" that begins no reference",
         .kind = Kind::Bytes,
         .bytes = secondHolds("CPU", "R&D &; dept"),
         .problem = "system 2's CPU holds an \"&\" that begins no reference",
         .expect = Expect::KeptInBackup,
         .cpu = "R&D &; dept"},
        {.name = "a number split by a comment",
         .kind = Kind::Bytes,
         .bytes = secondHolds("Overall", "19<!--x-->56"),
         .problem = "system 2's Overall holds a comment",
         .expect = Expect::KeptInBackup,
         .cpu = "second",
         .overall = 1956},
        {.name = "a byte that is not UTF-8",
         .kind = Kind::Bytes,
         .bytes = secondHolds("CPU", "bad \xFF byte", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
         .problem = "declared UTF-8, but line 60 holds a byte that is not UTF-8",
         .expect = Expect::KeptInBackup,
         .cpu = "bad \uFFFD byte"},
        {.name = "a reference to U+0001",
         .kind = Kind::Bytes,
         .bytes = secondHolds("CPU", "x&#1;y"),
         .problem = "system 2's CPU holds the character U+0001",
         .expect = Expect::KeptInBackup,
         .cpu = "x\x01y"},
        {.name = "a reference to NUL",
         .kind = Kind::Bytes,
         .bytes = secondHolds("CPU", "x&#0;y"),
         .problem = "\"&#0;\", a reference to a character",
         .expect = Expect::KeptInBackup,
         .cpu = "xy"},
        {.name = "a reference to a surrogate",
         .kind = Kind::Bytes,
         .bytes = secondHolds("CPU", "x&#xD800;y"),
         .problem = "\"&#xD800;\", a reference to a character",
         .expect = Expect::KeptInBackup,
         .cpu = "x\uFFFDy"},
        // What the file holds besides its texts, and what the program writes
        // otherwise than the file holds it: the document written from what
        // was read is not the file's.
        {.name = "Data before Number",
         .kind = Kind::Bytes,
         .bytes = users.substr(0, users.find("<Number>")) + "\r\n" +
                  users.substr(dataAt, dataEnd - dataAt) +
                  "<Number>4</Number>\r\n</Korvane_Result>\r\n",
         .problem = "its Data stands before Number, where the program does not look for it",
         .expect = Expect::KeptInBackup,
         .writes = "<ShortDes>Pentium III-M - 1.13 GHz  512MB SDRAM</ShortDes>",
         .dropped = "<ShortDes>first"},
        {.name = "a metric missing",
         .kind = Kind::Bytes,
         .bytes = usersWith("<Int>1</Int>\r\n", ""),
         .problem = "system 1's Results lacks Int",
         .expect = Expect::KeptInBackup,
         .writes = "<MT.FFT>4650</MT.FFT>"},
        {.name = "a text missing in the first system",
         .kind = Kind::Bytes,
         .bytes = usersWith("<Chipset>first</Chipset>\r\n", ""),
         .problem = "system 1 lacks Chipset",
         .expect = Expect::KeptInBackup,
         .writes = "<Chipset>Intel\xAE i830MP Chipset</Chipset>"},
        {.name = "an element the program does not know",
         .kind = Kind::Bytes,
         .bytes = usersWith("<Results>", "<Price>999 EUR</Price>\r\n<Results>", second),
         .problem = "system 2 holds an element <Price>, which the program does not keep",
         .expect = Expect::KeptInBackup,
         .dropped = "<Price>"},
        {.name = "an attribute",
         .kind = Kind::Bytes,
         .bytes = usersWith("<Results>", "<Results unit=\"MB/s\">", second),
         .problem =
             "system 2's Results has an attribute unit=\"MB/s\", which the program does not keep",
         .expect = Expect::KeptInBackup,
         .dropped = "unit="},
        {.name = "a System's ID other than its place",
         .kind = Kind::Bytes,
         .bytes = usersWith("<System ID=\"2\">", "<System ID=\"7\">"),
         .problem = "system 2 has ID=\"7\", which the program writes as \"2\"",
         .expect = Expect::KeptInBackup,
         .writes = "<System ID=\"2\">",
         .dropped = "<System ID=\"7\">"},
        {.name = "LongDes before ShortDes",
         .kind = Kind::Bytes,
         .bytes = usersWith("<ShortDes>second</ShortDes>\r\n<LongDes>second</LongDes>",
                            "<LongDes>long second</LongDes>\r\n<ShortDes>second</ShortDes>"),
         .problem =
             "system 2's LongDes stands before ShortDes, where the program does not look for it",
         .expect = Expect::KeptInBackup,
         .dropped = "long second"},
        {.name = "a second CPU",
         .kind = Kind::Bytes,
         .bytes = usersWith("<CPU>second</CPU>", "<CPU>second</CPU>\r\n<CPU>other cpu</CPU>"),
         .problem = "system 2 holds a second CPU, which the program does not keep",
         .expect = Expect::KeptInBackup,
         .dropped = "other cpu"},
        {.name = "a second Data",
         .kind = Kind::Bytes,
         .bytes = usersWith(
             "</Korvane_Result>",
             "<Data><System><ShortDes>fourth</ShortDes></System></Data>\r\n</Korvane_Result>"),
         .problem = "its Korvane_Result holds a second Data, which the program does not keep",
         .expect = Expect::KeptInBackup,
         .dropped = "fourth"},
        {.name = "a second root element",
         .kind = Kind::Bytes,
         .bytes = users + "<Korvane_Result>1<Number>9</Number><Data/></Korvane_Result>\r\n",
         .problem = "it holds a second Korvane_Result, which the program does not keep",
         .expect = Expect::KeptInBackup,
         .dropped = "<Number>9</Number>"},
        {.name = "text after the root element",
         .kind = Kind::Bytes,
         .bytes = users + "my notes\r\n",
         .problem = "it holds the text \"my notes\", which the program does not keep",
         .expect = Expect::KeptInBackup,
         .dropped = "my notes"},
        // Text after the document with no line end after it: every character
        // of it counts, the last one too; a reason quotes 40 characters
        // whole and cuts a longer text after 36.
        {.name = "one character after the root element",
         .kind = Kind::Bytes,
         .bytes = users + "Q",
         .problem = "it holds the text \"Q\", which the program does not keep",
         .expect = Expect::KeptInBackup},
        {.name = "text after the root element without a line end",
         .kind = Kind::Bytes,
         .bytes = users + "hello world",
         .problem = "it holds the text \"hello world\", which the program does not keep",
         .expect = Expect::KeptInBackup,
         .dropped = "hello world"},
        {.name = "39 characters after the root element",
         .kind = Kind::Bytes,
         .bytes = users + kAlphabet.substr(0, 39),
         .problem = "it holds the text \"" + kAlphabet.substr(0, 39) + "\", which",
         .expect = Expect::KeptInBackup},
        {.name = "40 characters after the root element",
         .kind = Kind::Bytes,
         .bytes = users + kAlphabet.substr(0, 40),
         .problem = "it holds the text \"" + kAlphabet.substr(0, 40) + "\", which",
         .expect = Expect::KeptInBackup},
        {.name = "41 characters after the root element",
         .kind = Kind::Bytes,
         .bytes = users + kAlphabet.substr(0, 41),
         .problem = "it holds the text \"" + kAlphabet.substr(0, 36) + "...\", which",
         .expect = Expect::KeptInBackup},
        {.name = "a comment between elements",
         .kind = Kind::Bytes,
         .bytes = usersWith("<System ID=\"2\">", "<!-- bought 2003 -->\r\n<System ID=\"2\">"),
         .problem = "its Data holds a comment, which the program does not keep",
         .expect = Expect::KeptInBackup,
         .dropped = "bought 2003"},
        {.name = "a processing instruction between elements",
         .kind = Kind::Bytes,
         .bytes = usersWith("<Results>", "<?editor line=3?>\r\n<Results>", second),
         .problem = "system 2 holds a processing instruction, which the program does not keep",
         .expect = Expect::KeptInBackup,
         .dropped = "editor"},
        {.name = "the root's text",
         .kind = Kind::Bytes,
         .bytes = usersWith("<Korvane_Result>1", "<Korvane_Result>version 7"),
         .problem =
             "its Korvane_Result holds the text \"version 7\", which the program writes as \"1\"",
         .expect = Expect::KeptInBackup,
         .writes = "<Korvane_Result>1<Number>5</Number>",
         .dropped = "version 7"},
        {.name = "a number with a fraction and a note",
         .kind = Kind::Bytes,
         .bytes = secondHolds("Overall", "12.5 (est.)"),
         .problem = "system 2's Overall holds \"12.5 (est.)\", which the program writes as \"12\"",
         .expect = Expect::KeptInBackup,
         .cpu = "second",
         .overall = 12,
         .writes = "<Overall>12</Overall>",
         .dropped = "(est.)"},
        {.name = "a number beyond the int range",
         .kind = Kind::Bytes,
         .bytes = secondHolds("Overall", "99999999999"),
         .problem =
             "system 2's Overall holds \"99999999999\", which the program writes as \"2147483647\"",
         .expect = Expect::KeptInBackup,
         .cpu = "second",
         .overall = INT_MAX,
         .writes = "<Overall>2147483647</Overall>",
         .dropped = "99999999999"},
        {.name = "a number one above the int range",
         .kind = Kind::Bytes,
         .bytes = secondHolds("Overall", "2147483648"),
         .problem =
             "system 2's Overall holds \"2147483648\", which the program writes as \"2147483647\"",
         .expect = Expect::KeptInBackup,
         .cpu = "second",
         .overall = INT_MAX,
         .writes = "<Overall>2147483647</Overall>",
         .dropped = "2147483648"},
        {.name = "a number one below the int range",
         .kind = Kind::Bytes,
         .bytes = secondHolds("Overall", "-2147483649"),
         .problem = "system 2's Overall holds \"-2147483649\", which the program writes as "
                    "\"-2147483648\"",
         .expect = Expect::KeptInBackup,
         .cpu = "second",
         .overall = INT_MIN,
         .writes = "<Overall>-2147483648</Overall>",
         .dropped = "-2147483649"},
        {.name = "a hexadecimal number",
         .kind = Kind::Bytes,
         .bytes = secondHolds("Overall", "0x1F"),
         .problem = "system 2's Overall holds \"0x1F\", which the program writes as \"0\"",
         .expect = Expect::KeptInBackup,
         .cpu = "second",
         .overall = 0,
         .writes = "<Overall>0</Overall>",
         .dropped = "0x1F"},
        {.name = "a Number one above the slots",
         .kind = Kind::Bytes,
         .bytes = usersWith("<Number>4<", "<Number>51<"),
         .problem = "its Number holds \"51\", which the program writes as \"50\"",
         .expect = Expect::KeptInBackup,
         .writes = "<Number>50</Number>",
         .dropped = "<Number>51</Number>"},
        {.name = "declared in another encoding",
         .kind = Kind::Bytes,
         .bytes = secondHolds("CPU", "\xF0\xD2\xCF\xC3\xC5\xD3\xD3\xCF\xD2",
                              "<?xml version=\"1.0\" encoding=\"KOI8-R\"?>"),
         .problem = "it is declared \"KOI8-R\", but the program reads it as code page 1252",
         .expect = Expect::KeptInBackup,
         .cpu = "\u00F0\u00D2\u00CF\u00C3\u00C5\u00D3\u00D3\u00CF\u00D2",
         .writes = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>",
         .dropped = "KOI8-R"},
        {.name = "no declaration, a byte that is not UTF-8",
         .kind = Kind::Bytes,
         .bytes = secondHolds("CPU", "Caf\xE9", ""),
         .problem =
             "it declares no encoding, which makes it UTF-8, but the program reads it as code page "
             "1252 (line 60 holds a byte above 127)",
         .expect = Expect::KeptInBackup,
         .cpu = "Caf\u00E9",
         .writes = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>"},
        // Every byte is ASCII, so only the encoding's names decide.
        {.name = "a byte-order mark under an ISO-8859-1 declaration",
         .kind = Kind::Bytes,
         .bytes = "\xEF\xBB\xBF" + users,
         .problem = "it begins with a UTF-8 byte-order mark but is declared \"ISO-8859-1\"",
         .expect = Expect::KeptInBackup,
         .cpu = "second",
         .dropped = "\xEF\xBB\xBF"},
        // The last elements of a system, of its Results and of the root
        // missing: the program writes them from what it holds (the built-in
        // system's figures, zeros, a Data of slots never filled).
        {.name = "system 1 without Results, its last element",
         .kind = Kind::Bytes,
         .bytes = users.substr(0, users.find("<Results>")) +
                  users.substr(users.find("</Results>\r\n") + 12),
         .problem = "system 1 lacks Results",
         .expect = Expect::KeptInBackup,
         .cpu = "second",
         .writes = "<Overall>1956</Overall>"},
        {.name = "the last system's Results without its last value",
         .kind = Kind::Bytes,
         .bytes = usersWith("<MT.FFT>3</MT.FFT>\r\n", ""),
         .problem = "system 3's Results lacks MT.FFT",
         .expect = Expect::KeptInBackup,
         .cpu = "second",
         .writes = "<MT.FFT>0</MT.FFT>"},
        {.name = "the root without Data, its last element",
         .kind = Kind::Bytes,
         .bytes = users.substr(0, dataAt) + users.substr(dataEnd),
         .problem = "its Korvane_Result lacks Data",
         .expect = Expect::KeptInBackup,
         .writes = "<ShortDes>Pentium III-M - 1.13 GHz  512MB SDRAM</ShortDes>"},
    };
}

// Runs every NotWholeCase through the one test below. The rows' names come from kRowName.
class FileNotReadWhole : public testing::TestWithParam<NotWholeCase> {};

// Loads a file that cannot be read whole and checks that the problem is reported. A save must then
// either keep the old bytes in results.xml.bak and write the file afresh, or refuse and leave the
// file, any existing backup and the file's inode unchanged.
TEST_P(FileNotReadWhole, IsReportedAndSavingNeverDestroysIt)
{
    const NotWholeCase& c = GetParam();
    const std::string users = UsersFile();
    TempDir dir;
    const fs::path file = dir / "results.xml";
    const fs::path backup = dir / "results.xml.bak";
    // A FIFO stands in the file's place. Opening it for reading would block without a writer, so
    // the test expects the load to report "not a regular file" instead.
    if (c.kind == Kind::Fifo) {
        ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    } else {
        WriteBytes(file, c.bytes);
        // Growing after the write leaves the users' bytes followed by zeros. The file is then
        // exactly kMaxFileBytes + 1 bytes, one byte over the cap that the check at the end of the
        // refused branch compares against.
        if (c.kind == Kind::OverCap)
            fs::resize_file(file, CGraphData::kMaxFileBytes + 1);
        if (c.kind == Kind::Unreadable)
            fs::permissions(file, fs::perms::none);
    }
    // A backup left by an earlier run. The refused branch checks that a different one is never
    // overwritten; the row with identical bytes expects the save to go through.
    if (!c.oldBackup.empty())
        WriteBytes(backup, c.oldBackup);
    const std::string backupIs = c.backupIs ? c.backupIs : "";
    // A hard link and a symbolic link both make results.xml.bak resolve to results.xml. Copying
    // the file there would copy it onto itself, so the rows that set them expect a refusal.
    const bool backupIsFile = backupIs == "a hard link" || backupIs == "a symbolic link";
    if (backupIs == "a FIFO")
        ASSERT_EQ(::mkfifo(backup.c_str(), 0644), 0);
    else if (backupIs == "a directory")
        fs::create_directory(backup);
    else if (backupIs == "a hard link")
        fs::create_hard_link(file, backup);
    else if (backupIs == "a symbolic link")
        fs::create_symlink("results.xml", backup);
    // Only Bytes rows have content to compare afterwards. For the other kinds this stays empty and
    // is used only where the kind makes it meaningful.
    const std::string original = c.kind == Kind::Bytes ? c.bytes : "";
    struct stat before {};
    // The inode before the save. A refused save must leave this same file in place and not a new
    // file of the same bytes.
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    // Root bypasses read permission, so mode none would not make the file unreadable to root. The
    // test instead runs the load and save as another user.
    if (c.kind == Kind::Unreadable && ::geteuid() == 0) {
        // Root reads any file: another user, who may write the directory
        // but not read the file, loads and saves it.
        constexpr uid_t kUser = 1234;
        // The user must be able to write the directory, or the save would fail on the lock file
        // before the file's own problem shows.
        ASSERT_EQ(::chown(dir.Path().c_str(), kUser, kUser), 0);
        // Runs the load and the save as kUser and returns, as one string, what each reported. This
        // lets the exact wording, including strerror(EACCES), be compared below.
        const std::string said = testfiles::AsUser({kUser, kUser, {}}, [&] {
            CGraphData db;
            db.LoadDatabase(file.string());
            std::string text = std::string(db.FileExisted() ? "exists" : "missing") + ", " +
                               (db.ReadWhole() ? "read whole" : db.ReadProblem());
            const FileWriteResult saved = AddAndSave(db, file, "added here");
            return text + "; " + (saved.ok ? "saved" : "refused: " + saved.error);
        });
        EXPECT_EQ(said,
                  "exists, it could not be opened: " + std::string(std::strerror(EACCES)) +
                      "; refused: \"" + file.string() +
                      "\" is left as it is: it could not be opened: " + std::strerror(EACCES));
        EXPECT_EQ(ReadBytes(file), users) << "the user's file stays as it was";
        std::vector<std::string> names = dir.Names();
        std::sort(names.begin(), names.end());
        // The lock file is the only new name that is expected: no backup and no temporary file of
        // the write.
        EXPECT_EQ(names, std::vector<std::string>({"results.xml", "results.xml.lock"}))
            << "nothing else is written";
        return;
    }

    CGraphData db;
    db.LoadDatabase(file.string());
    EXPECT_TRUE(db.FileExisted());
    EXPECT_FALSE(db.ReadWhole());
    EXPECT_NE(db.ReadProblem().find(c.problem), std::string::npos) << db.ReadProblem();
    const std::string problem = db.ReadProblem();
    // Systems read counts one less than m_nNumber. With the unchanged users' file, m_nNumber is 4
    // for 3 systems (see the other tests).
    const int systemsRead = db.m_nNumber - 1;
    if (c.cpu) {
        // Index 2 is the second system: systems sit from index 1. m_nValue[0] is the row the rows'
        // Overall values are compared against.
        EXPECT_EQ(db.m_strCPU[2], c.cpu);
        EXPECT_EQ(db.m_nValue[0][2], c.overall);
    }

    // Adds a system named "added here" and saves to the same path. Every row goes through this
    // same call, so only the loaded state differs between rows.
    const FileWriteResult saved = AddAndSave(db, file, "added here");
    if (c.expect == Expect::Refused) {
        EXPECT_FALSE(saved.ok);
        EXPECT_FALSE(saved.error.empty());
        // What can be checked of the file depends on how it was made. A FIFO must still be a FIFO,
        // and sized files must keep their size.
        if (c.kind == Kind::Fifo) {
            EXPECT_TRUE(fs::is_fifo(file));
        } else if (c.kind == Kind::Bytes) {
            EXPECT_EQ(ReadBytes(file), original) << "the user's file stays as it was";
        } else {
            // OverCap files keep their grown size of kMaxFileBytes + 1. Unreadable ones keep the
            // users' file's size, since their bytes cannot be read to compare.
            EXPECT_EQ(fs::file_size(file),
                      c.kind == Kind::OverCap ? CGraphData::kMaxFileBytes + 1 : users.size());
        }
        if (!c.oldBackup.empty()) {
            EXPECT_EQ(ReadBytes(backup), c.oldBackup) << "an existing copy is never replaced";
        }
        if (c.kind == Kind::Bytes) {
            struct stat after {};
            ASSERT_EQ(::stat(file.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not a new one";
        }
        if (c.refusal) {
            // The words name the copy as the one to move, and say what it is.
            EXPECT_EQ(saved.error, "\"" + file.string() + "\" could not be read whole, and " +
                                       WithPaths(c.refusal, backup, file))
                << saved.error;
        }
        // When the backup name resolves to the file itself, the link must still be there, or the
        // hard link count must still be 2, one count for each name.
        if (backupIsFile) {
            // The copy would be the file: nothing is kept, nothing written.
            EXPECT_TRUE(backupIs == "a symbolic link" ? fs::is_symlink(backup)
                                                      : fs::hard_link_count(file) == 2);
            // Prints the refusal's words in the test log so that a reader can see them, under a
            // tag like gtest's own.
            std::cout << "[ SAID     ] " << saved.error << "\n";
        } else if (c.backupIs) {
            EXPECT_TRUE(c.backupIs == std::string("a FIFO") ? fs::is_fifo(backup)
                                                            : fs::is_directory(backup));
        }
        return;
    }
    // From here on the save went through: the old bytes must be in results.xml.bak, and the note
    // must name the backup and quote ReadProblem() in parentheses.
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(ReadBytes(backup), original) << "the user's bytes are kept beside the file";
    EXPECT_NE(saved.note.find("was kept in \"" + backup.string() + "\""), std::string::npos)
        << saved.note;
    EXPECT_NE(saved.note.find("could not be read whole (" + problem + ")"), std::string::npos)
        << "the note says what was not read: " << saved.note;
    const std::string now = ReadBytes(file);
    // `writes` is checked only for presence and `dropped` only for absence, so a row can state
    // either or both.
    if (c.writes) {
        EXPECT_NE(now.find(c.writes), std::string::npos) << "the Add writes " << c.writes;
    }
    if (c.dropped) {
        EXPECT_NE(original.find(c.dropped), std::string::npos);
        EXPECT_EQ(now.find(c.dropped), std::string::npos) << "the Add drops " << c.dropped;
    }
    // The new file holds what could be read and the added system, as many
    // as the note says.
    CGraphData back;
    back.LoadDatabase(file.string());
    EXPECT_TRUE(back.ReadWhole()) << back.ReadProblem();
    // The count in the note must match what is now on disk: back.m_nNumber - 1 systems. It is not
    // recomputed from the row.
    EXPECT_NE(saved.note.find(", and the " + std::to_string(back.m_nNumber - 1) +
                              " systems held here were written to it."),
              std::string::npos)
        << saved.note;
    if (c.cpu) {
        // The text is compared after XmlHoldableText, so characters that cannot be stored as read
        // (such as U+0001) are expected in the form that function gives them.
        EXPECT_EQ(back.m_strCPU[2], XmlHoldableText(c.cpu)) << "the text as read, as written";
        EXPECT_EQ(back.m_nValue[0][2], c.overall);
    }
    // If the loaded database already held the largest number of systems, the added one is not
    // stored and m_nNumber stays at kGraphSlots. Otherwise the count grows by one and the last
    // slot holds "added here".
    if (systemsRead < kGraphSlots - 1) {
        EXPECT_EQ(back.m_nNumber - 1, systemsRead + 1);
        EXPECT_EQ(back.m_strShortDes[back.m_nNumber - 1], "added here");
    } else {
        EXPECT_EQ(back.m_nNumber, kGraphSlots) << "a full database takes no more";
    }
}

// Builds the parameter list once, from NotWholeCases(), when the suite is set up.
INSTANTIATE_TEST_SUITE_P(Save, FileNotReadWhole, testing::ValuesIn(NotWholeCases()), kRowName);

// A write of the file that was ended part-way (killed, the machine stopped)
// left a copy of the file's old content beside it. The next load names it,
// and so does the next save, which goes through as it would without it and
// leaves the copy as it is.
TEST(Save, ACopyThatAnEndedWriteLeftIsNamedAtTheNextLoadAndSave)
{
    // Two states of results.xml after a write that ended part-way: whole, and cut at byte 2000.
    // The cut one is also not read whole, so its save must keep a backup as well.
    const std::string users = UsersFile();
    const struct {
        const char* name;
        std::string bytes;  // results.xml as the ended write left it
        bool whole;
    } cases[] = {
        {"the file whole", users, true},
        {"the file cut where the write ended", users.substr(0, 2000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "results.xml";
        // The name of the left-over copy: a dot, the file's name, a number and ".old", beside the
        // file. The test expects LeftOverCopies() to find it by that form.
        const fs::path copy = dir / ".results.xml.123456.old";
        WriteBytes(file, c.bytes);
        WriteBytes(copy, users);

        CGraphData db;
        db.LoadDatabase(file.string());
        EXPECT_EQ(db.ReadWhole(), c.whole) << db.ReadProblem();
        // The load reports the copy by its full path without touching it. The save must name it
        // again in its note.
        EXPECT_EQ(db.LeftOverCopies(), std::vector<std::string>{copy.string()});

        const FileWriteResult saved = AddAndSave(db, file, "added here");
        ASSERT_TRUE(saved.ok) << saved.error;
        EXPECT_NE(saved.note.find("left the file's content of before it in \"" + copy.string() +
                                  "\", which is left as it is"),
                  std::string::npos)
            << saved.note;
        // Only the cut file needs results.xml.bak. The whole file is saved as usual, with only the
        // copy mentioned.
        if (!c.whole) {
            EXPECT_NE(saved.note.find("was kept in \"" + (dir / "results.xml.bak").string() + "\""),
                      std::string::npos)
                << saved.note;
        }
        EXPECT_EQ(ReadBytes(copy), users) << "the copy is left as it is";
        CGraphData back;
        back.LoadDatabase(file.string());
        EXPECT_TRUE(back.ReadWhole()) << back.ReadProblem();
        EXPECT_EQ(back.m_strShortDes[back.m_nNumber - 1], "added here");
        // After the save the copy is still there and still reported, so every later load keeps
        // naming it until someone moves it.
        EXPECT_EQ(back.LeftOverCopies(), std::vector<std::string>{copy.string()});
    }
}

// A and B load the same file. A saves first. B's save must then find A's system on disk and write
// it before B's own, without making a backup.
TEST(Save, ASaveKeepsTheSystemsAnotherInstanceAddedSinceTheLoad)
{
    TempDir dir;
    const fs::path file = dir / "results.xml";
    WriteBytes(file, UsersFile());
    CGraphData a;
    CGraphData b;
    a.LoadDatabase(file.string());
    b.LoadDatabase(file.string());
    ASSERT_TRUE(a.ReadWhole());
    ASSERT_TRUE(AddAndSave(a, file, "from A").ok);
    // The same size and second as A's write would not hide it: the file is
    // another one by now.
    const FileWriteResult saved = AddAndSave(b, file, "from B");
    ASSERT_TRUE(saved.ok) << saved.error;

    CGraphData back;
    back.LoadDatabase(file.string());
    // 3 systems of the users' file + "from A" + "from B" = 6 systems, so m_nNumber is 6 and the
    // added systems sit at 4 and 5.
    ASSERT_EQ(back.m_nNumber, 6);
    EXPECT_EQ(back.m_strShortDes[3], "third");
    EXPECT_EQ(back.m_strShortDes[4], "from A");
    EXPECT_EQ(back.m_strShortDes[5], "from B");
    // After its save, B holds the merged file, so its own m_nNumber and slots match what was
    // written.
    EXPECT_EQ(b.m_nNumber, 6) << "B now holds the file as written";
    EXPECT_EQ(b.m_strShortDes[4], "from A");
    // A file that only grew by another instance's systems holds nothing that the save drops, so no
    // backup is expected.
    EXPECT_FALSE(fs::exists(dir / "results.xml.bak")) << "nothing was lost, nothing to keep";

    // A second save of B's finds the file as B wrote it and adds one system.
    ASSERT_TRUE(AddAndSave(b, file, "again B").ok);
    back.LoadDatabase(file.string());
    EXPECT_EQ(back.m_nNumber, 7);
    EXPECT_EQ(back.m_strShortDes[6], "again B");

    // When the systems of both no longer fit, the write is refused and the
    // file stays.
    CGraphData full;
    // A default CGraphData is set to kGraphSlots - 1 and saved, which makes a file as full as the
    // test's own comment counts.
    full.m_nNumber = kGraphSlots - 1;
    ASSERT_TRUE(full.SaveDatabase((dir / "full.xml").string()).ok);  // 49 systems
    CGraphData late;
    // `late` loads a file that does not exist yet. The full file is then copied under that name,
    // so at the save the file has changed since the load and holds more systems than late read.
    late.LoadDatabase((dir / "missing.xml").string());
    fs::copy_file(dir / "full.xml", dir / "missing.xml");
    const std::string before = ReadBytes(dir / "missing.xml");
    // Merging the file's systems with late's added one does not fit. The refusal must give the
    // count 49 and leave missing.xml byte for byte as it was.
    const FileWriteResult refused = AddAndSave(late, dir / "missing.xml", "no room");
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("49"), std::string::npos) << refused.error;
    EXPECT_EQ(ReadBytes(dir / "missing.xml"), before);
}

// results.xml changed under a running program, then "&Add...": every system
// the program held is on disk afterwards. Bytes that are not a database as
// large as the one loaded are kept in results.xml.bak first; a larger
// database of another Korvane is merged, its systems first. The save's note
// says which.
TEST(Save, AFileChangedUnderTheProgramLosesNoneOfItsSystems)
{
    // Each row replaces the file after a clean load of the users' file (3 systems). The expected
    // order on disk shows whether the save kept the new file's systems or wrote its own.
    const std::string users = UsersFile();
    // A larger database whose first three systems are named like the users' file's, followed by
    // "other 1" and "other 2". Merging it keeps all five before the added one.
    std::vector<std::vector<std::string>> larger;
    for (int i = 1; i <= 5; ++i) {
        const char* names[] = {"first", "second", "third", "other 1", "other 2"};
        larger.push_back(
            SystemLines(i, std::vector<std::string>(11, names[i - 1]), std::vector<int>(38, i)));
    }
    // Another database of as many systems as were read, and one of fewer.
    std::vector<std::vector<std::string>> others;
    for (int i = 1; i <= 3; ++i)
        others.push_back(SystemLines(i, std::vector<std::string>(11, "other " + std::to_string(i)),
                                     std::vector<int>(38, i)));
    // A zeroed date for BuildResultsXml, so the export's bytes do not depend on the clock.
    std::tm date{};
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> after;  // the systems' short descriptions on disk
        bool keptInBackup;
        const char* note;
    } cases[] = {
        {"replaced by the XML export",
         BuildResultsXml(COptions(), CResults(), date),
         {"first", "second", "third", "added here"},
         true,
         "no Korvane_Result"},
        {"cut",
         users.substr(0, users.size() / 2),
         {"first", "second", "third", "added here"},
         true,
         "damaged"},
        {"emptied",
         "",
         {"first", "second", "third", "added here"},
         true,
         "had been changed since this program read it, and is empty: it holds none of the 3 "
         "systems that were read from it. Its old content was kept in \"BAK\", and the 4 "
         "systems held here were written to it."},
        {"replaced by a database of fewer systems",
         File(3, {others[0], others[1]}),
         {"first", "second", "third", "added here"},
         true,
         "had been changed since this program read it, and holds fewer systems (2) than were "
         "read from it (3). Its old content was kept in \"BAK\", and the 4 systems held here "
         "were written to it."},
        {"replaced by another database of as many systems",
         File(4, others),
         {"other 1", "other 2", "other 3", "added here"},
         false,
         "had been changed since this program read it. Its 3 systems were kept, and the system "
         "added here was written after them."},
        {"replaced by another instance's larger database",
         File(6, larger),
         {"first", "second", "third", "other 1", "other 2", "added here"},
         false,
         "had been changed since this program read it. Its 5 systems were kept, and the system "
         "added here was written after them."},
    };
    // Each row gets its own directory, so the backup check of one row cannot see another row's
    // results.xml.bak.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "results.xml";
        WriteBytes(file, users);
        CGraphData db;
        db.LoadDatabase(file.string());
        ASSERT_TRUE(db.ReadWhole());
        ASSERT_EQ(db.m_nNumber, 4);
        // Changes the file after the load. The save then sees a file other than the one it read.
        WriteBytes(file, c.bytes);

        const FileWriteResult saved = AddAndSave(db, file, "added here");
        ASSERT_TRUE(saved.ok) << saved.error;
        // The note's BAK is replaced with the backup's path before searching. Rows without BAK
        // match on their plain words.
        EXPECT_NE(saved.note.find(WithPaths(c.note, dir / "results.xml.bak", file)),
                  std::string::npos)
            << saved.note;
        CGraphData back;
        back.LoadDatabase(file.string());
        EXPECT_TRUE(back.ReadWhole()) << back.ReadProblem();
        // Compares the count of systems on disk with the expected list, then each ShortDes from
        // index 1 in order.
        ASSERT_EQ(back.m_nNumber - 1, static_cast<int>(c.after.size()));
        for (std::size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(back.m_strShortDes[i + 1], c.after[i]) << i;
        // The instance that saved now holds what it wrote, so its m_nNumber equals the reloaded
        // one.
        EXPECT_EQ(db.m_nNumber, back.m_nNumber) << "the program holds the file as written";
        if (c.keptInBackup)
            EXPECT_EQ(ReadBytes(dir / "results.xml.bak"), c.bytes);
        else
            EXPECT_FALSE(fs::exists(dir / "results.xml.bak"));
    }
}

// Two names of one file as two programs' working directories reach it:
// a/results.xml and b/results.xml are the same shared/results.xml (a bind
// mount: shared/results.xml mounted on each of the two, as containers are
// handed one file).
enum class TwoNames { OneName, SymbolicLinks, HardLinks, BindMounts };

// One row of the two-names tests: its name in the output and how the two names a and b reach the
// shared file.
struct TwoNamesCase {
    const char* name;
    TwoNames names;
};

// The four ways two saves can reach one file: by one path, through symbolic links, through hard
// links or through bind mounts.
const TwoNamesCase kTwoNamesCases[] = {
    {.name = "one name", .names = TwoNames::OneName},
    {.name = "symbolic links from two directories", .names = TwoNames::SymbolicLinks},
    {.name = "hard links in two directories", .names = TwoNames::HardLinks},
    {.name = "bind mounts in two directories", .names = TwoNames::BindMounts},
};

// The layout of a row under dir: the shared file holding bytes, and the two
// names that saves reach it by; `unmade` says why it could not be made.
struct TwoNamesLayout {
    // The shared file and the two names that the saves use. For OneName all three are the same
    // path.
    fs::path shared, a, b;
    // The bind mounts of the BindMounts row. They are held here so they live as long as the
    // layout.
    std::vector<std::unique_ptr<testfiles::BindMount>> mounts;
    // Empty when the layout was made. Otherwise the reason a bind mount failed, which the tests
    // give to GTEST_SKIP.
    std::string unmade;
};

// Makes shared/, a/ and b/ under dir, writes bytes to shared/results.xml and makes a and b names
// of it in the way `names` says.
TwoNamesLayout MakeTwoNames(const TempDir& dir, TwoNames names, const std::string& bytes)
{
    for (const char* sub : {"shared", "a", "b"})
        fs::create_directory(dir / sub);
    TwoNamesLayout l{dir / "shared" / "results.xml",
                     dir / "a" / "results.xml",
                     dir / "b" / "results.xml",
                     {},
                     {}};
    WriteBytes(l.shared, bytes);
    switch (names) {
    // One name: a and b are replaced by the shared path itself, and the directories a/ and b/ stay
    // empty.
    case TwoNames::OneName: l.a = l.b = l.shared; break;
    case TwoNames::SymbolicLinks:
        // The links are relative and resolve from a/ and b/ to ../shared/results.xml.
        fs::create_symlink("../shared/results.xml", l.a);
        fs::create_symlink("../shared/results.xml", l.b);
        break;
    case TwoNames::HardLinks:
        // Three names of one inode: shared, a and b. TwoSavesAtOnce checks that the link count of
        // 3 survives its rounds.
        fs::create_hard_link(l.shared, l.a);
        fs::create_hard_link(l.shared, l.b);
        break;
    case TwoNames::BindMounts:
        // A bind mount needs an existing file to mount on, so an empty one is written first. If
        // either mount fails, unmade holds that mount's SkipReason().
        for (const fs::path& name : {l.a, l.b}) {
            WriteBytes(name, "");
            l.mounts.push_back(std::make_unique<testfiles::BindMount>(l.shared, name));
            if (!l.mounts.back()->Mounted())
                l.unmade = l.mounts.back()->SkipReason();
        }
        break;
    }
    return l;
}

class TwoSavesAtOnce : public testing::TestWithParam<TwoNamesCase> {};

// Two programs saving the same file at the same moment, by one name or by
// two names of it, take turns: the second sees what the first wrote and
// keeps it. Each round starts from the same three systems; both saves start
// together.
TEST_P(TwoSavesAtOnce, LoseNoSystem)
{
    // Skips the row where a bind mount could not be made, for example without the rights to mount.
    TempDir dir;
    const TwoNamesLayout names = MakeTwoNames(dir, GetParam().names, UsersFile());
    if (!names.unmade.empty())
        GTEST_SKIP() << names.unmade;
    constexpr int kRounds = 50;
    int kept = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Written in place, so that hard links stay names of one file.
        std::ofstream(names.shared, std::ios::binary | std::ios::trunc) << UsersFile();
        CGraphData a;
        CGraphData b;
        a.LoadDatabase(names.a.string());
        b.LoadDatabase(names.b.string());
        // Both threads wait at the barrier, so the two loads are done before either save starts
        // and the saves begin as close together as threads allow.
        std::barrier start(2);
        FileWriteResult savedA;
        FileWriteResult savedB;
        std::thread other([&] {
            start.arrive_and_wait();
            savedB = AddAndSave(b, names.b, "from B");
        });
        start.arrive_and_wait();
        savedA = AddAndSave(a, names.a, "from A");
        other.join();
        ASSERT_TRUE(savedA.ok) << savedA.error;
        ASSERT_TRUE(savedB.ok) << savedB.error;
        CGraphData back;
        back.LoadDatabase(names.shared.string());
        // The users' file fills slots 1 to 3, so the added systems are the ShortDes values from
        // slot 4 up to m_nNumber - 1. They are sorted because either save may win the race.
        std::vector<std::string> added(back.m_strShortDes + 4, back.m_strShortDes + back.m_nNumber);
        std::sort(added.begin(), added.end());
        // Sums the systems found on disk over the rounds; the summary line below prints it.
        kept += static_cast<int>(added.size());
        EXPECT_EQ(added, (std::vector<std::string>{"from A", "from B"})) << "round " << round;
        // Neither save may make a backup: the only change each sees is the other's added system.
        for (const fs::path& name : {names.shared, names.a, names.b})
            EXPECT_FALSE(fs::exists(name.string() + ".bak"));
        EXPECT_TRUE(ReadBytes(names.a) == ReadBytes(names.shared) &&
                    ReadBytes(names.b) == ReadBytes(names.shared))
            << "both names hold the saves, round " << round;
    }
    // After 50 rounds of saves the three names must still be one file. A save that replaced the
    // file by a rename would leave shared with fewer links.
    if (GetParam().names == TwoNames::HardLinks) {
        EXPECT_EQ(fs::hard_link_count(names.shared), 3u) << "still one file";
    }
    // Prints the totals, so a run shows how many of the 2 * kRounds added systems reached the
    // disk.
    std::cout << "[ COUNTS   ] systems added in " << kRounds
              << " rounds of two saves at once: " << 2 * kRounds << ", on disk afterwards: " << kept
              << "\n";
}

INSTANTIATE_TEST_SUITE_P(Save, TwoSavesAtOnce, testing::ValuesIn(kTwoNamesCases), kRowName);

// A save waits a few seconds for the lock of another, then is refused with
// the reason; the file stays as it was. The other is an older version,
// which takes the lock file beside the name it saves by, or a save by
// another name of the file.
struct HeldLockCase {
    // One row: how the names are made, whose lock is held, and the words expected in the refusal
    // for it.
    const char* name;
    TwoNames names;
    // True: the lock is taken as an older version would, on the lock file beside the saved name.
    // False: a SaveLock through a/results.xml holds a lock on the file itself.
    bool olderVersion;  // else a save through a/results.xml holds its lock
    const char* held;   // the words that name what is held
};

const HeldLockCase kHeldLockCases[] = {
    {.name = "an older version by the same name",
     .names = TwoNames::OneName,
     .olderVersion = true,
     .held = "results.xml.lock\""},
    {.name = "a save through a hard link in another directory",
     .names = TwoNames::HardLinks,
     .olderVersion = false,
     .held = "a lock on the file itself"},
    {.name = "a save through a bind mount in another directory",
     .names = TwoNames::BindMounts,
     .olderVersion = false,
     .held = "a lock on the file itself"},
};

class HeldLock : public testing::TestWithParam<HeldLockCase> {};

TEST_P(HeldLock, KeepsASaveOutAndItIsRefused)
{
    const HeldLockCase& c = GetParam();
    TempDir dir;
    const TwoNamesLayout names = MakeTwoNames(dir, c.names, UsersFile());
    if (!names.unmade.empty())
        GTEST_SKIP() << names.unmade;
    CGraphData db;
    db.LoadDatabase(names.b.string());
    // Only one of the two locks is taken in a row. Both are released further down before the
    // second save.
    FileLock older;
    SaveLock save;
    // Only names.b + ".lock" is locked, the name the save below uses. Locking the lock file beside
    // another name would not show what an older version does.
    if (c.olderVersion)
        ASSERT_EQ(older.TryLock(names.b.string() + ".lock"), FileLock::Result::Acquired);
    else
        ASSERT_EQ(save.Lock(names.a.string(), 0), FileLock::Result::Acquired);
    // This save waits for the held lock and must give up. The expected words give the wait as more
    // than 5 seconds.
    const FileWriteResult refused = AddAndSave(db, names.b, "waited");
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("\"" + names.b.string() +
                                 "\" is being saved by another program, which has held "),
              std::string::npos)
        << refused.error;
    EXPECT_NE(refused.error.find(std::string(c.held) + " for more than 5 seconds; nothing was "
                                                       "written, try again"),
              std::string::npos)
        << refused.error;
    // The refusal wrote nothing: the shared file still holds the users' file exactly.
    EXPECT_EQ(ReadBytes(names.shared), UsersFile());
    older.Release();
    save.Release();
    // With the locks released, the same db saves, and the last system on disk is the one just
    // added.
    ASSERT_TRUE(AddAndSave(db, names.b, "now").ok);
    CGraphData back;
    back.LoadDatabase(names.shared.string());
    EXPECT_EQ(back.m_strShortDes[back.m_nNumber - 1], "now");
}

INSTANTIATE_TEST_SUITE_P(Save, HeldLock, testing::ValuesIn(kHeldLockCases), kRowName);

// The lock file of the saves holds no data: every user who may write the
// file can take it, whatever the umask of the one who made it (made 0644, it
// opens for reading, and flock needs no more). A symbolic link in its place is
// never followed: the save is refused with words that say so, the file stays
// as it was, and nothing is made where the link leads.
enum class Setup { MadeByAnotherMember, DanglingLink, LinkToFile };

struct LockFileCase {
    const char* name;
    Setup setup;
    bool saved;
};

const LockFileCase kLockFileCases[] = {
    {.name = "made by another member under umask 077",
     .setup = Setup::MadeByAnotherMember,
     .saved = true},
    {.name = "a link to a file that could be made", .setup = Setup::DanglingLink, .saved = false},
    {.name = "a link to another lock file", .setup = Setup::LinkToFile, .saved = false},
};

class LockFile : public testing::TestWithParam<LockFileCase> {};

TEST_P(LockFile, OfTheSavesIsOpenToEveryUserWhoMayWriteTheFileAndNeverALink)
{
    const LockFileCase& c = GetParam();
    // The user ids are arbitrary, only different from each other and from root. kShared is the
    // group both users get as a supplementary group in saveAs.
    constexpr uid_t kMaker = 1235;  // the member who saves first, under umask 077
    constexpr uid_t kOther = 1236;  // another member of the group
    constexpr gid_t kShared = 2000;
    const bool root = ::geteuid() == 0;
    // Two users are needed to test a lock file made by someone else. The link rows run as the
    // current user as well.
    if (!root && c.setup == Setup::MadeByAnotherMember)
        GTEST_SKIP() << "needs root, to be other users";
    // A group-shared directory and file, as a lab's machines share them.
    TempDir dir;
    TempDir elsewhere;
    const fs::path file = dir / "results.xml";
    const fs::path lock = dir / "results.xml.lock";
    const fs::path target = elsewhere / "results.xml.lock";
    WriteBytes(file, UsersFile());
    if (root) {
        // Gives the directory and the file to the shared group, as a group-shared file would be.
        ASSERT_EQ(::chown(dir.Path().c_str(), 0, kShared), 0);
        ASSERT_EQ(::chown(file.c_str(), 0, kShared), 0);
    }
    // 03775 is setgid and sticky on top of 0775, so files made in dir take the group kShared,
    // which the check of st_gid expects of the lock file.
    fs::permissions(dir.Path(), static_cast<fs::perms>(03775));
    // elsewhere is writable by everyone and sticky, so a save that followed the dangling link
    // could make a file in it. The DanglingLink row checks that none is made.
    fs::permissions(elsewhere.Path(), static_cast<fs::perms>(01777));
    fs::permissions(file, static_cast<fs::perms>(0664));
    // Loads and saves as the current process, and returns "ok" or the refusal's words so the rows
    // can compare them as text.
    auto save = [&](const char* name) {
        CGraphData db;
        db.LoadDatabase(file.string());
        const FileWriteResult r = AddAndSave(db, file, name);
        return r.ok ? std::string("ok") : r.error;
    };
    // As root, runs the save as uid with kShared as a supplementary group and a umask of 077.
    // Otherwise runs it as the current user.
    auto saveAs = [&](uid_t uid, const char* name) {
        return root ? testfiles::AsUser({uid, uid, {kShared}, 077}, [&] { return save(name); })
                    : save(name);
    };
    switch (c.setup) {
    // The maker saves first and so creates the lock file under umask 077. Its mode must still be
    // 0644, which lets the other member open it for reading and lock it.
    case Setup::MadeByAnotherMember: {
        ASSERT_EQ(saveAs(kMaker, "from the maker"), "ok");
        struct stat st {};
        ASSERT_EQ(::stat(lock.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, kMaker);
        EXPECT_EQ(st.st_gid, kShared);
        EXPECT_EQ(st.st_mode & 07777, 0644u) << "whatever the umask";
        break;
    }
    // The link leads to a name that does not exist in elsewhere. Creating the lock file through it
    // would make that file there.
    case Setup::DanglingLink: fs::create_symlink(target, lock); break;
    case Setup::LinkToFile:
        // A real, world-writable file behind the link. The save must refuse even though the link
        // could be opened.
        WriteBytes(target, "");
        fs::permissions(target, static_cast<fs::perms>(0666));
        fs::create_symlink(target, lock);
        break;
    }
    const std::string before = ReadBytes(file);
    // For the link rows the other user is the current one when not root. The refusal is the same
    // either way.
    const std::string said = saveAs(kOther, "from the other");
    if (c.saved) {
        EXPECT_EQ(said, "ok");
        CGraphData back;
        back.LoadDatabase(file.string());
        // 3 systems + the maker's + the other's = 6. Both saves reached the file in order.
        EXPECT_EQ(back.m_nNumber, 6);
        EXPECT_EQ(back.m_strShortDes[4], "from the maker");
        EXPECT_EQ(back.m_strShortDes[5], "from the other");
        return;
    }
    // The refusal names the file and the lock file, says the link is not followed, and says what
    // to do.
    EXPECT_EQ(said, "\"" + file.string() + "\" is left as it is: its lock file \"" + lock.string() +
                        "\" is a symbolic link, which the program does not follow; remove it, "
                        "and the next save makes a lock file of its own");
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_TRUE(fs::is_symlink(lock));
    if (c.setup == Setup::DanglingLink) {
        EXPECT_TRUE(fs::is_empty(elsewhere.Path())) << "nothing is made where the link leads";
    }
}

INSTANTIATE_TEST_SUITE_P(Save, LockFile, testing::ValuesIn(kLockFileCases), kRowName);

// A look at the file that fails (a failing disk, a network or FUSE file
// system: an error other than "no such file") says nothing of what the name
// holds. Each look-up of one load and Add by refdb_add_system fails in turn
// (strace injects EIO into its Nth newfstatat, from the first that concerns
// the file's directory to the last), and every run either saves, the file
// still the same file to its users (owner, group, mode, attribute, other
// names) and holding its systems and the one added, or refuses with the
// file's name and the reason and leaves everything as it was. No run leaves
// a file of the write behind.
enum class Holds { AnotherUsersFile, TwoNames, MountedOn, WriteProtected, NotReadWhole };

struct LookUpCase {
    const char* name;
    Holds holds;
};

const LookUpCase kLookUpCases[] = {
    {.name = "another user's file of mode 0600 with an attribute",
     .holds = Holds::AnotherUsersFile},
    {.name = "a file of two names", .holds = Holds::TwoNames},
    {.name = "a file mounted on its name", .holds = Holds::MountedOn},
    {.name = "a write-protected file", .holds = Holds::WriteProtected},
    {.name = "a file not read whole", .holds = Holds::NotReadWhole},
};

class FailedLookUp : public testing::TestWithParam<LookUpCase> {};

// The file as its users see it besides its bytes.
std::string Identity(const fs::path& file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return std::string("no file: ") + std::strerror(errno);
    // A value longer than 64 bytes makes getxattr fail, and it then shows as "none", like a
    // missing attribute. The tests set only a 5-byte value.
    char value[64];
    const ssize_t n = ::getxattr(file.c_str(), "user.origin", value, sizeof value);
    return "owner " + std::to_string(st.st_uid) + ", group " + std::to_string(st.st_gid) +
           ", mode " + std::to_string(st.st_mode & 07777) + ", " + std::to_string(st.st_nlink) +
           " names, attribute " +
           (n < 0 ? std::string("none") : std::string(value, static_cast<std::size_t>(n)));
}

// Runs a command and gives its standard output and exit code.
std::pair<std::string, int> RunCommand(const std::string& command)
{
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr)
        return {"no process", -1};
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    const int status = ::pclose(p);
    // A normal exit gives its exit code. A process killed by a signal gives 128 plus the signal
    // number, as shells report it.
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
}

// Makes each newfstatat of one run of the refdb_add_system tool fail with EIO in turn. Every run
// must either save correctly or refuse with the file's name and the reason, and none may change
// the file's identity or leave stray files.
TEST_P(FailedLookUp, ChangesNothingOfTheFile)
{
    const LookUpCase& c = GetParam();
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to give the file to another user and to mount it";
    // strace is both the tool that counts the look-ups and the tool that injects the errors.
    if (::access("/usr/bin/strace", X_OK) != 0)
        GTEST_SKIP() << "needs strace (scripts/deps installs it)";
    const std::string users = UsersFile();
    // The notes after the document make the file not read whole, so a save of that row must keep a
    // backup.
    const std::string original = c.holds == Holds::NotReadWhole ? users + "my notes" : users;
    // The path of the tool comes from the build as the macro KORVANE_REFDB_ADD_SYSTEM.
    const std::string tool = KORVANE_REFDB_ADD_SYSTEM;

    // A fresh directory holding the row's file; the second name, where the
    // row has one, in `other`.
    struct Layout {
        std::unique_ptr<TempDir> dir;
        fs::path file, other;
        std::unique_ptr<testfiles::BindMount> mount;
    };
    const auto make = [&] {
        // Every run gets a fresh directory and file, so one run's failure cannot carry over to the
        // next.
        Layout l{std::make_unique<TempDir>(), {}, {}, {}};
        l.file = *l.dir / "results.xml";
        l.other = *l.dir / "other.xml";
        WriteBytes(l.file, original);
        ::setxattr(l.file.c_str(), "user.origin", "lab 3", 5, 0);
        switch (c.holds) {
        case Holds::AnotherUsersFile:
            // Another user's file of mode 0600. A save by root that replaced it would have to keep
            // this owner and mode to pass Identity().
            EXPECT_EQ(::chown(l.file.c_str(), 65534, 65534), 0);
            EXPECT_EQ(::chmod(l.file.c_str(), 0600), 0);
            break;
        case Holds::TwoNames: fs::create_hard_link(l.file, l.other); break;
        case Holds::MountedOn:
            // The real file moves to other.xml, an empty file takes its name, and other.xml is
            // bind-mounted over it, so results.xml is a mount point whose content is other.xml.
            fs::rename(l.file, l.other);
            WriteBytes(l.file, "");
            l.mount = std::make_unique<testfiles::BindMount>(l.other, l.file);
            break;
        case Holds::WriteProtected: EXPECT_EQ(::chmod(l.file.c_str(), 0444), 0); break;
        case Holds::NotReadWhole: break;
        }
        return l;
    };
    // LeakSanitizer, in a sanitizer build, cannot look at a process that a
    // tracer holds: the tool's runs under strace do without it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Keeps any ASAN_OPTIONS already set and adds detect_leaks=0 after them. Example:
    // "halt_on_error=1" becomes "ASAN_OPTIONS=halt_on_error=1:detect_leaks=0 ".
    const std::string options =
        "ASAN_OPTIONS=" + std::string(asan != nullptr ? std::string(asan) + ":" : "") +
        "detect_leaks=0 ";
    // Runs the tool under the given strace command on the layout's file with the system name
    // "added". stderr is merged into stdout, so `said` holds the tool's messages.
    const auto add = [&](const Layout& l, const std::string& strace) {
        return RunCommand(options + strace + " " + tool + " " + l.file.string() + " added 2>&1");
    };

    // The look-ups of one run: the first that concerns the file's directory
    // (those before it load the program), and those of the save (after it
    // takes its first lock) that look at the file's name before the save
    // renames anything: each of these must refuse the save.
    int first = 0;
    int total = 0;
    // Index 0 is filled with false, so that look-up n of strace's count is mustRefuse[n].
    std::vector<bool> mustRefuse;  // by look-up, from 1
    {
        const Layout l = make();
        if (l.mount && !l.mount->Mounted())
            GTEST_SKIP() << l.mount->SkipReason();
        const fs::path log = *l.dir / "look-ups.log";
        const auto [said, code] =
            add(l, "strace -qq -y -e trace=newfstatat,flock,rename,renameat2 -o " + log.string());
        // A clean run saves, except for the write-protected file, where the tool exits with 1.
        EXPECT_EQ(code, c.holds == Holds::WriteProtected ? 1 : 0) << said;
        std::ifstream in(log);
        bool saving = false;
        bool renamed = false;
        // Matches results.xml only when a quote or '>' follows it, as in the path argument or in
        // -y's fd annotation. Names like results.xml.lock or results.xml.bak, where a dot follows,
        // do not match.
        const std::regex theFile("results\\.xml[\">]");
        mustRefuse.push_back(false);
        for (std::string line; std::getline(in, line);) {
            // The first flock marks where the save begins, and the first rename marks where it
            // starts to put the new file in place.
            if (line.find("flock(") != std::string::npos)
                saving = true;
            if (line.find("rename") != std::string::npos)
                renamed = true;
            if (line.find("newfstatat(") == std::string::npos)
                continue;
            ++total;
            // The first look-up whose line names the directory. The look-ups before it belong to
            // loading the program and are not failed.
            if (first == 0 && line.find(l.dir->Path().string()) != std::string::npos)
                first = total;
            // A look-up must make the save refuse when it falls between the first flock and the
            // first rename and looks at the file's own name.
            mustRefuse.push_back(saving && !renamed && std::regex_search(line, theFile));
        }
        ASSERT_GT(first, 0);
    }

    int saved = 0;
    int refused = 0;
    // One run per look-up from `first` to `total`. strace's inject with when=n fails only the nth
    // newfstatat.
    for (int n = first; n <= total; ++n) {
        SCOPED_TRACE("look-up " + std::to_string(n) + " of " + std::to_string(total));
        const Layout l = make();
        const std::string before = Identity(l.file);
        const auto [said, code] = add(
            l, "strace -qq -o /dev/null -e inject=newfstatat:error=EIO:when=" + std::to_string(n));
        // Owner, group, mode, link count and attribute must match, whether the run saved or
        // refused.
        EXPECT_EQ(Identity(l.file), before) << said;
        // For two names and for the mount, the second name must still show the same bytes as
        // results.xml.
        if (l.mount || c.holds == Holds::TwoNames) {
            EXPECT_TRUE(ReadBytes(l.other) == ReadBytes(l.file)) << "both names hold one file";
        }
        std::vector<std::string> names = l.dir->Names();
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = {"results.xml", "results.xml.lock"};
        // "other.xml" sorts before the results.xml names, so inserting it at the front keeps
        // `expected` sorted.
        if (c.holds == Holds::TwoNames || c.holds == Holds::MountedOn)
            expected.insert(expected.begin(), "other.xml");
        // Only the file not read whole may leave a backup, and that backup must hold the old
        // bytes. The backup's name is then part of what the directory may hold.
        const bool backup = fs::exists(*l.dir / "results.xml.bak");
        if (backup) {
            EXPECT_EQ(c.holds, Holds::NotReadWhole);
            EXPECT_TRUE(ReadBytes(*l.dir / "results.xml.bak") == original)
                << "a copy holds the old content";
            expected.push_back("results.xml.bak");
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(names, expected) << "no file of the write is left: " << said;
        if (code == 0) {
            ++saved;
            EXPECT_NE(c.holds, Holds::WriteProtected) << said;
            // A save that went through after a failed look-up at the file's name, before any
            // rename, is a failure of this row.
            EXPECT_FALSE(mustRefuse[static_cast<std::size_t>(n)])
                << "a look at the file's name failed, and the save went on: " << said;
            CGraphData back;
            back.LoadDatabase(l.file.string());
            EXPECT_TRUE(back.ReadWhole()) << back.ReadProblem();
            // 3 systems of the users' file + "added" = m_nNumber 5, with "added" in slot 4.
            ASSERT_EQ(back.m_nNumber, 5) << said;
            EXPECT_EQ(back.m_strShortDes[3], "third");
            EXPECT_EQ(back.m_strShortDes[4], "added");
            if (c.holds == Holds::NotReadWhole) {
                EXPECT_TRUE(backup) << said;
            }
            continue;
        }
        ++refused;
        // A refusal exits with 1, and its message must name the file and give strerror(EIO). For
        // the write-protected file it may say "write-protected" instead.
        EXPECT_EQ(code, 1) << said;
        EXPECT_TRUE(ReadBytes(l.file) == original) << "the file stays as it was: " << said;
        EXPECT_NE(said.find("refused: "), std::string::npos) << said;
        EXPECT_NE(said.find("\"" + l.file.string() + "\""), std::string::npos)
            << "the refusal names the file: " << said;
        EXPECT_TRUE(
            said.find(std::strerror(EIO)) != std::string::npos ||
            (c.holds == Holds::WriteProtected && said.find("write-protected") != std::string::npos))
            << "and says why: " << said;
    }
    // Prints how many look-ups were failed, how many of them had to refuse, and how the runs
    // ended.
    std::cout << "[ COUNTS   ] look-ups failed one at a time: " << total - first + 1 << " of "
              << total << " (of the file's name in the save before a rename: "
              << std::count(mustRefuse.begin(), mustRefuse.end(), true) << "); saved " << saved
              << ", refused " << refused << "\n";
}

INSTANTIATE_TEST_SUITE_P(Save, FailedLookUp, testing::ValuesIn(kLookUpCases), kRowName);

// Saves to a path in a directory that does not exist. The save must fail with a message, and db
// must keep m_nNumber 3 and the text set in slot 2 and not go back to what it held before.
TEST(Save, AFailedWriteIsReportedAndTheDatabaseKeepsTheNewSlot)
{
    TempDir dir;
    CGraphData db;
    db.m_strShortDes[2] = "new";
    const FileWriteResult r = db.SaveDatabase((dir / "no-such-dir" / "results.xml").string());
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(db.m_nNumber, 3);
    EXPECT_EQ(db.m_strShortDes[2], "new");
}

}  // namespace
