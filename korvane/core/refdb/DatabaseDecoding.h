#pragma once
// The bytes of "results.xml" as the UTF-8 text the reader parses, and the
// reasons a file is not read as what it is.

#include <cstddef>
#include <string>
#include <string_view>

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

FileEncoding EncodingOf(std::string_view bytes);

// The file's bytes decoded: texts are held in UTF-8, so the bytes are
// converted before parsing, and character references and literal characters
// end up alike.
struct DecodedFile {
    FileEncoding encoding;
    std::string text;  // UTF-8
    // Why the bytes are not all read as what they are (an encoding the
    // program does not read, a byte that is not UTF-8 in a file read as
    // UTF-8); empty when they are.
    std::string problem;
};

// In a file of UTF-8 a byte that is not UTF-8 is read as U+FFFD, which a
// write would keep instead of the byte.
DecodedFile DecodeToUtf8(std::string_view bytes);

// The XML declaration as the parser found it.
struct XmlDeclaration {
    bool present = false;
    std::string_view version;  // empty when it has none
    bool hasEncoding = false;
    std::string_view encoding;
};

// Why the file is not in the encoding the program reads it in (EncodingOf);
// empty when it is.
std::string EncodingProblem(std::string_view bytes, const XmlDeclaration& declaration,
                            const FileEncoding& encoding);

// The line (from 1) on which a byte offset of the text stands.
std::size_t LineOf(std::string_view text, std::ptrdiff_t offset);
