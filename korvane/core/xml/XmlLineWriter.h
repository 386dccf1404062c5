#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Builds the text of the program's XML files in their fixed layout: every
// element on a line of its own ending in CR LF, no indentation, an element
// without text and without children as an empty-element tag. Texts and
// attribute values are UTF-8, written as given with "&", "<" and ">" replaced
// by entities and CR by "&#13;" (a reader would turn a CR in the file into a
// line end); in attribute values the double quotation mark, TAB and LF are
// replaced as well, since the value stands in double quotation marks and a
// reader turns white space in it into spaces. Characters that XML 1.0 cannot
// hold (the control characters other than TAB, LF and CR, U+FFFE and U+FFFF)
// are left out, and bytes that are not UTF-8 become U+FFFD, so that what the
// writer writes always parses. Element names are taken as given.
//
//   XmlLineWriter w;
//   w.Open("Korvane");            // <Korvane>
//   w.Element("Date", "Monday");  // <Date>Monday</Date>
//   w.Element("BIOS", "");        // <BIOS/>
//   w.Open("Data");               // <Data/> when closed at once
//   w.Close();
//   w.Close();                    // </Korvane>
//
// An element opened with a text and then given children keeps the text and
// the first child on its start-tag line ("<Root>1<Number>3</Number>").
class XmlLineWriter {
public:
    // A line written as it stands, such as an XML declaration.
    void Raw(std::string_view line);

    // Starts an element; its children follow until the matching Close.
    void Open(std::string_view name, std::string_view text = {});
    // Adds an attribute to the element opened last; only before its first
    // child.
    void Attribute(std::string_view name, std::string_view value);
    // Ends the element opened last.
    void Close();
    // An element with a text and no children.
    void Element(std::string_view name, std::string_view text);

    // Open elements still waiting for their Close.
    std::size_t Depth() const { return m_open.size(); }
    // The document so far; complete when Depth() is 0.
    const std::string& Text() const { return m_text; }

private:
    void FlushPending();

    std::string m_text;
    std::vector<std::string> m_open;  // names of the open elements
    // The start tag of the element opened last, held back until it is known
    // whether the element stays empty.
    bool m_pending = false;
    std::string m_pendingTag;   // "<name" and its attributes
    std::string m_pendingText;  // escaped text
};

// A text as the writer writes it, before the entities: the characters XML
// 1.0 cannot hold left out, bytes that are not UTF-8 as U+FFFD. This is what
// a text reads back as.
std::string XmlHoldableText(std::string_view utf8);

// Whether XML 1.0 can hold the character: TAB, LF, CR and everything from
// U+0020 on, except the surrogates and U+FFFE and U+FFFF.
bool XmlCanHold(char32_t c);
