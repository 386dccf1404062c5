/*
 * Tests for Settings, which reads key = value text in which file lines replace built-in values and
 * environment variables replace both. They check that bad lines are reported by line number
 * without their values, that the mail port is parsed strictly, and that the default path is chosen
 * from the environment. They also load real files and check the size, control-character,
 * permission and read-error reports. Env gives each test its own fake environment, and the
 * SettingsFile fixture gives each test a fresh temporary directory that is removed afterwards.
 */
#include "core/Settings.h"

#include <gtest/gtest.h>

#include "../support/ChildProcess.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

namespace {

Settings::EnvLookup Env(std::map<std::string, std::string> vars)
{
    // The lambda owns the moved map, so each returned c_str() pointer stays valid while the lookup
    // lives. A name not in the map gives nullptr, as an unset variable would.
    return [vars = std::move(vars)](const char* name) -> const char* {
        const auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
}

TEST(Settings, FileLinesReplaceBuiltInsAndTheEnvironmentReplacesBoth)
{
    // Surrounding spaces and a trailing "\r" are trimmed, and "#" and blank lines are skipped, yet
    // the "#" inside "p=w#1" is kept as part of the value. KORVANE_MAIL_USER beats the file's
    // "first".
    const Settings s = Settings::FromText(
        "# results mail\n"
        "\n"
        "  mail.server =  smtp.site.example  \r\n"
        "mail.to=a@site.example; b@site.example\n"
        "mail.password = p=w#1\n"
        "mail.user = first\n",
        Env({{"KORVANE_MAIL_USER", "second"}, {"KORVANE_ABOUT_WEB", "https://site.example/"}}));
    EXPECT_EQ(s.Get(Settings::kMailServer), "smtp.site.example");
    EXPECT_EQ(s.Get(Settings::kMailTo), "a@site.example; b@site.example");
    EXPECT_EQ(s.Get(Settings::kMailPassword), "p=w#1");  // split at the first "=" only
    EXPECT_EQ(s.Get(Settings::kMailUser), "second");
    EXPECT_EQ(s.Get(Settings::kWebSite), "https://site.example/");
    // Untouched keys keep their built-in values.
    EXPECT_EQ(s.Get(Settings::kMailFrom), Settings().Get(Settings::kMailFrom));
    EXPECT_TRUE(s.Problems().empty());
}

TEST(Settings, BadLinesAreNamedWithoutTheirValues)
{
    const Settings s = Settings::FromText("mail.server localhost\n"
                                          "mail.pasword = hunter2\n"
                                          "mail.port = 2525\n");
    ASSERT_EQ(s.Problems().size(), 2u);
    EXPECT_EQ(s.Problems()[0], "line 1: expected key = value");
    EXPECT_EQ(s.Problems()[1], "line 2: unknown key \"mail.pasword\"");
    EXPECT_EQ(s.Get(Settings::kMailServer), "localhost");
    EXPECT_EQ(s.Get("mail.pasword"), "");
    EXPECT_EQ(s.MailPort(), 2525);
}

TEST(Settings, PortOutsideTheRangeOrNotAWholeNumberIsNone)
{
    // 0: no port; "&Send" then names the setting instead of using port 25.
    const struct {
        const char* text;
        int port;
    } cases[] = {
        {"587", 587}, {" 2525 ", 2525}, {"65535", 65535}, {"1", 1},    {"0", 0},
        {"65536", 0}, {"99999", 0},     {"-1", 0},        {"+25", 0},  {"25x", 0},
        {"abc", 0},   {"", 0},          {"2 5", 0},       {"0x19", 0}, {"99999999999999999999", 0}};
    // Each case starts from a fresh Settings so no earlier Set carries over. Only bare decimal
    // digits, with optional surrounding spaces, from 1 to 65535 give a port; a sign, hex, an inner
    // space, trailing letters or overflow all give 0.
    for (const auto& c : cases) {
        Settings s;
        s.Set(Settings::kMailPort, c.text);
        EXPECT_EQ(s.MailPort(), c.port) << c.text;
    }
}

TEST(Settings, DefaultPathFollowsTheEnvironment)
{
    EXPECT_EQ(Settings::DefaultPath(Env({{"KORVANE_CONFIG", "/tmp/k.conf"}, {"HOME", "/home/u"}})),
              "/tmp/k.conf");
    EXPECT_EQ(Settings::DefaultPath(Env({{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/u"}})),
              "/cfg/korvane/korvane.conf");
    EXPECT_EQ(Settings::DefaultPath(Env({{"HOME", "/home/u"}})),
              "/home/u/.config/korvane/korvane.conf");
    // A relative XDG_CONFIG_HOME is ignored, not taken from the working directory.
    EXPECT_EQ(Settings::DefaultPath(Env({{"XDG_CONFIG_HOME", "cfg"}, {"HOME", "/home/u"}})),
              "/home/u/.config/korvane/korvane.conf");
    // With neither KORVANE_CONFIG, an absolute XDG_CONFIG_HOME nor HOME, there is no path at all
    // rather than a relative one.
    EXPECT_EQ(Settings::DefaultPath(Env({})), "");
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/korvane_settings_XXXXXX";
        // mkdtemp makes a unique directory; path points inside it but no file exists until Write,
        // which MissingFileGivesTheBuiltInsWithoutComplaint relies on.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        path = dir + "/korvane.conf";
    }
    void TearDown() override
    {
        // The file goes first because rmdir only removes an empty directory.
        std::remove(path.c_str());
        ::rmdir(dir.c_str());
    }
    void Write(const std::string& text, mode_t mode)
    {
        // The temporary stream is closed at the end of this statement, so the text is written
        // before chmod applies a mode such as 0000 that would block writing.
        std::ofstream(path) << text;
        ::chmod(path.c_str(), mode);
    }
    std::string dir, path;
};

TEST_F(SettingsFile, MissingFileGivesTheBuiltInsWithoutComplaint)
{
    const Settings s = Settings::FromFile(path);
    EXPECT_TRUE(s.Problems().empty());
    EXPECT_EQ(s.Get(Settings::kMailServer), "localhost");
    EXPECT_EQ(s.Get(Settings::kMailPassword), "");
}

TEST_F(SettingsFile, PasswordInAFileOthersMayReadIsReported)
{
    Write("mail.password = secret-value\n", 0644);
    Settings s = Settings::FromFile(path);
    EXPECT_EQ(s.Get(Settings::kMailPassword), "secret-value");
    ASSERT_EQ(s.Problems().size(), 1u);
    EXPECT_NE(s.Problems()[0].find("other users may read it"), std::string::npos);
    EXPECT_EQ(s.Problems()[0].find("secret-value"), std::string::npos);

    Write("mail.password = secret-value\nbad line\n", 0600);
    s = Settings::FromFile(path);
    ASSERT_EQ(s.Problems().size(), 1u);
    EXPECT_EQ(s.Problems()[0], path + ": line 2: expected key = value");
}

TEST_F(SettingsFile, EdgesOfTheFile)
{
    using namespace std::string_literals;
    const std::string builtInWeb = Settings().Get(Settings::kWebSite);
    const struct {
        const char* what;
        std::string bytes;
        mode_t mode;
        const char* key;
        std::string value;    // the key's value afterwards
        std::string problem;  // after the path and ": "; "" for none
    } cases[] = {
        {"byte-order mark", "\xEF\xBB\xBFmail.server = smtp.site.example\n", 0600,
         Settings::kMailServer, "smtp.site.example", ""},
        {"NUL in a value", "about.web = https://site.example/\0x\n"s, 0600, Settings::kWebSite,
         builtInWeb, "line 1: the value of \"about.web\" holds a control character"},
        {"control character in a value", "\nabout.web = https://site.example/\x1B[2J\n", 0600,
         Settings::kWebSite, builtInWeb,
         "line 2: the value of \"about.web\" holds a control character"},
        {"too large", std::string(Settings::kMaxFileBytes + 1, '#'), 0600, Settings::kMailServer,
         "localhost", "too large for a settings file (over 1048576 bytes)"},
        {"password readable by the group", "mail.password = secret-value\n", 0640,
         Settings::kMailPassword, "secret-value",
         "holds mail.password but other users may read it (chmod 600)"},
        {"indented comment and a line of spaces", "  # mail.server = old\n \t \nmail.to = a@b\n",
         0600, Settings::kMailTo, "a@b", ""},
    };
    for (const auto& c : cases) {
        Write(c.bytes, c.mode);
        const Settings s = Settings::FromFile(path);
        EXPECT_EQ(s.Get(c.key), c.value) << c.what;
        if (c.problem.empty()) {
            // The streamed Problems()[0] is only evaluated when the expectation fails, that is
            // when the list is not empty.
            EXPECT_TRUE(s.Problems().empty()) << c.what << ": " << s.Problems()[0];
        } else {
            ASSERT_EQ(s.Problems().size(), 1u) << c.what;
            EXPECT_EQ(s.Problems()[0], path + ": " + c.problem) << c.what;
        }
    }
}

TEST_F(SettingsFile, UnreadableFileIsReported)
{
    Write("mail.server = elsewhere\n", 0000);
    const auto load = [&] {
        const Settings s = Settings::FromFile(path);
        std::string said;
        for (const std::string& problem : s.Problems())
            said += problem + "; ";
        return said + "mail.server = " + s.Get(Settings::kMailServer);
    };
    // Root reads every file: another user, who may reach the file but not
    // read it, loads it.
    std::string said;
    // Root ignores permission bits, so load runs as user 1234 instead. Mode 0711 on the directory
    // lets that user reach the file, which stays unreadable at 0000.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chmod(dir.c_str(), 0711), 0);
        said = testfiles::AsUser({1234, 1234, {}}, load);
    } else {
        said = load();
    }
    EXPECT_EQ(said, path + ": " + std::strerror(EACCES) + "; mail.server = localhost");
}

TEST_F(SettingsFile, ADirectoryInPlaceOfTheFileIsReported)
{
    const Settings s = Settings::FromFile(dir);
    ASSERT_EQ(s.Problems().size(), 1u);
    // rfind(dir, 0) == 0 checks only that the report starts with the directory's path.
    EXPECT_EQ(s.Problems()[0].rfind(dir, 0), 0u);
}

}  // namespace
