#include "refdb/GraphData.h"

#include "Cp1252.h"
#include "Format.h"
#include "RegularFile.h"
#include "refdb/DatabaseDecoding.h"
#include "refdb/DatabaseDocument.h"
#include "refdb/TextMembers.h"
#include "refdb/WholeReadCheck.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <utility>

namespace {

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

// The first reason found why the file is not read whole; later ones are not
// kept.
struct FirstProblem {
    std::string text;
    void Note(std::string problem)
    {
        if (text.empty())
            text = std::move(problem);
    }
};

// The count and the systems the file gave, as far as it was read.
struct CountRead {
    int count;
    int systems;
};

// A text or number element's text; what it holds besides makes the file not
// read whole.
std::string TextOf(pugi::xml_node element, int system, FirstProblem& problem)
{
    std::string lost;
    std::string read = ElementText(element, lost);
    if (!lost.empty())
        problem.Note(
            (system > 0 ? "system " + std::to_string(system) + "'s " : std::string("its ")) +
            element.name() + " holds " + lost);
    return read;
}

// Fills slots 1 to 49 from the System elements of Data, in turn; returns how
// many there are. Each child is looked for after the last one found, so a
// missing element leaves its text as it was and the search goes on from the
// same place. Values are taken in the order found: a missing element moves
// the later values one metric down.
int ReadSystems(CGraphData& db, pugi::xml_node data, FirstProblem& problem)
{
    int systems = 0;
    for (pugi::xml_node system = FindAfter(data, {}, "System"); system;
         system = FindAfter(data, system, "System")) {
        const int slot = ++systems;
        if (slot >= kGraphSlots)
            continue;  // systems beyond the last slot are ignored
        pugi::xml_node last;
        for (const GraphText& text : kGraphTextTable) {
            if (const pugi::xml_node found = FindAfter(system, last, text.xmlName)) {
                (db.*text.member)[slot] = TextOf(found, systems, problem);
                last = found;
            }
        }
        const pugi::xml_node results = FindAfter(system, last, "Results");
        if (!results)
            continue;
        int j = 0;
        pugi::xml_node lastValue;
        for (const GraphMetric& metric : kGraphMetricTable) {
            if (const pugi::xml_node found = FindAfter(results, lastValue, metric.xmlName)) {
                db.m_nValue[j++][slot] = ScanInt(TextOf(found, systems, problem).c_str());
                lastValue = found;
            }
        }
    }
    return systems;
}

// The XML declaration among the document's top-level nodes.
XmlDeclaration DeclarationOf(const pugi::xml_document& doc)
{
    XmlDeclaration d;
    for (pugi::xml_node n = doc.first_child(); n && !d.present; n = n.next_sibling()) {
        if (n.type() != pugi::node_declaration)
            continue;
        d.present = true;
        d.version = n.attribute("version").value();
        if (const pugi::xml_attribute encoding = n.attribute("encoding")) {
            d.hasEncoding = true;
            d.encoding = encoding.value();
        }
    }
    return d;
}

// Whether a DOCTYPE stands among the document's top-level nodes.
bool HasDoctype(const pugi::xml_document& doc)
{
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_doctype)
            return true;
    }
    return false;
}

// Reads the file's bytes into the database; returns the first reason why the
// file is not read whole, empty when it is. `read` gets the count and the
// systems the file gives, when it gives them.
std::string ReadDatabase(CGraphData& db, std::string_view bytes, CountRead& read)
{
    DecodedFile decoded = DecodeToUtf8(bytes);
    FirstProblem problem{std::move(decoded.problem)};
    // White space between elements does not matter, and every piece of white
    // space in a text is kept.
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = ParseDatabaseText(doc, decoded.text);
    if (!parsed)
        problem.Note("it is damaged from line " +
                     std::to_string(LineOf(decoded.text, parsed.offset)) + " on (" +
                     parsed.description() + ")");
    problem.Note(EncodingProblem(bytes, DeclarationOf(doc), decoded.encoding));
    // A DOCTYPE may declare entities and default attributes, and it is not
    // written again.
    if (HasDoctype(doc))
        problem.Note("it has a document type declaration (<!DOCTYPE>), which the program does "
                     "not keep");

    const pugi::xml_node root = FindAfter(doc, {}, "Korvane_Result");
    const pugi::xml_node number = FindAfter(root, {}, "Number");
    if (!number) {
        problem.Note(root ? "its Korvane_Result element holds no Number"
                          : "it holds no Korvane_Result element");
        return problem.text;
    }
    // The count may disagree with the systems that follow; it is kept as
    // read, within the slots that exist.
    const int count = ScanInt(TextOf(number, 0, problem).c_str());
    db.m_nNumber = count < 1 ? 1 : (count > kGraphSlots ? kGraphSlots : count);
    // Without a Data after Number there are no systems to read (a null node
    // has no children).
    const int systems = ReadSystems(db, FindAfter(root, number, "Data"), problem);
    read = {count, systems};
    // Systems that the count leaves out would not be written again.
    if (systems > kGraphSlots - 1)
        problem.Note("it holds " + std::to_string(systems) + " systems, more than the " +
                     std::to_string(kGraphSlots - 1) + " the database has room for");
    else if (systems > db.m_nNumber - 1)
        problem.Note("its Number (" + std::to_string(count) + ") is below the " +
                     std::to_string(systems) + " systems it holds");

    // Whatever else the file holds that the document the program writes from
    // what was read would not hold, or hold otherwise.
    if (problem.text.empty()) {
        std::string written = Cp1252ToUtf8(db.BuildDatabaseXml());
        pugi::xml_document writtenDoc;
        ParseDatabaseText(writtenDoc, written);
        problem.Note(FirstDifferenceFromWritten(doc, writtenDoc));
    }
    return problem.text;
}

}  // namespace

void CGraphData::LoadDatabase(const std::string& fileName)
{
    ReadDatabaseFile(fileName);
    m_file.leftOver = ::LeftOverCopies(fileName);
}

void CGraphData::ReadDatabaseFile(const std::string& fileName)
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
    // Whatever is read, the count from here on tells the slots that came
    // from the file from those added afterwards. Until the file gives its
    // own, the count and the systems are those held now. An empty file has
    // nothing to lose.
    CountRead read{CountGiven(), SystemsHeld()};
    m_file.problem = bytes.empty() ? std::string() : ReadDatabase(*this, bytes, read);
    m_file.whole = m_file.problem.empty();
    m_file.number = m_nNumber;
    m_file.count = read.count;
    m_file.systems = read.systems;
}
