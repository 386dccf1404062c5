#pragma once
// A results.xml as any XML reader sees it, apart from the program's own
// reader: the elements, attributes and texts of the file against those of the
// file the program writes from it. Used to check that a file the program
// counts as read whole loses nothing when it is written again.

#include "core/Cp1252.h"

#include <pugixml.hpp>

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xmltree {

// A node with what a comparison looks at. An element that holds elements
// holds its texts as children, white space at either end left out and texts
// of white space alone left out; any other element has its text, all of it.
struct Tree {
    pugi::xml_node_type type = pugi::node_null;
    std::string name;  // an element's or a processing instruction's
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<Tree> children;
};

inline std::string Trimmed(const std::string& s)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    const auto begin = std::find_if_not(s.begin(), s.end(), space);
    const auto end = std::find_if_not(s.rbegin(), s.rend(), space).base();
    return begin < end ? std::string(begin, end) : std::string();
}

inline Tree TreeOf(pugi::xml_node n)
{
    Tree t;
    t.type = n.type();
    t.name = n.name();
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        t.attributes.emplace_back(a.name(), a.value());
    if (n.type() == pugi::node_comment || n.type() == pugi::node_pi)
        t.text = n.value();
    bool holdsElements = n.type() == pugi::node_document;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        holdsElements = holdsElements || c.type() == pugi::node_element;
    std::string run;
    auto endRun = [&] {
        if (!holdsElements)
            t.text += run;
        else if (const std::string text = Trimmed(run); !text.empty())
            t.children.push_back(Tree{pugi::node_pcdata, {}, {}, text, {}});
        run.clear();
    };
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            run += c.value();
            continue;
        }
        endRun();
        t.children.push_back(TreeOf(c));
    }
    endRun();
    return t;
}

// The offset of the first byte that is not part of valid UTF-8; npos when
// every byte is. glibc's converter decides, not the program's own decoder: it
// stops at the first sequence that is invalid (overlong, a surrogate, above
// U+10FFFF) or cut short at the end.
inline std::size_t FirstNonUtf8(std::string_view bytes)
{
    const iconv_t cd = ::iconv_open("UTF-32LE", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv cannot convert UTF-8 to UTF-32LE");
    std::vector<char> out(4 * bytes.size() + 4);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    const std::size_t converted = ::iconv(cd, &in, &inLeft, &to, &toLeft);
    ::iconv_close(cd);
    if (converted == static_cast<std::size_t>(-1))
        return static_cast<std::size_t>(in - bytes.data());
    return std::string_view::npos;
}

// The file's bytes parsed as XML, by XML's rules for the encoding: UTF-8
// after the UTF-8 byte-order mark and where no encoding is declared; a
// declared encoding other than UTF-8 is read as code page 1252, the
// program's own. References are the parser's to decode. A document that an
// XML reader would refuse (one that does not parse, bytes that are not the
// encoding, a byte-order mark under another encoding's declaration) gives
// `error`, which says why, and no tree to compare.
inline Tree Parse(std::string_view bytes, std::string& error)
{
    const bool bom = bytes.substr(0, 3) == "\xEF\xBB\xBF";
    std::string encoding = "utf-8";
    std::string_view rest = bytes.substr(bom ? 3 : 0);
    rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(" \t\r\n")));
    if (rest.substr(0, 5) == "<?xml") {
        pugi::xml_document prolog;
        const std::size_t end = rest.find("?>");
        const std::string head(rest.substr(0, end == std::string_view::npos ? end : end + 2));
        prolog.load_buffer(head.data(), head.size(), pugi::parse_declaration);
        if (const pugi::xml_attribute declared = prolog.first_child().attribute("encoding")) {
            encoding = declared.value();
            for (char& c : encoding)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    const bool utf8 = encoding == "utf-8" || encoding == "utf8";
    if (bom && !utf8) {
        error = "it begins with a UTF-8 byte-order mark but declares " + encoding;
        return {};
    }
    if (utf8) {
        if (const std::size_t at = FirstNonUtf8(bytes); at != std::string_view::npos) {
            error = "byte " + std::to_string(at) + " is not UTF-8";
            return {};
        }
    }
    std::string text = utf8 ? std::string(bytes) : Cp1252ToUtf8(bytes);
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(),
                        pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments |
                            pugi::parse_pi | pugi::parse_fragment,
                        pugi::encoding_utf8);
    if (!parsed) {
        error = std::string("it does not parse: ") + parsed.description() + " at byte " +
                std::to_string(parsed.offset);
        return {};
    }
    return TreeOf(doc);
}

inline std::string Label(const Tree& t)
{
    switch (t.type) {
    case pugi::node_element: return "<" + t.name + ">";
    case pugi::node_pcdata: return "the text \"" + t.text + "\"";
    case pugi::node_comment: return "a comment";
    case pugi::node_pi: return "a processing instruction";
    default: return "a node of kind " + std::to_string(static_cast<int>(t.type));
    }
}

// The first place where the file holds something other than what the program
// wrote from it; empty when there is none. The one thing allowed: a Data of
// the program's with more systems, after the file's own (the slots of a count
// above the systems in the file).
inline std::string Difference(const Tree& file, const Tree& written, const std::string& path)
{
    if (file.type != written.type || file.name != written.name)
        return path + ": " + Label(file) + " where the program writes " + Label(written);
    if (file.attributes != written.attributes)
        return path + ": other attributes than the program writes";
    if (file.text != written.text)
        return path + ": \"" + file.text + "\" where the program writes \"" + written.text + "\"";
    const std::size_t n = file.children.size();
    const std::size_t m = written.children.size();
    const bool countedSystems =
        file.name == "Data" && m > n &&
        std::all_of(
            written.children.begin() + static_cast<std::ptrdiff_t>(n), written.children.end(),
            [](const Tree& c) { return c.type == pugi::node_element && c.name == "System"; });
    if (n != m && !countedSystems)
        return path + ": " + std::to_string(n) + " children where the program writes " +
               std::to_string(m);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string d =
            Difference(file.children[i], written.children[i],
                       path + "/" + std::to_string(i + 1) + " " + Label(file.children[i]));
        if (!d.empty())
            return d;
    }
    return {};
}

// The same for the bytes of the two files. Either one that an XML reader
// would refuse is a difference of its own, named with the reason.
inline std::string Difference(std::string_view fileBytes, std::string_view writtenBytes)
{
    std::string error;
    const Tree file = Parse(fileBytes, error);
    if (!error.empty())
        return "the file: " + error;
    const Tree written = Parse(writtenBytes, error);
    if (!error.empty())
        return "the file written: " + error;
    return Difference(file, written, "");
}

}  // namespace xmltree
