// The settings reader: any bytes load without a fault; no value it takes holds
// a control character or a space at either end; the port is none or one from 1
// to 65535; and the bytes read through the file load as the bytes themselves
// do, with the same problems under the file's name.
#include "FuzzWorkDir.h"
#include "core/Settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace {

const char* const kKeys[] = {
    Settings::kMailServer, Settings::kMailPort,    Settings::kMailTo,
    Settings::kMailFrom,   Settings::kMailUser,    Settings::kMailPassword,
    Settings::kMailCaFile, Settings::kContactMail, Settings::kWebSite,
};

[[noreturn]] void Fail(const char* what, const char* key)
{
    std::fprintf(stderr, "%s: %s\n", what, key);
    std::abort();
}

const std::string& WorkDir()
{
    static const FuzzWorkDir dir("settings-fuzz", {"korvane.conf"});
    return dir.Path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Settings s = Settings::FromText(bytes);
    for (const char* key : kKeys) {
        const std::string& value = s.Get(key);
        for (const char c : value)
            if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F')
                Fail("control character in the value of", key);
        if (!value.empty() && (value.front() == ' ' || value.back() == ' '))
            Fail("space at an end of the value of", key);
    }
    const int port = s.MailPort();
    if (port < 0 || port > 65535)
        std::abort();

    const std::string path = WorkDir() + "/korvane.conf";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ::chmod(path.c_str(), 0600);
    const Settings fromFile = Settings::FromFile(path);
    for (const char* key : kKeys)
        if (fromFile.Get(key) != s.Get(key) || fromFile.IsSet(key) != s.IsSet(key))
            Fail("file and bytes differ in", key);
    if (fromFile.Problems().size() != s.Problems().size())
        Fail("file and bytes differ in", "the number of problems");
    for (std::size_t i = 0; i < s.Problems().size(); ++i)
        if (fromFile.Problems()[i] != path + ": " + s.Problems()[i])
            Fail("file and bytes differ in", "a problem");
    return 0;
}
