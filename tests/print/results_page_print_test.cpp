// "&Print" on the Results page: the report of the page's results goes through
// the (replaced) print and file dialogs into a PDF file; a cancel says
// nothing; a failure says so in a message box.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "FakePrint.h"
#include "PdfPrint.h"
#include "../support/PrivateTmpfs.h"
#include "core/Options.h"
#include "core/Results.h"
#include "ui/MessageBox.h"
#include "ui/pages/CDlgResults.h"

namespace {

std::string Bytes(const QString& path)
{
    std::ifstream in(QFile::encodeName(path).constData(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Page {
    Page()
    {
        results.m_nScore = 4321;
        results.m_dRatio = 2.25;
        results.m_nMemCpy = 9876;
        page.Create(CDlgResults::Template());
        SetMessageBoxHandler([this](QWidget*, const QString& text, int type) {
            messages.push_back({text, type});
            return IDOK_ANSWER;
        });
    }
    ~Page() { SetMessageBoxHandler(nullptr); }
    void ClickPrint()
    {
        auto* button = GetDlgItem<QPushButton>(&page, CDlgResults::IDC_PRINT);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        button->click();
    }

    CResults results;
    COptions options;
    CDlgResults page{results, options};
    std::vector<std::pair<QString, int>> messages;
};

// Into a file of a short name and into ones of 250 bytes, whose temporary
// file cannot be named after them in full; a name longer than the file system
// takes is refused, naming the file. A copy of the file's old content that an
// earlier write left beside it is named, as "&Save" names one, and left.
TEST(ResultsPagePrint, PrintWritesTheReportOfThePageResults)
{
    const struct {
        QString name;
        bool tooLong;
        const char* leftOverCopy = nullptr;  // beside the file, which exists then
    } cases[] = {
        {QStringLiteral("results.pdf"), false},
        {QString(246, QLatin1Char('r')) + QStringLiteral(".pdf"), false},
        {QString(256, QLatin1Char('r')), true},
        {QStringLiteral("results.pdf"), false, ".results.pdf.000009.old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.size());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(c.name);
        PdfPrintPlatform platform(pdf);
        QStringList files{c.name};
        QString copy;
        if (c.leftOverCopy) {
            copy = dir.filePath(QString::fromUtf8(c.leftOverCopy));
            std::ofstream(QFile::encodeName(pdf).constData()) << "the report printed last week\n";
            std::ofstream(QFile::encodeName(copy).constData()) << "the report of the week before\n";
            files.prepend(QString::fromUtf8(c.leftOverCopy));
        }
        Page p;
        p.page.resize(p.page.sizeHint().expandedTo(QSize(480, 420)));
        p.ClickPrint();
        EXPECT_EQ(platform.printDialogCalls, 1);
        EXPECT_EQ(platform.fileDialogCalls, 1);
        if (c.tooLong) {
            ASSERT_EQ(p.messages.size(), 1u);
            EXPECT_EQ(p.messages[0].first,
                      QStringLiteral("The results report could not be printed.\nCannot write \"") +
                          pdf + QStringLiteral("\": File name too long"));
            EXPECT_TRUE(QDir(dir.path()).isEmpty());
            continue;
        }
        ASSERT_TRUE(QFile::exists(pdf));
        const QString text = PdfText(pdf);
        EXPECT_NE(text.indexOf(QStringLiteral("Korvane Score: 4321")), -1) << text.toStdString();
        EXPECT_NE(text.indexOf(QStringLiteral("Korvane to MHz Ratio: 2.25")), -1);
        EXPECT_NE(text.indexOf(QRegularExpression(QStringLiteral("memcpy : \\.+ +9,876 +MB/s"))),
                  -1);
        if (c.leftOverCopy) {
            ASSERT_EQ(p.messages.size(), 1u);
            EXPECT_EQ(p.messages[0].second, MB_ICONINFORMATION);
            EXPECT_TRUE(p.messages[0].first.startsWith(QStringLiteral("An earlier write of \"") +
                                                       pdf + QStringLiteral("\"")))
                << p.messages[0].first.toStdString();
            EXPECT_NE(p.messages[0].first.indexOf(QStringLiteral("left the file's content of "
                                                                 "before it in \"") +
                                                  copy +
                                                  QStringLiteral("\", which is left as it is")),
                      -1)
                << p.messages[0].first.toStdString();
            EXPECT_EQ(Bytes(copy), "the report of the week before\n") << "the copy is left";
        } else {
            EXPECT_TRUE(p.messages.empty());
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), files)
            << "no temporary file stays";
    }
}

// A disk that fills up while the report is written: a small file system of
// its own (where one can be mounted), else /dev/full as the target.
TEST(ResultsPagePrint, AFullDiskIsAFailureAndTheOldFileStays)
{
    QTemporaryDir dir;
    const QString disk = dir.filePath(QStringLiteral("disk"));
    QDir().mkpath(disk);
    testfiles::SmallTmpfs tmpfs(QFile::encodeName(disk).toStdString(), "1m");
    const bool mounted = tmpfs.Mounted();
    QString target = QStringLiteral("/dev/full");
    const std::string oldReport = "the report printed last week\n";
    if (mounted) {
        target = disk + QStringLiteral("/results.pdf");
        std::ofstream(QFile::encodeName(target).constData(), std::ios::binary) << oldReport;
        // Fill the disk up to a few kilobytes, less than any report takes.
        ASSERT_TRUE(tmpfs.FillLeaving(12 * 1024));
    } else {
        std::cout << "[ NOTE     ] no tmpfs (" << tmpfs.SkipReason()
                  << "); printing to /dev/full\n";
    }
    const QStringList before = QDir(disk).entryList(QDir::Files | QDir::Hidden);
    {
        PdfPrintPlatform platform(target);
        Page p;
        p.ClickPrint();
        ASSERT_EQ(p.messages.size(), 1u);
        // The reason follows on a line of its own, naming the file.
        const QStringList lines = p.messages[0].first.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 2) << p.messages[0].first.toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("The results report could not be printed."));
        EXPECT_NE(lines[1].indexOf(target), -1) << lines[1].toStdString();
    }
    if (mounted) {
        EXPECT_EQ(Bytes(target), oldReport) << "the old file must survive";
        EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden), before)
            << "no temporary file stays";
    } else {
        struct stat st {};
        ASSERT_EQ(::stat("/dev/full", &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device stays a device";
    }
}

TEST(ResultsPagePrint, CancelSaysNothingAndFailureIsShown)
{
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail);
        FakePrintPlatform platform;
        if (fail)
            platform.device.failStartDoc = true;
        else
            platform.printDialogAnswer = IDCANCEL;
        Page p;
        p.ClickPrint();
        EXPECT_EQ(platform.recording.Count(FakeOp::StartPage), 0);
        if (!fail) {
            EXPECT_TRUE(p.messages.empty());
            continue;
        }
        ASSERT_EQ(p.messages.size(), 1u);
        EXPECT_EQ(p.messages[0].first, QStringLiteral("The results report could not be printed."));
        EXPECT_EQ(p.messages[0].second, MB_ICONERROR);
    }
}

}  // namespace
