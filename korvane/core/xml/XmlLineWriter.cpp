#include "XmlLineWriter.h"

#include <cassert>

namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string Escape(std::string_view text, bool attribute)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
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
