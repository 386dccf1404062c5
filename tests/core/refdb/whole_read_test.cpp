#include "core/FileLock.h"
#include "core/Options.h"
#include "core/Results.h"
#include "core/SaveResultsXml.h"
#include "core/refdb/GraphData.h"
#include "core/xml/XmlLineWriter.h"

#include <gtest/gtest.h>

#include "DatabaseFiles.h"
#include "../../support/AsUser.h"
#include "../../support/ChildProcess.h"
#include "../../support/MetricOrder.h"
#include "../../support/SameXmlTree.h"
#include "../../support/SampleRecords.h"
#include "../../support/TestFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace refdbfiles;
using testfiles::ReadBytes;
using testfiles::TempDir;
using testfiles::WriteBytes;

// A file read whole is written back with the same elements, attributes and
// texts, as an XML reader sees them; the check goes around the reader's own.
// The fixtures and the fuzzer's seeds, and files of this test's that are
// read whole.
TEST(WholeRead, AFileReadWholeIsWrittenBackWithItsElementsAttributesAndTexts)
{
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    for (const auto& e : fs::directory_iterator(KORVANE_FIXTURES_DIR "/fuzz/graph_data"))
        files.emplace_back(e.path().filename().string(), ReadBytes(e.path()));
    const std::size_t fixtures = files.size();
    std::string lf = UsersFile();
    for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;)
        lf.replace(at, 2, "\n");
    std::string indented = UsersFile();
    for (const char* element : {"<System", "</System", "<Results", "</Results"}) {
        for (std::size_t at = indented.find(element); at != std::string::npos;
             at = indented.find(element, at + 3))
            indented.insert(at, "  ");
    }
    std::vector<std::string> texts(11, "");
    texts[0] = "a &lt; b &amp; c &gt; d";
    texts[2] = "<![CDATA[ <c> & ]]>&#x4E2D;&#20013;";
    texts[4] = "\x80 \xAE \x99";
    std::string system = Lines(SystemLines(1, texts, std::vector<int>(38, -7)));
    system.replace(system.find("<LongDes/>"), 10, "<LongDes></LongDes>");
    const std::string mixed =
        Header(2) + "<Data>\r\n" + system + "</Data>\r\n</Korvane_Result>\r\n";
    std::string utf8 = mixed;
    utf8.replace(utf8.find("\x80 \xAE \x99"), 5, "\u20AC \u00AE \u2122");
    const std::string declaredUtf8 =
        "<?xml version='1.0' encoding='UTF-8'?>" + utf8.substr(utf8.find("\r\n"));
    const std::string bom = "\xEF\xBB\xBF" + utf8.substr(utf8.find("\r\n") + 2);
    // XML's default encoding: no declaration, or one without an encoding.
    const std::string undeclared = utf8.substr(utf8.find("\r\n") + 2);
    const std::string noEncoding = "<?xml version=\"1.0\"?>" + utf8.substr(utf8.find("\r\n"));
    std::string windows1252 = mixed;
    windows1252.replace(windows1252.find("ISO-8859-1"), 10, "windows-1252");
    const std::vector<std::pair<std::string, std::string>> own = {
        {"the users' file", UsersFile()},
        {"LF line ends", lf},
        {"indented", indented},
        {"Number above the systems", File(6, {SystemLines(1, texts, std::vector<int>(38, 1))})},
        {"no systems", File(1, {})},
        {"texts with references, CDATA and empty elements", mixed},
        {"declared windows-1252", windows1252},
        {"declared UTF-8", declaredUtf8},
        {"UTF-8 with its byte-order mark", bom},
        {"UTF-8 without a declaration", undeclared},
        {"UTF-8 under a declaration without an encoding", noEncoding},
    };
    files.insert(files.end(), own.begin(), own.end());
    int whole = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto& [name, bytes] = files[i];
        SCOPED_TRACE(name);
        const auto db = Loaded(bytes);
        if (i >= fixtures) {
            EXPECT_TRUE(db->ReadWhole()) << db->ReadProblem();
        }
        if (!db->ReadWhole())
            continue;
        ++whole;
        EXPECT_EQ(xmltree::Difference(bytes, db->BuildDatabaseXml()), "");
    }
    EXPECT_GT(whole, static_cast<int>(own.size())) << "a fixture at least is read whole";
}

}  // namespace
