#pragma once

#include <string>
#include <string_view>

// Reading the texts of an XML file as the program writes them back: the
// references a text holds, its white space, and how a reason quotes it.

// XML's white space: space, TAB, LF and CR.
bool IsXmlSpace(char c);
// The text without XML white space at either end.
std::string_view TrimXmlSpace(std::string_view s);

// A piece of the file as a reason quotes it: a long one cut short, on a
// character's first byte, and `tail` after the cut.
std::string Quoted(std::string_view text, std::string_view tail = {});

// Marks down the first thing found in a text that a write would not give
// back: `what` goes into `lost` while that is empty.
void NoteLost(std::string& lost, std::string what);

// Appends a text as the parser leaves it, with its references decoded: the
// five entities of XML and numeric character references. Anything else after
// an "&" (an entity of a DOCTYPE, a stray "&") stays as it stands, and `lost`
// says so: a write would give it back as text, not as what it stood for.
void AppendDecoded(std::string& out, std::string_view raw, std::string& lost);
