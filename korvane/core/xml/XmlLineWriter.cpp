#include "XmlLineWriter.h"

#include <cassert>

#include "Cp1252.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string Escape(std::string_view text, bool attribute)
{
    const std::string held = XmlHoldableText(text);
    std::string out;
    out.reserve(held.size());
    for (const char c : held) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // A reader turns a CR in the file into a line end: only a reference
        // brings it back as a CR. In an attribute value TAB and LF would be
        // read as spaces as well.
        case '\r': out += "&#13;"; break;
        case '\t':
        case '\n':
            if (attribute)
                out += c == '\t' ? "&#9;" : "&#10;";
            else
                out += c;
            break;
        case '"':
            if (attribute) {
                out += "&quot;";
                break;
            }
            [[fallthrough]];
        default: out += c; break;
        }
    }
    return out;
}

}  // namespace

bool XmlCanHold(char32_t c)
{
    if (c < 0x20)
        return c == '\t' || c == '\n' || c == '\r';
    return (c < 0xD800 || c > 0xDFFF) && c != 0xFFFE && c != 0xFFFF;
}

std::string XmlHoldableText(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const unsigned char c = static_cast<unsigned char>(utf8[pos]);
        if (c < 0x80) {
            ++pos;
            if (XmlCanHold(c))
                out += static_cast<char>(c);
            continue;
        }
        const std::size_t start = pos;
        const char32_t cp = NextCodePoint(utf8, pos);
        if (cp == kReplacementCharacter && pos - start == 1)
            out += "\xEF\xBF\xBD";  // a byte that is not UTF-8
        else if (XmlCanHold(cp))
            out.append(utf8.substr(start, pos - start));
    }
    return out;
}

void XmlLineWriter::Raw(std::string_view line)
{
    FlushPending();
    m_text += line;
    m_text += kLineEnd;
}

void XmlLineWriter::Open(std::string_view name, std::string_view text)
{
    FlushPending();
    m_open.emplace_back(name);
    m_pending = true;
    m_pendingTag.assign(1, '<');
    m_pendingTag += name;
    m_pendingText = Escape(text, false);
}

void XmlLineWriter::Attribute(std::string_view name, std::string_view value)
{
    assert(m_pending && "attributes belong before the element's first child");
    if (!m_pending)
        return;
    m_pendingTag += ' ';
    m_pendingTag += name;
    m_pendingTag += "=\"";
    m_pendingTag += Escape(value, true);
    m_pendingTag += '"';
}

void XmlLineWriter::Close()
{
    assert(!m_open.empty() && "Close without an open element");
    if (m_open.empty())
        return;
    if (m_pending) {
        m_pending = false;
        m_text += m_pendingTag;
        if (m_pendingText.empty()) {
            m_text += "/>";
        } else {
            m_text += '>';
            m_text += m_pendingText;
            m_text += "</";
            m_text += m_open.back();
            m_text += '>';
        }
    } else {
        m_text += "</";
        m_text += m_open.back();
        m_text += '>';
    }
    m_text += kLineEnd;
    m_open.pop_back();
}

void XmlLineWriter::Element(std::string_view name, std::string_view text)
{
    Open(name, text);
    Close();
}

void XmlLineWriter::FlushPending()
{
    if (!m_pending)
        return;
    m_pending = false;
    m_text += m_pendingTag;
    m_text += '>';
    m_text += m_pendingText;
    // A start tag with a text leaves the line open for its first child.
    if (m_pendingText.empty())
        m_text += kLineEnd;
}
