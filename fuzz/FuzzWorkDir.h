#pragma once
// A directory of a fuzzer's own for the files it writes, made on first use and
// removed at exit with the files it is told of.

#include <stdlib.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <vector>

class FuzzWorkDir {
public:
    // `prefix` names the directory under /tmp; `files` are the names the
    // fuzzer writes in it.
    FuzzWorkDir(const char* prefix, std::initializer_list<const char*> files)
        : m_files(files.begin(), files.end())
    {
        std::string tmpl = std::string("/tmp/") + prefix + "-XXXXXX";
        if (::mkdtemp(tmpl.data()) == nullptr)
            ::abort();
        m_path = tmpl;
    }
    ~FuzzWorkDir()
    {
        for (const std::string& name : m_files)
            ::unlink((m_path + "/" + name).c_str());
        ::rmdir(m_path.c_str());
    }
    FuzzWorkDir(const FuzzWorkDir&) = delete;
    FuzzWorkDir& operator=(const FuzzWorkDir&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    std::vector<std::string> m_files;
};
