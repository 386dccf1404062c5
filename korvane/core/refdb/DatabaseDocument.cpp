/*
 * Parses the database text and walks its elements. ParseDatabaseText loads the text in place.
 * FindAfter steps through a parent's element children by name from a given point. ElementText
 * gathers an element's text while noting in `lost` the first thing a write would not give back.
 */
#include "refdb/DatabaseDocument.h"

#include "Cp1252.h"
#include "xml/XmlLineWriter.h"
#include "xml/XmlText.h"

#include <cstdio>
#include <string_view>

pugi::xml_parse_result ParseDatabaseText(pugi::xml_document& doc, std::string& text)
{
    // The parser takes the buffer's last character for its terminator: a
    // NUL of our own there keeps every character of the text, the last one
    // of a text after the root element included.
    text.push_back('\0');
    return doc.load_buffer_inplace(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
}

pugi::xml_node FindAfter(pugi::xml_node parent, pugi::xml_node after, const char* name)
{
    // An empty `after` starts from the first child; a null parent has no children, so nothing is
    // found.
    pugi::xml_node n = after ? after.next_sibling() : parent.first_child();
    for (; n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element && std::string_view(n.name()) == name)
            return n;
    }
    return {};
}

std::string ElementText(pugi::xml_node element, std::string& lost)
{
    std::string text;
    for (pugi::xml_node n = element.first_child(); n; n = n.next_sibling()) {
        switch (n.type()) {
        case pugi::node_pcdata: AppendDecoded(text, n.value(), lost); break;
        // CDATA is taken as it stands, while character data goes through AppendDecoded, since the
        // parser leaves references undecoded.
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
    // Characters are checked only when nothing else was noted, so `lost` holds a single reason.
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
