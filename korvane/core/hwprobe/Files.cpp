#include "Files.h"

#include <cstdio>
#include <memory>

namespace hwprobe {

std::string UnderRoot(const std::string& root, std::string_view path)
{
    std::string full = root;
    while (!full.empty() && full.back() == '/')
        full.pop_back();
    if (path.empty() || path.front() != '/')
        full += '/';
    full += path;
    return full;
}

std::optional<std::string> ReadTextFile(const std::string& path, std::size_t maxBytes)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f)
        return std::nullopt;
    std::string text;
    char buf[4096];
    while (text.size() < maxBytes) {
        const std::size_t want = std::min(sizeof buf, maxBytes - text.size());
        const std::size_t got = std::fread(buf, 1, want, f.get());
        text.append(buf, got);
        if (got < want)
            break;
    }
    if (std::ferror(f.get()))
        return std::nullopt;
    return text;
}

std::string_view Trim(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::string ReadFirstLine(const std::string& path)
{
    const std::optional<std::string> text = ReadTextFile(path, 4096);
    if (!text)
        return {};
    std::string_view line = *text;
    line = line.substr(0, line.find('\n'));
    return CleanText(Trim(line));
}

namespace {

// Length of the UTF-8 sequence at s[i], or 0 when it is not a valid one
// (overlong forms, surrogates and values above U+10FFFF included).
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    std::size_t n;
    unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (c < 0x80)
        return 1;
    else if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0)
            lo = 0xA0;
        if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0)
            lo = 0x90;
        if (c == 0xF4)
            hi = 0x8F;
    } else
        return 0;
    if (i + n > s.size())
        return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi)
        return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    return n;
}

}  // namespace

std::string CleanText(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x20 || c == 0x7F) {
            out += '?';
            ++i;
            continue;
        }
        const std::size_t n = Utf8SequenceLength(bytes, i);
        if (n == 0) {
            out += '?';
            ++i;
        } else {
            out.append(bytes, i, n);
            i += n;
        }
    }
    return out;
}

}  // namespace hwprobe
