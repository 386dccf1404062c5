#pragma once
// The parsed form of "results.xml" that the reader and the whole-read check
// share: how a text is parsed, how an element is looked for, and an
// element's text.

#include <pugixml.hpp>

#include <string>

// How every text of "results.xml" is parsed, the file's and the one the
// program writes from it: white space in texts kept; comments, processing
// instructions, the declaration, a DOCTYPE and text outside the root element
// kept as nodes, so that the comparison of the two sees them. References are
// decoded with each text (ElementText), not by the parser.
inline constexpr unsigned kParseOptions =
    (pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_pi |
     pugi::parse_doctype | pugi::parse_declaration | pugi::parse_fragment) &
    ~pugi::parse_escapes;

// Parses UTF-8 text in place with those options, after a NUL appended to it;
// the document refers to the text, which must outlive it. A document that is
// not well formed still holds what was parsed before the fault.
pugi::xml_parse_result ParseDatabaseText(pugi::xml_document& doc, std::string& text);

// Finds the next child element of the given name after `after` (or from the
// first child when `after` is empty). A child that stands before `after` is
// not found.
pugi::xml_node FindAfter(pugi::xml_node parent, pugi::xml_node after, const char* name);

// An element's text as the file gives it: all of its text and CDATA, in
// order, with the references decoded. `lost` says what the element holds that
// a write would not give back (a comment, a processing instruction or an
// element inside it, a reference that is not decoded, a character that XML
// cannot hold); it stays empty when there is nothing.
std::string ElementText(pugi::xml_node element, std::string& lost);
