#include "refdb/DatabaseDecoding.h"

#include "Cp1252.h"
#include "xml/XmlText.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {

std::string Lowered(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf8Names[] = {"utf-8", "utf8"};
constexpr std::string_view kCp1252Names[] = {"iso-8859-1", "iso_8859-1",   "iso8859-1", "latin1",
                                             "latin-1",    "windows-1252", "cp1252"};

bool IsUtf8Name(std::string_view lowered)
{
    return std::find(std::begin(kUtf8Names), std::end(kUtf8Names), lowered) != std::end(kUtf8Names);
}

// The offset of the first byte that is not part of valid UTF-8; npos when
// every byte is.
std::size_t FirstNonUtf8(std::string_view bytes)
{
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t at = pos;
        if (NextCodePoint(bytes, pos) == kReplacementCharacter &&
            bytes.substr(at, 3) != "\xEF\xBF\xBD")
            return at;
    }
    return std::string_view::npos;
}

// Why bytes in another encoding cannot be read as the program's files; empty
// when they may be. The program reads code page 1252 and UTF-8, neither of
// which holds a NUL byte.
std::string ForeignEncoding(std::string_view bytes)
{
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")
        return "it is in UTF-16, which the program does not read";
    if (bytes.find('\0') != std::string_view::npos)
        return "it holds NUL bytes: it is in UTF-16 or another encoding that the program does "
               "not read";
    return {};
}

}  // namespace

FileEncoding EncodingOf(std::string_view bytes)
{
    FileEncoding e;
    e.bom = bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom;
    std::string_view rest = bytes.substr(e.bom ? kUtf8Bom.size() : 0);
    // The declaration's encoding, as far as the bytes before it are ASCII:
    // "<?xml", after white space at most, then encoding="name" (or in single
    // quotes) before its "?>".
    while (!rest.empty() && IsXmlSpace(rest.front()))
        rest.remove_prefix(1);
    bool declaredUtf8 = false;
    if (rest.substr(0, 5) == "<?xml" && rest.size() > 5 && IsXmlSpace(rest[5])) {
        const std::string decl = Lowered(rest.substr(0, rest.find("?>")));
        std::size_t enc = decl.find("encoding");
        while (enc != std::string::npos && !IsXmlSpace(decl[enc - 1]))
            enc = decl.find("encoding", enc + 1);
        const std::size_t quote =
            enc == std::string::npos ? std::string::npos : decl.find_first_of("\"'", enc);
        if (quote != std::string::npos) {
            const std::size_t close = decl.find(decl[quote], quote + 1);
            e.named = true;
            declaredUtf8 = IsUtf8Name(std::string_view(decl).substr(
                quote + 1, close == std::string::npos ? std::string::npos : close - quote - 1));
        }
    }
    if (e.named && !e.bom)
        e.utf8 = declaredUtf8;
    else if (e.bom && (!e.named || declaredUtf8))
        e.utf8 = true;
    else
        e.utf8 = FirstNonUtf8(bytes) == std::string_view::npos;
    return e;
}

std::size_t LineOf(std::string_view text, std::ptrdiff_t offset)
{
    const std::size_t end =
        offset < 0 ? 0 : std::min(text.size(), static_cast<std::size_t>(offset));
    std::size_t line = 1;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n')
            ++line;
    }
    return line;
}

DecodedFile DecodeToUtf8(std::string_view bytes)
{
    DecodedFile d;
    d.problem = ForeignEncoding(bytes);
    d.encoding = EncodingOf(bytes);
    d.text = d.encoding.utf8 ? SanitizeUtf8(bytes)
                             : Cp1252ToUtf8(bytes.substr(d.encoding.bom ? kUtf8Bom.size() : 0));
    if (d.problem.empty() && d.encoding.utf8 && d.text.size() != bytes.size())
        d.problem =
            std::string(d.encoding.named ? "it is declared UTF-8"
                                         : "it begins with a UTF-8 byte-order mark") +
            ", but line " +
            std::to_string(LineOf(bytes, static_cast<std::ptrdiff_t>(FirstNonUtf8(bytes)))) +
            " holds a byte that is not UTF-8, read as U+FFFD";
    return d;
}

std::string EncodingProblem(std::string_view bytes, const XmlDeclaration& declaration,
                            const FileEncoding& encoding)
{
    const char* const readAs = encoding.utf8 ? "UTF-8" : "code page 1252";
    if (declaration.present) {
        const std::string_view version = declaration.version;
        if (version != "1.0")
            return "it is declared XML version " + Quoted(version) +
                   ", and the program writes version 1.0";
        if (declaration.hasEncoding) {
            const std::string_view declared = declaration.encoding;
            const std::string name = Lowered(declared);
            if (encoding.bom && !IsUtf8Name(name))
                return "it begins with a UTF-8 byte-order mark but is declared " +
                       Quoted(declared) + "; the program reads it as " + readAs;
            const bool named = encoding.utf8
                                   ? IsUtf8Name(name)
                                   : std::find(std::begin(kCp1252Names), std::end(kCp1252Names),
                                               name) != std::end(kCp1252Names);
            if (!named)
                return "it is declared " + Quoted(declared) + ", but the program reads it as " +
                       readAs;
            return {};
        }
    }
    if (encoding.utf8)
        return {};
    // Read as code page 1252, a file of XML's default encoding is what it is
    // only while every byte is ASCII. The line named is that of the first
    // byte that is not UTF-8, the reason it is not read as UTF-8.
    std::size_t at = FirstNonUtf8(bytes);
    if (at == std::string_view::npos)
        at = static_cast<std::size_t>(
            std::find_if(bytes.begin(), bytes.end(),
                         [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) -
            bytes.begin());
    if (at >= bytes.size())
        return {};
    return "it declares no encoding, which makes it UTF-8, but the program reads it as code "
           "page 1252 (line " +
           std::to_string(LineOf(bytes, static_cast<std::ptrdiff_t>(at))) +
           " holds a byte above 127)";
}
