#pragma once
// Files of the reference database as the tests write them, and the steps the
// tests share.

#include "core/ReplaceFile.h"
#include "core/refdb/GraphData.h"

#include "../../support/MetricOrder.h"
#include "../../support/NamedRows.h"
#include "../../support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace refdbfiles {

namespace fs = std::filesystem;
using testfiles::ReadBytes;
using testfiles::TempDir;
using testfiles::WriteBytes;

inline std::string Lines(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l + "\r\n";
    return s;
}

// One System element as the file holds it: the 11 texts (empty ones as
// empty elements) and the 38 values under their element names, in the
// order the tests expect of the metrics.
inline std::vector<std::string> SystemLines(int id, const std::vector<std::string>& texts,
                                            const std::vector<int>& values)
{
    static const char* const names[] = {"ShortDes",   "LongDes", "CPU", "Motherboard",
                                        "Chipset",    "L1",      "L2",  "MemorySize",
                                        "MemoryType", "OS",      "Misc"};
    std::vector<std::string> out{"<System ID=\"" + std::to_string(id) + "\">"};
    for (int t = 0; t < 11; ++t) {
        const std::string& text = texts[static_cast<std::size_t>(t)];
        out.push_back(text.empty()
                          ? "<" + std::string(names[t]) + "/>"
                          : "<" + std::string(names[t]) + ">" + text + "</" + names[t] + ">");
    }
    out.push_back("<Results>");
    for (int k = 0; k < 38; ++k) {
        const std::string element = expected::kMetricOrder[k].element;
        out.push_back("<" + element + ">" + std::to_string(values[static_cast<std::size_t>(k)]) +
                      "</" + element + ">");
    }
    out.push_back("</Results>");
    out.push_back("</System>");
    return out;
}

inline const std::vector<int> kBuiltIn = {1956, 172,  586,  370, 3471, 4444, 0,   0,    226, 181,
                                          226,  188,  180,  180, 186,  188,  187, 336,  345, 359,
                                          344,  361,  0,    17,  557,  926,  659, 2570, 675, 2425,
                                          4677, 1061, 9547, 363, 300,  372,  755, 4650};

// The built-in reference system in the file's code page 1252.
inline const std::vector<std::string> kBuiltInTexts = {
    "Pentium III-M - 1.13 GHz  512MB SDRAM",
    "",
    "Intel\xAE Pentium\xAE III-M 1.13GHz (Tualatin core)",
    "",
    "Intel\xAE i830MP Chipset",
    "32KB",
    "512KB",
    "512MB",
    "Kingston SDRAM PC133",
    "Microsoft\xAE Windows\x99 XP Professional 32-Bit",
    ""};

inline std::string Header(int number)
{
    return Lines({"<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>",
                  "<Korvane_Result>1<Number>" + std::to_string(number) + "</Number>"});
}

inline std::string File(int number, const std::vector<std::vector<std::string>>& systems)
{
    std::string s = Header(number);
    if (systems.empty())
        return s + Lines({"<Data/>", "</Korvane_Result>"});
    s += Lines({"<Data>"});
    for (const auto& sys : systems)
        s += Lines(sys);
    return s + Lines({"</Data>", "</Korvane_Result>"});
}

inline std::unique_ptr<CGraphData> Loaded(const std::string& bytes)
{
    auto db = std::make_unique<CGraphData>();
    db->LoadDatabaseFromBytes(bytes);
    return db;
}

// Every byte of a written file is one that XML 1.0 can hold: no control
// character but TAB, LF and CR.
inline void ExpectOnlyBytesXmlHolds(const std::string& written)
{
    for (const char c : written)
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r')
            << "a byte XML cannot hold: " << static_cast<int>(c);
}

// Adds one system as the Add-system dialog does, when there is room, and
// saves.
inline FileWriteResult AddAndSave(CGraphData& db, const fs::path& file, const std::string& name)
{
    if (db.CanAddSystem()) {
        const int slot = db.m_nNumber;
        db.m_strShortDes[slot] = name;
        db.m_nValue[0][slot] = 777;
    }
    return db.SaveDatabase(file.string());
}

// Three systems of the user's in a file as the program writes it.
inline std::string UsersFile()
{
    return File(4,
                {SystemLines(1, std::vector<std::string>(11, "first"), std::vector<int>(38, 1)),
                 SystemLines(2, std::vector<std::string>(11, "second"), std::vector<int>(38, 2)),
                 SystemLines(3, std::vector<std::string>(11, "third"), std::vector<int>(38, 3))});
}

inline std::string Utf16Le(const std::string& ascii)
{
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// The tables' rows are named (each test file also says `using
// testrows::PrintTo;` beside its rows, so that they print as their names).
using testrows::kRowName;

}  // namespace refdbfiles
