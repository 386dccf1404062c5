#include "xml/XmlText.h"

#include "Cp1252.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <utility>

bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view TrimXmlSpace(std::string_view s)
{
    while (!s.empty() && IsXmlSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsXmlSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string Quoted(std::string_view text, std::string_view tail)
{
    if (text.size() <= 40)
        return "\"" + std::string(text) + "\"";
    std::size_t cut = 36;
    while (cut > 1 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return "\"" + std::string(text.substr(0, cut)) + "..." + std::string(tail) + "\"";
}

void NoteLost(std::string& lost, std::string what)
{
    if (lost.empty())
        lost = std::move(what);
}

void AppendDecoded(std::string& out, std::string_view raw, std::string& lost)
{
    std::size_t pos = 0;
    while (pos < raw.size()) {
        const std::size_t amp = raw.find('&', pos);
        out.append(raw.substr(pos, amp == std::string_view::npos ? raw.size() - pos : amp - pos));
        if (amp == std::string_view::npos)
            return;
        // The reference runs to its ";"; white space or another "&" first
        // means it is none.
        std::size_t end = amp + 1;
        while (end < raw.size() && raw[end] != ';' && raw[end] != '&' &&
               !std::isspace(static_cast<unsigned char>(raw[end])))
            ++end;
        if (end == raw.size() || raw[end] != ';') {
            NoteLost(lost, "an \"&\" that begins no reference");
            out += '&';
            pos = amp + 1;
            continue;
        }
        const std::string_view name = raw.substr(amp + 1, end - amp - 1);
        const std::string_view whole = raw.substr(amp, end - amp + 1);
        auto quoted = [whole] { return Quoted(whole, ";"); };
        pos = end + 1;
        static constexpr std::pair<std::string_view, char> kEntities[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        const auto entity = std::find_if(std::begin(kEntities), std::end(kEntities),
                                         [&](const auto& e) { return e.first == name; });
        if (entity != std::end(kEntities)) {
            out += entity->second;
            continue;
        }
        // "&#" and decimal digits, or "&#x" and hexadecimal ones.
        const bool hex = name.size() > 2 && name.substr(0, 2) == "#x";
        const std::string_view digits =
            name.size() > 1 && name[0] == '#' ? name.substr(hex ? 2 : 1) : std::string_view();
        const bool numeric =
            !digits.empty() && std::all_of(digits.begin(), digits.end(), [hex](char c) {
                return hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0
                           : c >= '0' && c <= '9';
            });
        if (!numeric) {
            NoteLost(lost, quoted() + ", a reference that the program does not expand");
            out.append(whole);
            continue;
        }
        std::uint32_t c = 0;
        for (const char d : digits) {
            const int v =
                d <= '9' ? d - '0' : (std::tolower(static_cast<unsigned char>(d)) - 'a' + 10);
            c = std::min<std::uint32_t>(c * (hex ? 16 : 10) + static_cast<std::uint32_t>(v),
                                        0x110000);
        }
        // A character UTF-8 can encode goes into the text even where XML
        // cannot hold it (the check of the whole text then names it). NUL is
        // left out, since a text passed on as a C string would end there; a
        // surrogate or a value beyond U+10FFFF, which UTF-8 cannot encode,
        // becomes U+FFFD.
        if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            NoteLost(lost, quoted() + ", a reference to a character that an XML file cannot hold");
        if (c != 0)
            AppendUtf8(out,
                       c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? kReplacementCharacter : c);
    }
}
