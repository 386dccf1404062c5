#include "Settings.h"

#include "RegularFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>

namespace {

// Built-in values. The addresses are placeholders in the reserved .example
// domain: a site that collects results configures its own.
const std::pair<const char*, const char*> kBuiltIn[] = {
    {Settings::kMailServer, "localhost"},
    {Settings::kMailPort, "25"},
    {Settings::kMailTo, "results@korvane.example"},
    {Settings::kMailFrom, "korvane@korvane.example"},
    {Settings::kMailUser, ""},
    {Settings::kMailPassword, ""},
    {Settings::kMailCaFile, ""},
    {Settings::kContactMail, "contact@korvane.example"},
    {Settings::kWebSite, "https://korvane.example/"},
};

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

std::string EnvName(std::string_view key)
{
    std::string name = "KORVANE_";
    for (char c : key)
        name += c == '.' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

Settings::EnvLookup ProcessEnv()
{
    return [](const char* name) { return std::getenv(name); };
}

std::unique_ptr<Settings>& CurrentSlot()
{
    static std::unique_ptr<Settings> current;
    return current;
}

std::mutex& CurrentMutex()
{
    static std::mutex m;
    return m;
}

}  // namespace

Settings::Settings()
{
    for (const auto& [key, value] : kBuiltIn)
        m_values.emplace(key, value);
}

const std::string& Settings::Get(std::string_view key) const
{
    static const std::string empty;
    const auto it = m_values.find(key);
    return it == m_values.end() ? empty : it->second;
}

void Settings::Set(std::string_view key, std::string value)
{
    const auto it = m_values.find(key);
    if (it != m_values.end()) {
        it->second = std::move(value);
        m_set.insert(it->first);
    }
}

int Settings::MailPort() const
{
    const std::string_view text = Trim(Get(kMailPort));
    // Digits only: no sign, no other base; more than five is out of range.
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string_view::npos)
        return 0;
    int port = 0;
    for (const char c : text)
        port = port * 10 + (c - '0');
    return port <= 65535 ? port : 0;
}

void Settings::ApplyText(std::string_view text)
{
    // Some editors begin a UTF-8 file with a byte-order mark.
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (text.substr(0, bom.size()) == bom)
        text.remove_prefix(bom.size());
    int lineNo = 0;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        ++lineNo;
        line = Trim(line);
        if (line.empty() || line.front() == '#')
            continue;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            m_problems.push_back("line " + std::to_string(lineNo) + ": expected key = value");
            continue;
        }
        const std::string_view key = Trim(line.substr(0, eq));
        const auto it = m_values.find(key);
        if (it == m_values.end()) {
            m_problems.push_back("line " + std::to_string(lineNo) + ": unknown key \"" +
                                 std::string(key) + "\"");
            continue;
        }
        const std::string_view value = Trim(line.substr(eq + 1));
        // A NUL or another control character would end up in an address, a
        // command to the server or the About page's link.
        const auto control = [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == '\x7F';
        };
        if (std::any_of(value.begin(), value.end(), control)) {
            m_problems.push_back("line " + std::to_string(lineNo) + ": the value of \"" +
                                 std::string(key) + "\" holds a control character");
            continue;
        }
        it->second = std::string(value);
        m_set.insert(it->first);
    }
}

void Settings::ApplyEnvironment(const EnvLookup& env)
{
    if (!env)
        return;
    for (auto& [key, value] : m_values)
        if (const char* v = env(EnvName(key).c_str())) {
            value = v;
            m_set.insert(key);
        }
}

Settings Settings::FromText(std::string_view fileText, const EnvLookup& env)
{
    Settings s;
    s.ApplyText(fileText);
    s.ApplyEnvironment(env);
    return s;
}

Settings Settings::FromFile(const std::string& path, const EnvLookup& env)
{
    Settings s;
    const RegularFileRead file = ReadRegularFile(path, kMaxFileBytes);
    switch (file.status) {
    case RegularFileRead::Status::Missing: break;
    case RegularFileRead::Status::OpenFailed:
        s.m_problems.push_back(path + ": " + std::strerror(file.err));
        break;
    case RegularFileRead::Status::NotRegular:
        s.m_problems.push_back(path + ": not a regular file");
        break;
    case RegularFileRead::Status::TooLarge:
        s.m_problems.push_back(path + ": too large for a settings file (over " +
                               std::to_string(kMaxFileBytes) + " bytes)");
        break;
    case RegularFileRead::Status::ReadFailed:
        s.m_problems.push_back(path + ": could not be read");
        break;
    case RegularFileRead::Status::Ok:
        s.ApplyText(file.bytes);
        for (std::string& p : s.m_problems)
            p = path + ": " + p;
        if (!s.Get(kMailPassword).empty() && (file.st.st_mode & 077) != 0)
            s.m_problems.push_back(path +
                                   ": holds mail.password but other users may read it (chmod 600)");
        break;
    }
    s.ApplyEnvironment(env);
    return s;
}

std::string Settings::DefaultPath(const EnvLookup& env)
{
    const auto get = [&](const char* name) -> std::string {
        const char* v = env ? env(name) : nullptr;
        return v ? v : "";
    };
    if (std::string p = get("KORVANE_CONFIG"); !p.empty())
        return p;
    // A relative XDG_CONFIG_HOME is ignored, as the convention says.
    if (std::string xdg = get("XDG_CONFIG_HOME"); !xdg.empty() && xdg.front() == '/')
        return xdg + "/korvane/korvane.conf";
    if (std::string home = get("HOME"); !home.empty())
        return home + "/.config/korvane/korvane.conf";
    return {};
}

const Settings& Settings::Current()
{
    std::lock_guard lock(CurrentMutex());
    auto& slot = CurrentSlot();
    if (!slot) {
        const EnvLookup env = ProcessEnv();
        const std::string path = DefaultPath(env);
        slot = std::make_unique<Settings>(path.empty() ? FromText({}, env) : FromFile(path, env));
        for (const std::string& p : slot->Problems())
            std::cerr << "korvane: settings: " << p << '\n';
    }
    return *slot;
}

void Settings::Replace(Settings settings)
{
    std::lock_guard lock(CurrentMutex());
    auto& slot = CurrentSlot();
    // In place, so that references taken from Current() stay valid.
    if (slot)
        *slot = std::move(settings);
    else
        slot = std::make_unique<Settings>(std::move(settings));
}
