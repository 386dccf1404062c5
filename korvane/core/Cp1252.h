#pragma once

#include <string>
#include <string_view>

// Conversions between the UTF-8 texts the program holds in memory and the
// single-byte Windows code page 1252 of its older files.
//
// Every byte has a meaning in one direction: the five bytes that code page
// 1252 leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) read as the control
// characters of the same value, as Windows reads them, so that reading and
// writing again gives back the same bytes.

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the character at utf8[pos] and moves pos past it. An invalid or
// truncated sequence, an overlong form, a surrogate or a value above
// U+10FFFF gives U+FFFD and moves past one byte.
char32_t NextCodePoint(std::string_view utf8, std::size_t& pos);

// Appends the UTF-8 form of a code point up to U+10FFFF.
void AppendUtf8(std::string& out, char32_t c);

// The bytes read as code page 1252, as UTF-8.
std::string Cp1252ToUtf8(std::string_view bytes);

// UTF-8 as code page 1252 for an XML document: a character the code page
// cannot hold is written as a numeric character reference ("&#8364;" style),
// so that nothing is lost; a byte that is not part of valid UTF-8 counts as
// U+FFFD. Only for text where character references are read back as
// characters (element texts and attribute values of an XML document).
std::string Utf8ToCp1252Xml(std::string_view utf8);

// UTF-8 with every invalid byte sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view bytes);

// UTF-8 as code page 1252 for plain text (the results mail): a character the
// code page cannot hold, or a byte that is not part of valid UTF-8, becomes
// `unmapped`.
std::string Utf8ToCp1252(std::string_view utf8, char unmapped = '?');
