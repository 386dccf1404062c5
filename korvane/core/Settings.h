#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The program's few settings: where the results mail goes and how it logs in,
// and the About page's two link targets. Each key has a built-in value; a line
// "key = value" in the settings file replaces it, and an environment variable
// replaces both (KORVANE_ and the key in capitals with "." as "_", so
// mail.server is KORVANE_MAIL_SERVER).
//
// The settings file is $KORVANE_CONFIG when that is set, else
// $XDG_CONFIG_HOME/korvane/korvane.conf (an absolute XDG_CONFIG_HOME only, as
// the XDG base-directory convention says), else ~/.config/korvane/korvane.conf.
// It may be missing. A leading UTF-8 byte-order mark, lines starting with "#"
// and blank lines are skipped; spaces around the key and the value are
// dropped. A value holding a control character (a NUL byte included) is
// refused, and the key keeps its value.
//
// Values are never written to a log or a message: mail.password is a secret.
class Settings {
public:
    // Keys.
    static constexpr const char* kMailServer = "mail.server";  // host name
    static constexpr const char* kMailPort = "mail.port";      // 25
    static constexpr const char* kMailTo = "mail.to";          // "a@b, c@d; e@f"
    static constexpr const char* kMailFrom = "mail.from";
    static constexpr const char* kMailUser = "mail.user";  // account for AUTH LOGIN
    static constexpr const char* kMailPassword = "mail.password";
    static constexpr const char* kMailCaFile = "mail.ca_file";  // extra CA bundle for STARTTLS
    static constexpr const char* kContactMail = "about.mail";   // contact mailbox
    static constexpr const char* kWebSite = "about.web";        // web address

    // A settings file is a few lines; one of a megabyte is no settings file.
    static constexpr std::size_t kMaxFileBytes = 1 << 20;

    using EnvLookup = std::function<const char*(const char* name)>;

    // Built-in values only.
    Settings();

    // The built-in values, then the file's text, then the environment.
    // Lines that are not "key = value", name no known key or hold a control
    // character in the value are skipped and described in Problems() (by
    // line number and key, never by value).
    static Settings FromText(std::string_view fileText, const EnvLookup& env = {});
    // The same from a file; a missing file counts as empty, an unreadable
    // one or one over kMaxFileBytes is named in Problems().
    static Settings FromFile(const std::string& path, const EnvLookup& env = {});
    // The settings file's path for this environment.
    static std::string DefaultPath(const EnvLookup& env);

    // The program's settings, loaded from the default file and the process
    // environment on first use; problems are reported once on stderr.
    static const Settings& Current();
    // Puts other settings in place of the program's (tests).
    static void Replace(Settings settings);

    // The value of a known key; an unknown key gives an empty string.
    const std::string& Get(std::string_view key) const;
    void Set(std::string_view key, std::string value);
    // Whether the file, the environment or Set gave the key a value; false
    // while it holds its built-in one.
    bool IsSet(std::string_view key) const { return m_set.count(key) != 0; }
    // The port as a number; 0 when the value is not a whole number from 1
    // to 65535 (spaces around it allowed).
    int MailPort() const;

    const std::vector<std::string>& Problems() const { return m_problems; }

private:
    void ApplyText(std::string_view text);
    void ApplyEnvironment(const EnvLookup& env);

    std::map<std::string, std::string, std::less<>> m_values;
    std::set<std::string, std::less<>> m_set;  // keys given a value
    std::vector<std::string> m_problems;
};
