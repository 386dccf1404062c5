#pragma once
// Whether a file was read whole: its document against the one the program
// writes from what it read.

#include <pugixml.hpp>

#include <string>

// The first place where the file's document differs from the written one,
// for the user ("system 2 lacks Chipset"); empty when there is none. Both are
// parsed as ParseDatabaseText parses them.
//
// The file is read whole when the two hold the same elements in the same
// order, with the same attributes and texts: white space between elements
// does not count, and a text of a leaf element (a description, a value,
// Number) is compared as a whole, white space included, as ElementText gives
// it. The declaration at the document's start is left to the encoding check.
// The one difference allowed: a Number above the systems in the file counts
// slots that no System fills, and the write holds them, as read, after the
// file's own systems.
std::string FirstDifferenceFromWritten(pugi::xml_node file, pugi::xml_node written);
