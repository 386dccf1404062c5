#include "GraphData.h"

#include "Cp1252.h"
#include "FileLock.h"
#include "Format.h"
#include "RegularFile.h"
#include "Results.h"
#include "Score.h"
#include "xml/XmlLineWriter.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const GraphMetric kGraphMetricTable[kGraphMetrics] = {
    {"Overall", " Pellix"},
    {"fCPUToMHz", " Pellix/MHz"},
    {"Int", " M Instructions/s"},
    {"Float", " M Instructions/s"},
    {"MMX", " M Instructions/s"},
    {"SSE", " M Instructions/s"},
    {"SSE2", " M Instructions/s"},
    {"_3DNow", " M Instructions/s"},
    {"Mem.memCpy", " MB/s"},
    {"Mem.memC", " MB/s"},
    {"Mem.memRepMovsd", " MB/s"},
    {"Mem.memFPU", " MB/s"},
    {"Mem.memAsm4B", " MB/s"},
    {"Mem.memAsm8B", " MB/s"},
    {"Mem.memMMX8B", " MB/s"},
    {"Mem.memMMX16B", " MB/s"},
    {"Mem.memSSE", " MB/s"},
    {"Mem.memSSEmovntq8B", " MB/s"},
    {"Mem.memSSEmovntq16B", " MB/s"},
    {"Mem.memSSEmovntqPre16B", " MB/s"},
    {"Mem.memSSEmovntps16B", " MB/s"},
    {"Mem.memSSEmovntpsPre32B", " MB/s"},
    {"Mem.memSSE2movapd", " MB/s"},
    {"Sort.Insertion", " K Items/s"},
    {"Sort.Shell", " K Items/s"},
    {"Sort.Merge", " K Items/s"},
    {"Sort.Heap", " K Items/s"},
    {"Sort.Quick", " K Items/s"},
    {"Sort.LargeObject", " K Items/s"},
    {"BenchFFT", " KB/s"},
    {"BenchFFTOpt", " KB/s"},
    {"Vorbis.Encode", " KB/s"},
    {"Vorbis.Decode", " KB/s"},
    {"BenchPPMD", " KB/s"},
    {"MT.Int", " M Instructions/s"},
    {"MT.FP", " M Instructions/s"},
    {"MT.Sort", " K Items/s"},
    {"MT.FFT", " KB/s"},
};

const char* const kGraphTextNames[kGraphTexts] = {
    "ShortDes", "LongDes",    "CPU",        "Motherboard", "Chipset", "L1",
    "L2",       "MemorySize", "MemoryType", "OS",          "Misc",
};

namespace {

using TextArray = std::string[kGraphSlots];

// CGraphData's description texts in the file's order.
constexpr TextArray CGraphData::*kTextMembers[kGraphTexts] = {
    &CGraphData::m_strShortDes,    &CGraphData::m_strLongDes,    &CGraphData::m_strCPU,
    &CGraphData::m_strMotherboard, &CGraphData::m_strChipset,    &CGraphData::m_strL1,
    &CGraphData::m_strL2,          &CGraphData::m_strMemorySize, &CGraphData::m_strMemoryType,
    &CGraphData::m_strOS,          &CGraphData::m_strMisc,
};

// The built-in reference system's values, in metric order.
constexpr int kBuiltInValues[kGraphMetrics] = {
    1956, 172,  586, 370,  3471, 4444, 0,    0,   226, 181, 226, 188,  180,
    180,  186,  188, 187,  336,  345,  359,  344, 361, 0,   17,  557,  926,
    659,  2570, 675, 2425, 4677, 1061, 9547, 363, 300, 372, 755, 4650,
};

// The record's member behind each metric, in metric order (the record keeps
// its members in another order).
int StoredValue(const CResults& r, int metric)
{
    switch (metric) {
    case 0: return r.m_nScore;
    case 1: {
        // Hundredths of the ratio, truncated toward zero; a value the int
        // cannot hold saturates, and a non-finite one counts as 0.
        return TruncateToInt(r.m_dRatio * 100.0);
    }
    case 2: return r.m_nInt;
    case 3: return r.m_nFloat;
    case 4: return r.m_nMMX;
    case 5: return r.m_nSSE;
    case 6: return r.m_nSSE2;
    case 7: return r.m_n3DNow;
    case 8: return r.m_nMemCpy;
    case 9: return r.m_nMemC;
    case 10: return r.m_nMemRepMovsd;
    case 11: return r.m_nMemFPU;
    case 12: return r.m_nMemAsm4B;
    case 13: return r.m_nMemAsm8B;
    case 14: return r.m_nMemMMX8B;
    case 15: return r.m_nMemMMX16B;
    case 16: return r.m_nMemSSE;
    case 17: return r.m_nMemSSEmovntq8B;
    case 18: return r.m_nMemSSEmovntq16B;
    case 19: return r.m_nMemSSEmovntqPre16B;
    case 20: return r.m_nMemSSEmovntps16B;
    case 21: return r.m_nMemSSEmovntpsPre32B;
    case 22: return r.m_nMemSSE2movapd;
    case 23: return r.m_nSortInsertion;
    case 24: return r.m_nSortShell;
    case 25: return r.m_nSortMerge;
    case 26: return r.m_nSortHeap;
    case 27: return r.m_nSortQuick;
    case 28: return r.m_nSortLargeObject;
    case 29: return r.m_nFFT;
    case 30: return r.m_nFFTOpt;
    case 31: return r.m_nVorbisEncode;
    case 32: return r.m_nVorbisDecode;
    case 33: return r.m_nPPMD;
    case 34: return r.m_nMTInt;
    case 35: return r.m_nMTFloat;
    case 36: return r.m_nMTSort;
    case 37: return r.m_nMTFFT;
    default: return 0;
    }
}

// A signed decimal at the start of the text, after optional white space, as
// "%d" scans it; 0 when the text does not start with a number. Values beyond
// the int range saturate.
int ScanInt(const char* text)
{
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') {
        negative = *text == '-';
        ++text;
    }
    long long value = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    while (*text >= '0' && *text <= '9') {
        value = value * 10 + (*text - '0');
        if (value > limit)
            value = limit;
        ++text;
    }
    return static_cast<int>(negative ? -value : value);
}

// Finds the next child element of the given name after `after` (or from the
// first child when `after` is empty). A child that stands before `after` is
// not found.
pugi::xml_node FindAfter(pugi::xml_node parent, pugi::xml_node after, const char* name)
{
    pugi::xml_node n = after ? after.next_sibling() : parent.first_child();
    for (; n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element && std::string_view(n.name()) == name)
            return n;
    }
    return {};
}

// Marks down the first thing found in a text that a write would not give back.
void NoteLost(std::string& lost, std::string what)
{
    if (lost.empty())
        lost = std::move(what);
}

// Appends a text as the parser leaves it, with its references decoded: the
// five entities of XML and numeric character references. Anything else after
// an "&" (an entity of a DOCTYPE, a stray "&") stays as it stands, and `lost`
// says so: a write would give it back as text, not as what it stood for.
void AppendDecoded(std::string& out, std::string_view raw, std::string& lost)
{
    std::size_t pos = 0;
    while (pos < raw.size()) {
        const std::size_t amp = raw.find('&', pos);
        out.append(raw.substr(pos, amp == std::string_view::npos ? raw.size() - pos : amp - pos));
        if (amp == std::string_view::npos)
            return;
        // The reference runs to its ";"; white space or another "&" first
        // means it is none.
        std::size_t end = amp + 1;
        while (end < raw.size() && raw[end] != ';' && raw[end] != '&' &&
               !std::isspace(static_cast<unsigned char>(raw[end])))
            ++end;
        if (end == raw.size() || raw[end] != ';') {
            NoteLost(lost, "an \"&\" that begins no reference");
            out += '&';
            pos = amp + 1;
            continue;
        }
        const std::string_view name = raw.substr(amp + 1, end - amp - 1);
        const std::string_view whole = raw.substr(amp, end - amp + 1);
        // The reference as the reason quotes it: a long one cut short, on a
        // character's first byte.
        auto quoted = [whole] {
            if (whole.size() <= 40)
                return "\"" + std::string(whole) + "\"";
            std::size_t cut = 36;
            while (cut > 1 && (static_cast<unsigned char>(whole[cut]) & 0xC0) == 0x80)
                --cut;
            return "\"" + std::string(whole.substr(0, cut)) + "...;\"";
        };
        pos = end + 1;
        static constexpr std::pair<std::string_view, char> kEntities[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        const auto entity = std::find_if(std::begin(kEntities), std::end(kEntities),
                                         [&](const auto& e) { return e.first == name; });
        if (entity != std::end(kEntities)) {
            out += entity->second;
            continue;
        }
        // "&#" and decimal digits, or "&#x" and hexadecimal ones.
        const bool hex = name.size() > 2 && name.substr(0, 2) == "#x";
        const std::string_view digits =
            name.size() > 1 && name[0] == '#' ? name.substr(hex ? 2 : 1) : std::string_view();
        const bool numeric =
            !digits.empty() && std::all_of(digits.begin(), digits.end(), [hex](char c) {
                return hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0
                           : c >= '0' && c <= '9';
            });
        if (!numeric) {
            NoteLost(lost, quoted() + ", a reference that the program does not expand");
            out.append(whole);
            continue;
        }
        std::uint32_t c = 0;
        for (const char d : digits) {
            const int v =
                d <= '9' ? d - '0' : (std::tolower(static_cast<unsigned char>(d)) - 'a' + 10);
            c = std::min<std::uint32_t>(c * (hex ? 16 : 10) + static_cast<std::uint32_t>(v),
                                        0x110000);
        }
        // A character UTF-8 can encode goes into the text even where XML
        // cannot hold it (the check of the whole text then names it). NUL is
        // left out, since a text passed on as a C string would end there; a
        // surrogate or a value beyond U+10FFFF, which UTF-8 cannot encode,
        // becomes U+FFFD.
        if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            NoteLost(lost, quoted() + ", a reference to a character that an XML file cannot hold");
        if (c != 0)
            AppendUtf8(out,
                       c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? kReplacementCharacter : c);
    }
}

// An element's text as the file gives it: all of its text and CDATA, in
// order, with the references decoded. `lost` says what the element holds that
// a write would not give back (a comment, a processing instruction or an
// element inside it, a reference that is not decoded, a character that XML
// cannot hold); it stays empty when there is nothing.
std::string ElementText(pugi::xml_node element, std::string& lost)
{
    std::string text;
    for (pugi::xml_node n = element.first_child(); n; n = n.next_sibling()) {
        switch (n.type()) {
        case pugi::node_pcdata: AppendDecoded(text, n.value(), lost); break;
        case pugi::node_cdata: text += n.value(); break;
        case pugi::node_comment:
            NoteLost(lost, "a comment, which the program does not keep");
            break;
        case pugi::node_pi:
            NoteLost(lost, "a processing instruction, which the program does not keep");
            break;
        default:
            NoteLost(lost,
                     std::string("an element <") + n.name() + ">, which the program does not keep");
            break;
        }
    }
    if (lost.empty()) {
        for (std::size_t pos = 0; pos < text.size();) {
            const char32_t c = NextCodePoint(text, pos);
            if (!XmlCanHold(c)) {
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
                lost = std::string("the character ") + code + ", which an XML file cannot hold";
                break;
            }
        }
    }
    return text;
}

// Whether the document declares itself UTF-8 (declaration or byte-order
// mark). The program's own files declare ISO-8859-1 and hold code page 1252.
bool DeclaresUtf8(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return true;
    if (bytes.substr(0, 5) != "<?xml")
        return false;
    const std::size_t end = bytes.find("?>");
    std::string decl(bytes.substr(0, end == std::string_view::npos ? bytes.size() : end));
    for (char& c : decl)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t enc = decl.find("encoding");
    if (enc == std::string::npos)
        return false;
    const std::size_t quote = decl.find_first_of("\"'", enc);
    if (quote == std::string::npos)
        return false;
    const std::string_view name = std::string_view(decl).substr(quote + 1);
    return name.substr(0, 5) == "utf-8" || name.substr(0, 4) == "utf8";
}

// The line (from 1) on which a byte offset of the text stands.
std::size_t LineOf(std::string_view text, std::ptrdiff_t offset)
{
    const std::size_t end =
        offset < 0 ? 0 : std::min(text.size(), static_cast<std::size_t>(offset));
    std::size_t line = 1;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n')
            ++line;
    }
    return line;
}

// Why bytes in another encoding cannot be read as the program's files; empty
// when they may be. The program reads code page 1252 and UTF-8, neither of
// which holds a NUL byte.
std::string ForeignEncoding(std::string_view bytes)
{
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")
        return "it is in UTF-16, which the program does not read";
    if (bytes.find('\0') != std::string_view::npos)
        return "it holds NUL bytes: it is in UTF-16 or another encoding that the program does "
               "not read";
    return {};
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

std::string BackupName(const std::string& fileName)
{
    return fileName + ".bak";
}

// Keeps the file's old bytes in its backup copy; an existing copy with the
// same bytes will do, one with other bytes is never overwritten.
FileWriteResult KeepBackup(const std::string& fileName, const std::string& bytes)
{
    const std::string backup = BackupName(fileName);
    const RegularFileRead existing = ReadRegularFile(backup, CGraphData::kMaxFileBytes);
    if (existing.ok() && existing.bytes == bytes)
        return FileWriteResult{true, {}, {}};
    FileWriteResult refused;
    if (existing.status != RegularFileRead::Status::Missing) {
        refused.error = "\"" + fileName + "\" could not be read whole, and its copy \"" + backup +
                        "\" already exists";
        if (existing.status == RegularFileRead::Status::NotRegular)
            refused.error += std::string(" and is ") + FileKind(existing.st.st_mode) +
                             ", not a file; move it away";
        else if (existing.ok())
            refused.error += " with other content; move one of them away";
        else
            refused.error += ", and " + existing.Reason() + "; move it away";
        return refused;
    }
    FileWriteResult written = ReplaceFileContents(backup, bytes);
    if (!written.ok)
        written.error = "\"" + fileName +
                        "\" could not be read whole, and no copy could be kept: " + written.error;
    return written;
}

}  // namespace

const char* GraphMetricUnit(int metric)
{
    if (metric < 0 || metric >= kGraphMetrics)
        return " ";
    return kGraphMetricTable[metric].unit;
}

CGraphData::CGraphData()
{
    for (auto& metric : m_nValue) {
        for (int& v : metric)
            v = 0;
    }
    m_strShortDes[1] = "Pentium III-M - 1.13 GHz  512MB SDRAM";
    m_strCPU[1] = "Intel\u00AE Pentium\u00AE III-M 1.13GHz (Tualatin core)";
    m_strChipset[1] = "Intel\u00AE i830MP Chipset";
    m_strL1[1] = "32KB";
    m_strL2[1] = "512KB";
    m_strMemorySize[1] = "512MB";
    m_strMemoryType[1] = "Kingston SDRAM PC133";
    m_strOS[1] = "Microsoft\u00AE Windows\u2122 XP Professional 32-Bit";
    for (int k = 0; k < kGraphMetrics; ++k)
        m_nValue[k][1] = kBuiltInValues[k];
    m_nNumber = 2;
}

void CGraphData::LoadDatabase(const std::string& fileName)
{
    RegularFileRead file = ReadRegularFile(fileName, kMaxFileBytes);
    m_file.name = fileName;
    m_file.existed = file.status != RegularFileRead::Status::Missing;
    m_file.known = false;
    if (file.ok()) {
        LoadDatabaseFromBytes(file.bytes);
        m_file.stat = file.st;
        m_file.known = true;
        return;
    }
    m_file.whole = !m_file.existed;
    m_file.problem.clear();
    if (file.status == RegularFileRead::Status::TooLarge)
        m_file.problem = "it is larger than " +
                         FormatThousands(static_cast<std::uint64_t>(kMaxFileBytes)) +
                         " bytes, more than a database of 49 systems takes";
    else if (m_file.existed)
        m_file.problem = file.Reason();
    m_file.count = CountGiven();
    m_file.systems = SystemsHeld();
    m_file.number = m_nNumber;
}

void CGraphData::LoadDatabaseFromBytes(std::string_view bytes)
{
    m_file.whole = true;
    m_file.problem.clear();
    // Whatever is read, the count from here on tells the slots that came
    // from the file from those added afterwards. Until the file gives its
    // own, the count and the systems are those held now.
    struct CountAtEnd {
        CGraphData& db;
        int count;
        int systems;
        ~CountAtEnd()
        {
            db.m_file.number = db.m_nNumber;
            db.m_file.count = count;
            db.m_file.systems = systems;
        }
    } countAtEnd{*this, CountGiven(), SystemsHeld()};
    auto notWhole = [this](std::string problem) {
        if (m_file.whole) {
            m_file.whole = false;
            m_file.problem = std::move(problem);
        }
    };
    if (bytes.empty())
        return;  // nothing to lose
    if (std::string foreign = ForeignEncoding(bytes); !foreign.empty())
        notWhole(std::move(foreign));

    // Texts are held in UTF-8: the file's bytes are converted before
    // parsing, so character references and literal characters end up alike.
    // In a file of UTF-8 a byte that is not UTF-8 is read as U+FFFD, which
    // a write would keep instead of the byte.
    const bool utf8 = DeclaresUtf8(bytes);
    std::string text = utf8 ? SanitizeUtf8(bytes) : Cp1252ToUtf8(bytes);
    if (utf8 && text.size() != bytes.size()) {
        const auto at = std::mismatch(bytes.begin(), bytes.end(), text.begin(), text.end()).first;
        notWhole("it is declared UTF-8, but line " +
                 std::to_string(LineOf(bytes, at - bytes.begin())) +
                 " holds a byte that is not UTF-8, read as U+FFFD");
    }

    // A document that is not well formed still gives what was parsed before
    // the fault; white space between elements does not matter, and every
    // piece of white space in a text is kept. References are decoded with
    // each text (ElementText), so that one the parser would leave as it
    // stands is told from the same characters written out.
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer_inplace(text.data(), text.size(),
                                (pugi::parse_default | pugi::parse_ws_pcdata |
                                 pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype) &
                                    ~pugi::parse_escapes,
                                pugi::encoding_utf8);
    if (!parsed)
        notWhole("it is damaged from line " + std::to_string(LineOf(text, parsed.offset)) +
                 " on (" + parsed.description() + ")");
    // A DOCTYPE may declare entities and default attributes, and it is not
    // written again.
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_doctype)
            notWhole("it has a document type declaration (<!DOCTYPE>), which the program does "
                     "not keep");
    }
    // A text or number element's text; what it holds besides makes the file
    // not read whole.
    auto textOf = [&](pugi::xml_node element, int system) {
        std::string lost;
        std::string read = ElementText(element, lost);
        if (!lost.empty())
            notWhole(
                (system > 0 ? "system " + std::to_string(system) + "'s " : std::string("its ")) +
                element.name() + " holds " + lost);
        return read;
    };

    const pugi::xml_node root = FindAfter(doc, {}, "Korvane_Result");
    if (!root) {
        notWhole("it holds no Korvane_Result element");
        return;
    }
    const pugi::xml_node number = FindAfter(root, {}, "Number");
    if (!number) {
        notWhole("its Korvane_Result element holds no Number");
        return;
    }
    // The count may disagree with the systems that follow; it is kept as
    // read, within the slots that exist.
    const int count = ScanInt(textOf(number, 0).c_str());
    m_nNumber = count < 1 ? 1 : (count > kGraphSlots ? kGraphSlots : count);
    countAtEnd.count = count;
    countAtEnd.systems = 0;

    const pugi::xml_node data = FindAfter(root, number, "Data");
    if (!data)
        return;

    int slot = 0;
    int systems = 0;
    for (pugi::xml_node system = FindAfter(data, {}, "System"); system;
         system = FindAfter(data, system, "System")) {
        countAtEnd.systems = ++systems;
        if (++slot >= kGraphSlots)
            continue;  // systems beyond the last slot are ignored
        // Each child is looked for after the last one found, so a missing
        // element leaves its text as it was and the search goes on from the
        // same place.
        pugi::xml_node last;
        for (int t = 0; t < kGraphTexts; ++t) {
            const pugi::xml_node found = FindAfter(system, last, kGraphTextNames[t]);
            if (found) {
                (this->*kTextMembers[t])[slot] = textOf(found, systems);
                last = found;
            }
        }
        const pugi::xml_node results = FindAfter(system, last, "Results");
        if (!results)
            continue;
        // Values are taken in the order found: a missing element moves the
        // later values one metric down.
        int j = 0;
        pugi::xml_node lastValue;
        for (const GraphMetric& metric : kGraphMetricTable) {
            const pugi::xml_node found = FindAfter(results, lastValue, metric.xmlName);
            if (found) {
                m_nValue[j][slot] = ScanInt(textOf(found, systems).c_str());
                ++j;
                lastValue = found;
            }
        }
    }
    // Systems that the count leaves out would not be written again.
    if (systems > kGraphSlots - 1)
        notWhole("it holds " + std::to_string(systems) + " systems, more than the " +
                 std::to_string(kGraphSlots - 1) + " the database has room for");
    else if (systems > m_nNumber - 1)
        notWhole("its Number (" + std::to_string(count) + ") is below the " +
                 std::to_string(systems) + " systems it holds");
}

std::string CGraphData::BuildDatabaseXml() const
{
    XmlLineWriter w;
    w.Raw("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>");
    w.Open("Korvane_Result", "1");
    w.Element("Number", FormatInt(m_nNumber));
    w.Open("Data");
    for (int slot = 1; slot < m_nNumber && slot < kGraphSlots; ++slot)
        WriteSystem(w, slot, slot);
    w.Close();
    w.Close();
    return Utf8ToCp1252Xml(w.Text());
}

void CGraphData::WriteSystem(XmlLineWriter& w, int slot, int id) const
{
    w.Open("System");
    w.Attribute("ID", FormatInt(id));
    for (int t = 0; t < kGraphTexts; ++t)
        w.Element(kGraphTextNames[t], (this->*kTextMembers[t])[slot]);
    w.Open("Results");
    for (int k = 0; k < kGraphMetrics; ++k)
        w.Element(kGraphMetricTable[k].xmlName, FormatInt(m_nValue[k][slot]));
    w.Close();
    w.Close();
}

FileWriteResult CGraphData::SaveDatabase(const std::string& fileName)
{
    if (m_nNumber < kGraphSlots)
        ++m_nNumber;

    // Saves of the same file, by this program or another Korvane, take turns
    // from the look at the file to the rename, so that each one sees what the
    // one before it wrote and keeps it.
    FileWriteResult refused;
    FileLock lock;
    const std::string lockName = fileName + ".lock";
    switch (lock.Lock(lockName, kSaveLockWaitMs)) {
    case FileLock::Result::Acquired: break;
    case FileLock::Result::Busy:
        refused.error = "\"" + fileName +
                        "\" is being saved by another program, which has held \"" + lockName +
                        "\" for more than " + std::to_string(kSaveLockWaitMs / 1000) +
                        " seconds; nothing was written, try again";
        return refused;
    case FileLock::Result::NoFile:
    case FileLock::Result::Failed:
        refused.error = "\"" + fileName + "\" is left as it is: its lock file \"" + lockName +
                        "\" cannot be locked: " + std::strerror(lock.Error());
        return refused;
    }

    struct stat now {};
    if (::stat(fileName.c_str(), &now) != 0 && errno == ENOENT)
        return WriteAndRemember(fileName);  // nothing there to lose
    if (m_file.known && m_file.whole && m_file.name == fileName &&
        SameFileVersion(m_file.stat, now))
        return WriteAndRemember(fileName);  // the file is what was loaded

    // The file is not the one loaded, or was not read whole: read it as it
    // stands.
    CGraphData theirs;
    theirs.LoadDatabase(fileName);
    if (!theirs.m_file.known) {
        refused.error = "\"" + fileName + "\" is left as it is: " + theirs.m_file.problem;
        return refused;
    }
    const bool changed = !(m_file.known && m_file.name == fileName &&
                           SameFileVersion(m_file.stat, theirs.m_file.stat));
    const int added = std::max(0, m_nNumber - m_file.number);
    const int held = m_nNumber - 1;

    // A database that another Korvane wrote, as large as the one loaded here
    // or larger: its systems first, then those added here.
    if (theirs.m_file.whole && theirs.m_nNumber >= m_file.number) {
        if (theirs.m_nNumber + added > kGraphSlots) {
            refused.error = "\"" + fileName + "\" holds " + std::to_string(theirs.m_nNumber - 1) +
                            " systems by now; with the " + std::to_string(added) +
                            " added here it would hold more than " +
                            std::to_string(kGraphSlots - 1);
            return refused;
        }
        for (int k = 0; k < added; ++k) {
            const int from = m_file.number + k;
            const int to = theirs.m_nNumber + k;
            for (const auto member : kTextMembers)
                (theirs.*member)[to] = (this->*member)[from];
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
        written.note = "\"" + fileName + "\" had been changed since this program read it. Its " +
                       std::to_string(kept) + " systems were kept, and " +
                       (added == 1 ? std::string("the system added here was")
                                   : "the " + std::to_string(added) + " systems added here were") +
                       " written after them.";
        return written;
    }

    // Anything else (not a database, one cut or damaged, one with fewer
    // systems than were read from it) would lose systems if it were merged:
    // its bytes are kept beside it, and the systems held here are written.
    const std::string why = !theirs.m_file.whole
                                ? "could not be read whole (" + theirs.m_file.problem + ")"
                                : "holds fewer systems (" + std::to_string(theirs.m_nNumber - 1) +
                                      ") than were read from it (" +
                                      std::to_string(m_file.number - 1) + ")";
    const RegularFileRead old = ReadRegularFile(fileName, kMaxFileBytes);
    if (!old.ok() || !SameFileVersion(old.st, theirs.m_file.stat)) {
        refused.error = "\"" + fileName + "\" changed while it was read; try again";
        return refused;
    }
    if (FileWriteResult kept = KeepBackup(fileName, old.bytes); !kept.ok)
        return kept;
    FileWriteResult written = WriteAndRemember(fileName);
    if (!written.ok)
        return written;
    written.note = (changed ? "\"" + fileName +
                                  "\" had been changed since this program read it, and " + why + "."
                            : "\"" + fileName + "\" " + why + ".") +
                   " Its old content was kept in \"" + BackupName(fileName) + "\", and the " +
                   std::to_string(held) + " systems held here were written to it.";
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

void CGraphData::TakeSystemsOf(const CGraphData& other)
{
    for (int slot = 1; slot < kGraphSlots; ++slot) {
        for (const auto member : kTextMembers)
            (this->*member)[slot] = (other.*member)[slot];
        for (int metric = 0; metric < kGraphMetrics; ++metric)
            m_nValue[metric][slot] = other.m_nValue[metric][slot];
    }
    m_nNumber = other.m_nNumber;
}

void CGraphData::StoreResults(int slot, const CResults& results)
{
    if (slot < 0 || slot >= kGraphSlots)
        return;
    for (int k = 0; k < kGraphMetrics; ++k)
        m_nValue[k][slot] = StoredValue(results, k);
}
