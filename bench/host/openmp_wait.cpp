#include "openmp_wait.h"

#include <cstring>

extern char** environ;

namespace korvane_host {

namespace {

char g_noSpinning[] = "0";

// Zero-initialised, so no constructor runs after the entry has set it.
bool g_librariesInitialising = false;

// Priority 101, the first a program may use: before the program's own initialisers.
__attribute__((constructor(101))) void endLibraryInitialisation()
{
    g_librariesInitialising = false;
}

}  // namespace

void beginLibraryInitialisation()
{
    g_librariesInitialising = true;
}

}  // namespace korvane_host

// The program's getenv takes the place of the C library's for every library (the
// link exports it), so that the OpenMP run time's initialiser finds it; the C
// library's own calls keep its own. Like the C library's, it returns the value of
// the first entry of environ that begins with name and '='.
extern "C" __attribute__((visibility("default"))) char* getenv(const char* name) noexcept
{
    if (korvane_host::g_librariesInitialising) {
        if (std::strcmp(name, "GOMP_SPINCOUNT") == 0)
            return korvane_host::g_noSpinning;
    }
    if (environ == nullptr || name[0] == '\0')
        return nullptr;
    const size_t length = std::strlen(name);
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=')
            return *entry + length + 1;
    return nullptr;
}
