// The reader of "results.xml": any bytes load without a fault and leave the
// database within its slots; what the database then writes reads back whole
// and the same (a round trip), and for a file read whole the same as read:
// whatever a write would change counts as not read whole, and the file
// written holds the same elements, attributes and texts as the one read, as
// an XML reader sees them. For a small fixed
// share of the inputs, chosen by their bytes so that a finding reproduces,
// the bytes also go through the file layer (open, stat, fsync, rename): they
// load as the bytes themselves do, and a save keeps a file not read whole in
// its copy. Every input taking that path would hold the fuzzer to a few
// dozen inputs a second.
#include "FuzzWorkDir.h"
#include "SameXmlTree.h"
#include "core/refdb/GraphData.h"
#include "core/refdb/TextMembers.h"
#include "core/xml/XmlLineWriter.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

// The slots that the file holds (1 to m_nNumber - 1) are the same. Written
// is b a file that a wrote: a's texts as the writer holds them.
void ExpectSameSystems(const CGraphData& a, const CGraphData& b, const char* what,
                       bool written = false)
{
    bool same = a.m_nNumber == b.m_nNumber;
    for (int slot = 1; same && slot < a.m_nNumber; ++slot) {
        for (const GraphText& text : kGraphTextTable) {
            const std::string& mine = (a.*text.member)[slot];
            same = same && (written ? XmlHoldableText(mine) : mine) == (b.*text.member)[slot];
        }
        for (int k = 0; k < kGraphMetrics; ++k)
            same = same && a.m_nValue[k][slot] == b.m_nValue[k][slot];
    }
    if (!same) {
        std::fprintf(stderr, "%s: the databases differ\n", what);
        std::abort();
    }
}

const std::string& WorkDir()
{
    static const FuzzWorkDir dir("graph-data-fuzz",
                                 {"results.xml", "results.xml.bak", "results.xml.lock"});
    return dir.Path();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CGraphData db;
    db.LoadDatabaseFromBytes(bytes);
    if (db.m_nNumber < 1 || db.m_nNumber > kGraphSlots)
        std::abort();

    // What the database writes, it reads back whole and unchanged; from a
    // file read whole, with every text exactly as read.
    const std::string written = db.BuildDatabaseXml();
    CGraphData back;
    back.LoadDatabaseFromBytes(written);
    if (!back.ReadWhole()) {
        std::fprintf(stderr, "own file not read whole: %s\n", back.ReadProblem().c_str());
        std::abort();
    }
    ExpectSameSystems(db, back, "round trip", !db.ReadWhole());
    // A file read whole is written with the same elements, attributes and
    // texts, as an XML reader sees them. An empty one holds nothing.
    if (db.ReadWhole() && !bytes.empty()) {
        const std::string difference = xmltree::Difference(bytes, written);
        if (!difference.empty()) {
            std::fprintf(stderr, "read whole, but written otherwise: %s\n", difference.c_str());
            std::abort();
        }
    }

    // One input in 256 also goes through the file layer.
    std::uint32_t hash = 2166136261u;
    for (const unsigned char b : bytes)
        hash = (hash ^ b) * 16777619u;
    if (hash % 256 != 0)
        return 0;

    // The same bytes through the file: the reader that opens the file loads
    // what the bytes load, and says the same about their wholeness.
    const std::string path = WorkDir() + "/results.xml";
    ::unlink((path + ".bak").c_str());
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    CGraphData fromFile;
    fromFile.LoadDatabase(path);
    ExpectSameSystems(db, fromFile, "file and bytes");
    if (fromFile.ReadWhole() != db.ReadWhole())
        std::abort();
    // A save never loses the bytes of a file that was not read whole.
    const bool whole = fromFile.ReadWhole();
    if (fromFile.SaveDatabase(path).ok && !whole) {
        std::ifstream in(path + ".bak", std::ios::binary);
        const std::string kept((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        if (kept != bytes)
            std::abort();
    }
    return 0;
}
