#include "OSDetection.h"

#include "Files.h"

#include <map>

namespace hwprobe {

namespace {

// An os-release value: shell-style, optionally in single or double quotes;
// inside double quotes a backslash escapes the next character.
std::string Unquote(std::string_view v)
{
    if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'')
        return std::string(v.substr(1, v.size() - 2));
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
        std::string out;
        v = v.substr(1, v.size() - 2);
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (v[i] == '\\' && i + 1 < v.size())
                ++i;
            out += v[i];
        }
        return out;
    }
    return std::string(v);
}

}  // namespace

std::string OsReleaseName(std::string_view text)
{
    std::map<std::string, std::string, std::less<>> values;
    ForEachLine(text, [&](std::string_view rawLine) {
        const std::string_view line = Trim(rawLine);
        if (line.empty() || line.front() == '#')
            return;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || eq == 0)
            return;
        values[std::string(line.substr(0, eq))] = CleanText(Trim(Unquote(line.substr(eq + 1))));
    });
    const auto value = [&](std::string_view key) {
        const auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    };
    if (std::string pretty = value("PRETTY_NAME"); !pretty.empty())
        return pretty;
    std::string name = value("NAME");
    const std::string version = value("VERSION");
    if (!name.empty() && !version.empty())
        name += ' ';
    return name + version;
}

}  // namespace hwprobe

std::string OSDetection()
{
    return OSDetection("/");
}

std::string OSDetection(const std::string& root)
{
    using namespace hwprobe;
    std::string name;
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        if (const auto text = ReadTextFile(UnderRoot(root, path), 64 * 1024)) {
            name = OsReleaseName(*text);
            break;
        }
    }
    std::string kernel = ReadFirstLine(UnderRoot(root, "/proc/sys/kernel/ostype"));
    const std::string release = ReadFirstLine(UnderRoot(root, "/proc/sys/kernel/osrelease"));
    if (!release.empty())
        kernel = (kernel.empty() ? std::string("Linux") : kernel) + ' ' + release;
    if (name.empty())
        return kernel;
    if (kernel.empty())
        return name;
    return name + ", " + kernel;
}
