#include "GraphData.h"

#include "Cp1252.h"
#include "FileLock.h"
#include "Format.h"
#include "RegularFile.h"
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
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A piece of the file as a reason quotes it: a long one cut short, on a
// character's first byte, and `tail` after the cut.
std::string Quoted(std::string_view text, std::string_view tail = {})
{
    if (text.size() <= 40)
        return "\"" + std::string(text) + "\"";
    std::size_t cut = 36;
    while (cut > 1 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return "\"" + std::string(text.substr(0, cut)) + "..." + std::string(tail) + "\"";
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
        auto quoted = [whole] { return Quoted(whole, ";"); };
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

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view TrimXmlSpace(std::string_view s)
{
    while (!s.empty() && IsXmlSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsXmlSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string Lowered(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf8Names[] = {"utf-8", "utf8"};
constexpr std::string_view kCp1252Names[] = {"iso-8859-1", "iso_8859-1",   "iso8859-1", "latin1",
                                             "latin-1",    "windows-1252", "cp1252"};

bool IsUtf8Name(std::string_view lowered)
{
    return std::find(std::begin(kUtf8Names), std::end(kUtf8Names), lowered) != std::end(kUtf8Names);
}

// The offset of the first byte that is not part of valid UTF-8; npos when
// every byte is.
std::size_t FirstNonUtf8(std::string_view bytes)
{
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t at = pos;
        if (NextCodePoint(bytes, pos) == kReplacementCharacter &&
            bytes.substr(at, 3) != "\xEF\xBF\xBD")
            return at;
    }
    return std::string_view::npos;
}

// How the file's bytes are read. The program's own files declare ISO-8859-1
// and hold code page 1252; a file declared UTF-8, or beginning with its
// byte-order mark, is read as UTF-8, and a file declared in any other
// encoding as code page 1252. A file that declares no encoding is UTF-8 to
// XML: it is read so when its bytes are UTF-8, and as code page 1252 when
// they are not (the encoding check then says so). A byte-order mark before
// a declaration of another encoding contradicts it; the bytes decide there
// too.
struct FileEncoding {
    bool bom = false;    // the bytes begin with the UTF-8 byte-order mark
    bool named = false;  // the declaration names an encoding
    bool utf8 = false;   // the bytes are read as UTF-8
};

FileEncoding EncodingOf(std::string_view bytes)
{
    FileEncoding e;
    e.bom = bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom;
    std::string_view rest = bytes.substr(e.bom ? kUtf8Bom.size() : 0);
    // The declaration's encoding, as far as the bytes before it are ASCII:
    // "<?xml", after white space at most, then encoding="name" (or in single
    // quotes) before its "?>".
    while (!rest.empty() && IsXmlSpace(rest.front()))
        rest.remove_prefix(1);
    bool declaredUtf8 = false;
    if (rest.substr(0, 5) == "<?xml" && rest.size() > 5 && IsXmlSpace(rest[5])) {
        const std::string decl = Lowered(rest.substr(0, rest.find("?>")));
        std::size_t enc = decl.find("encoding");
        while (enc != std::string::npos && !IsXmlSpace(decl[enc - 1]))
            enc = decl.find("encoding", enc + 1);
        const std::size_t quote =
            enc == std::string::npos ? std::string::npos : decl.find_first_of("\"'", enc);
        if (quote != std::string::npos) {
            const std::size_t close = decl.find(decl[quote], quote + 1);
            e.named = true;
            declaredUtf8 = IsUtf8Name(std::string_view(decl).substr(
                quote + 1, close == std::string::npos ? std::string::npos : close - quote - 1));
        }
    }
    if (e.named && !e.bom)
        e.utf8 = declaredUtf8;
    else if (e.bom && (!e.named || declaredUtf8))
        e.utf8 = true;
    else
        e.utf8 = FirstNonUtf8(bytes) == std::string_view::npos;
    return e;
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

// How every text of "results.xml" is parsed, the file's and the one the
// program writes from it: white space in texts kept; comments, processing
// instructions, the declaration, a DOCTYPE and text outside the root element
// kept as nodes, so that the comparison of the two sees them. References are
// decoded with each text (ElementText), not by the parser.
constexpr unsigned kParseOptions =
    (pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_pi |
     pugi::parse_doctype | pugi::parse_declaration | pugi::parse_fragment) &
    ~pugi::parse_escapes;

// Why the file is not in the encoding the program reads it in (EncodingOf);
// empty when it is.
std::string EncodingProblem(std::string_view bytes, pugi::xml_node declaration,
                            const FileEncoding& encoding)
{
    const char* const readAs = encoding.utf8 ? "UTF-8" : "code page 1252";
    if (declaration) {
        const std::string_view version = declaration.attribute("version").value();
        if (version != "1.0")
            return "it is declared XML version " + Quoted(version) +
                   ", and the program writes version 1.0";
        if (const pugi::xml_attribute declared = declaration.attribute("encoding")) {
            const std::string name = Lowered(declared.value());
            if (encoding.bom && !IsUtf8Name(name))
                return "it begins with a UTF-8 byte-order mark but is declared " +
                       std::string(declared.value()) + "; the program reads it as " + readAs;
            const bool named = encoding.utf8
                                   ? IsUtf8Name(name)
                                   : std::find(std::begin(kCp1252Names), std::end(kCp1252Names),
                                               name) != std::end(kCp1252Names);
            if (!named)
                return "it is declared " + std::string(declared.value()) +
                       ", but the program reads it as " + readAs;
            return {};
        }
    }
    if (encoding.utf8)
        return {};
    // Read as code page 1252, a file of XML's default encoding is what it is
    // only while every byte is ASCII. The line named is that of the first
    // byte that is not UTF-8, the reason it is not read as UTF-8.
    std::size_t at = FirstNonUtf8(bytes);
    if (at == std::string_view::npos)
        at = static_cast<std::size_t>(
            std::find_if(bytes.begin(), bytes.end(),
                         [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) -
            bytes.begin());
    if (at >= bytes.size())
        return {};
    return "it declares no encoding, which makes it UTF-8, but the program reads it as code "
           "page 1252 (line " +
           std::to_string(LineOf(bytes, static_cast<std::ptrdiff_t>(at))) +
           " holds a byte above 127)";
}

// The comparison of the file's document with the one the program writes
// from what it read. The file is read whole when the two hold the same
// elements in the same order, with the same attributes and texts: white
// space between elements does not count, and a text of a leaf element (a
// description, a value, Number) is compared as a whole, white space
// included, as ElementText gives it. The one difference allowed: a Number
// above the systems in the file counts slots that no System fills, and the
// write holds them, as read, after the file's own systems.

// The elements that hold elements; every other element of the program's
// file holds a text.
bool IsContainer(std::string_view name)
{
    return name == "Korvane_Result" || name == "Data" || name == "System" || name == "Results";
}

// An element, a comment, a processing instruction, a declaration or a text
// of what an element or the document holds. Consecutive text and CDATA make
// one text, with white space at either end left out; a text of white space
// alone is left out (the line ends and indentation between elements).
struct Piece {
    pugi::xml_node node;  // a text's first node
    std::string text;     // a text's characters, references decoded
    bool IsText() const
    {
        return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
    }
    bool IsElement(std::string_view name = {}) const
    {
        return node.type() == pugi::node_element && (name.empty() || name == node.name());
    }
};

std::vector<Piece> PiecesOf(pugi::xml_node parent, std::string& lost)
{
    std::vector<Piece> pieces;
    Piece text;
    bool spaceOnly = true;
    auto endText = [&] {
        if (text.node && !spaceOnly)
            pieces.push_back({text.node, std::string(TrimXmlSpace(text.text))});
        text = {};
        spaceOnly = true;
    };
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_pcdata && n.type() != pugi::node_cdata) {
            endText();
            pieces.push_back({n, {}});
            continue;
        }
        if (!text.node)
            text.node = n;
        const std::string_view value = n.value();
        if (n.type() == pugi::node_cdata)
            text.text += value;
        else
            AppendDecoded(text.text, value, lost);
        spaceOnly = spaceOnly && n.type() == pugi::node_pcdata &&
                    std::all_of(value.begin(), value.end(), IsXmlSpace);
    }
    endText();
    return pieces;
}

// How a reason names a piece that is not where the program writes one.
std::string Described(const Piece& p)
{
    switch (p.node.type()) {
    case pugi::node_element: return std::string("an element <") + p.node.name() + ">";
    case pugi::node_comment: return "a comment";
    case pugi::node_pi: return "a processing instruction";
    case pugi::node_declaration: return "an XML declaration";
    case pugi::node_doctype: return "a document type declaration (<!DOCTYPE>)";
    default: return "the text " + Quoted(p.text);
    }
}

// The place a reason names: "it" (the document), "its Number", "system 2",
// "system 2's Results", "system 2's CPU".
struct Place {
    std::string name;
    std::string prefix;  // what goes before a child's name
};

Place ChildPlace(const Place& at, pugi::xml_node parent, pugi::xml_node child, int system)
{
    const std::string name = child.name();
    if (name == "System" && std::string_view(parent.name()) == "Data") {
        const std::string place = "system " + std::to_string(system);
        return {place, place + "'s "};
    }
    // The root's and Results' children are named as those of the document
    // and of the system.
    if (name == "Korvane_Result" || name == "Results")
        return {at.prefix + name, at.prefix};
    return {at.prefix + name, at.prefix + name + "'s "};
}

bool SameAsWritten(pugi::xml_node file, pugi::xml_node written, const Place& at,
                   std::string& problem);

bool SameAttributes(pugi::xml_node file, pugi::xml_node written, const Place& at,
                    std::string& problem)
{
    pugi::xml_attribute f = file.first_attribute();
    pugi::xml_attribute w = written.first_attribute();
    for (; f || w; f = f.next_attribute(), w = w.next_attribute()) {
        std::string lost;
        std::string mine;
        std::string theirs;
        AppendDecoded(mine, f.value(), lost);
        AppendDecoded(theirs, w.value(), lost);
        if (f && (!w || std::string_view(f.name()) != w.name()))
            problem = at.name + " has an attribute " + f.name() + "=" + Quoted(mine) +
                      ", which the program does not keep";
        else if (!f)
            problem = at.name + " lacks the attribute " + w.name() + "=" + Quoted(theirs) +
                      " that the program writes";
        else if (!lost.empty())
            problem = at.name + "'s attribute " + f.name() + " holds " + lost;
        else if (mine != theirs)
            problem = at.name + " has " + f.name() + "=" + Quoted(mine) +
                      ", which the program writes as " + Quoted(theirs);
        else
            continue;
        return false;
    }
    return true;
}

bool SameContent(pugi::xml_node file, pugi::xml_node written, const Place& at, std::string& problem)
{
    std::string lost;
    std::vector<Piece> mine = PiecesOf(file, lost);
    std::vector<Piece> theirs = PiecesOf(written, lost);
    if (!lost.empty()) {
        problem = at.name + " holds " + lost;
        return false;
    }
    // The declaration at the document's start is the encoding's business.
    for (std::vector<Piece>* pieces : {&mine, &theirs}) {
        if (file.type() == pugi::node_document && !pieces->empty() &&
            pieces->front().node.type() == pugi::node_declaration)
            pieces->erase(pieces->begin());
    }
    auto writesOne = [&theirs](std::string_view name) {
        return std::any_of(theirs.begin(), theirs.end(),
                           [name](const Piece& p) { return p.IsElement(name); });
    };
    const bool data = std::string_view(written.name()) == "Data";
    int systems = 0;
    std::vector<std::string> found;  // the elements matched so far
    for (std::size_t i = 0; i < mine.size() || i < theirs.size(); ++i) {
        if (i >= mine.size()) {
            // Systems of a count above those in the file.
            if (data && std::all_of(theirs.begin() + static_cast<std::ptrdiff_t>(i), theirs.end(),
                                    [](const Piece& p) { return p.IsElement("System"); }))
                return true;
            problem = at.name + " lacks " +
                      (theirs[i].IsText()
                           ? "the text " + Quoted(theirs[i].text) + " that the program writes"
                           : std::string(theirs[i].node.name()));
            return false;
        }
        const Piece& f = mine[i];
        if (f.IsElement("System"))
            ++systems;
        if (i < theirs.size()) {
            const Piece& w = theirs[i];
            if (f.IsElement(w.node.name()) && w.IsElement()) {
                if (!SameAsWritten(f.node, w.node, ChildPlace(at, file, f.node, systems), problem))
                    return false;
                found.emplace_back(f.node.name());
                continue;
            }
            if (f.IsText() && w.IsText()) {
                if (f.text == w.text)
                    continue;
                problem = at.name + " holds the text " + Quoted(f.text) +
                          ", which the program writes as " + Quoted(w.text);
                return false;
            }
        }
        // The file holds something else here than the program writes.
        if (!f.IsElement() || !writesOne(f.node.name())) {
            problem = at.name + " holds " + Described(f) + ", which the program does not keep";
        } else if (std::find(found.begin(), found.end(), f.node.name()) != found.end()) {
            problem =
                at.name + " holds a second " + f.node.name() + ", which the program does not keep";
        } else if (i >= theirs.size()) {
            problem =
                at.name + " holds " + Described(f) + " where the program does not look for it";
        } else if (theirs[i].IsText()) {
            problem =
                at.name + " lacks the text " + Quoted(theirs[i].text) + " that the program writes";
        } else if (std::any_of(
                       mine.begin() + static_cast<std::ptrdiff_t>(i) + 1, mine.end(),
                       [&](const Piece& p) { return p.IsElement(theirs[i].node.name()); })) {
            problem = ChildPlace(at, file, f.node, systems).name + " stands before " +
                      theirs[i].node.name() + ", where the program does not look for it";
        } else {
            problem = at.name + " lacks " + theirs[i].node.name();
        }
        return false;
    }
    return true;
}

// One element of the file against the one the program writes in its place.
bool SameAsWritten(pugi::xml_node file, pugi::xml_node written, const Place& at,
                   std::string& problem)
{
    if (!SameAttributes(file, written, at, problem))
        return false;
    if (IsContainer(written.name()))
        return SameContent(file, written, at, problem);
    std::string lost;
    const std::string mine = ElementText(file, lost);
    if (!lost.empty()) {
        problem = at.name + " holds " + lost;
        return false;
    }
    const std::string theirs = ElementText(written, lost);
    if (mine == theirs)
        return true;
    problem =
        at.name + " holds " + Quoted(mine) + ", which the program writes as " + Quoted(theirs);
    return false;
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
    FileWriteResult refused;
    if (struct stat named{}; ::stat(backup.c_str(), &named) == 0 && named.st_dev == st.st_dev &&
                             named.st_ino == st.st_ino) {
        refused.error = "\"" + fileName + "\" could not be read whole, and its copy \"" + backup +
                        "\" is the same file as \"" + fileName +
                        "\" (a second name of it, or a link to it), so no copy of it can be "
                        "kept there; nothing was written: move \"" +
                        backup + "\" away";
        return refused;
    }
    const RegularFileRead existing = ReadRegularFile(backup, CGraphData::kMaxFileBytes);
    if (existing.ok() && existing.bytes == bytes)
        return FileWriteResult{true, {}, {}};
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
    m_file.leftOver = ::LeftOverCopies(fileName);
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
    const FileEncoding encoding = EncodingOf(bytes);
    std::string text = encoding.utf8
                           ? SanitizeUtf8(bytes)
                           : Cp1252ToUtf8(bytes.substr(encoding.bom ? kUtf8Bom.size() : 0));
    if (encoding.utf8 && text.size() != bytes.size())
        notWhole(std::string(encoding.named ? "it is declared UTF-8"
                                            : "it begins with a UTF-8 byte-order mark") +
                 ", but line " +
                 std::to_string(LineOf(bytes, static_cast<std::ptrdiff_t>(FirstNonUtf8(bytes)))) +
                 " holds a byte that is not UTF-8, read as U+FFFD");

    // A document that is not well formed still gives what was parsed before
    // the fault; white space between elements does not matter, and every
    // piece of white space in a text is kept. References are decoded with
    // each text (ElementText), so that one the parser would leave as it
    // stands is told from the same characters written out.
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer_inplace(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
    if (!parsed)
        notWhole("it is damaged from line " + std::to_string(LineOf(text, parsed.offset)) +
                 " on (" + parsed.description() + ")");
    pugi::xml_node declaration;
    for (pugi::xml_node n = doc.first_child(); n && !declaration; n = n.next_sibling()) {
        if (n.type() == pugi::node_declaration)
            declaration = n;
    }
    if (std::string problem = EncodingProblem(bytes, declaration, encoding); !problem.empty())
        notWhole(std::move(problem));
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

    // Without a Data after Number there are no systems to read (a null node
    // has no children).
    const pugi::xml_node data = FindAfter(root, number, "Data");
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

    // Whatever else the file holds that the document the program writes from
    // what was read would not hold, or hold otherwise: elements it does not
    // look for or finds elsewhere, values it reads otherwise, attributes,
    // comments.
    if (m_file.whole) {
        std::string written = Cp1252ToUtf8(BuildDatabaseXml());
        pugi::xml_document writtenDoc;
        writtenDoc.load_buffer_inplace(written.data(), written.size(), kParseOptions,
                                       pugi::encoding_utf8);
        std::string problem;
        if (!SameContent(doc, writtenDoc, Place{"it", "its "}, problem))
            notWhole(std::move(problem));
    }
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
    case FileLock::Result::Link:
        refused.error = "\"" + fileName + "\" is left as it is: its lock file \"" + lockName +
                        "\" is a symbolic link, which the program does not follow; remove it, "
                        "and the next save makes a lock file of its own";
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
        written.note = WithNote(
            "\"" + fileName + "\" had been changed since this program read it. Its " +
                std::to_string(kept) + " systems were kept, and " +
                (added == 1 ? std::string("the system added here was")
                            : "the " + std::to_string(added) + " systems added here were") +
                " written after them.",
            written.note);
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
        m_nValue[k][slot] = GraphMetricValue(k, results);
}
