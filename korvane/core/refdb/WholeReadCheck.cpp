#include "refdb/WholeReadCheck.h"

#include "refdb/DatabaseDocument.h"
#include "xml/XmlText.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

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

}  // namespace

std::string FirstDifferenceFromWritten(pugi::xml_node file, pugi::xml_node written)
{
    std::string problem;
    SameContent(file, written, Place{"it", "its "}, problem);
    return problem;
}
