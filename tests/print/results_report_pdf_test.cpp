// The results report printed for real into a PDF file and read back with
// pdftotext: texts, their order, the page count and the page breaks.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "../support/SampleRecords.h"
#include "PdfPrint.h"
#include "ReportLines.h"
#include "core/Format.h"
#include "core/Results.h"
#include "print/CResultsPrintJob.h"
#include "print/CResultsPrintUnit.h"

namespace {

// Lines of the text without the run of spaces that -layout puts between the
// pieces of one printed line.
QStringList Lines(const QString& text)
{
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

class ResultsReportPdf : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        CResultsPrintUnit::SetClock([] { return QDateTime(QDate(2025, 3, 4), QTime(9, 5)); });
    }
    void TearDown() override { CResultsPrintUnit::SetClock(nullptr); }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
};

TEST_F(ResultsReportPdf, OnePageReadsBackWithEveryLine)
{
    const QString pdf = Path("report.pdf");
    PdfPrintPlatform platform(pdf);
    const CResults results = sample::Run();
    ASSERT_EQ(PrintResultsReport(nullptr, results), 0);
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(PdfPages(pdf), 1);
    const QString text = PdfText(pdf);
    ASSERT_FALSE(text.isEmpty()) << "pdftotext could not read the file";

    const QStringList lines = Lines(text);
    auto lineOf = [&](const QString& start) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(start))
                return i;
        return -1;
    };
    // The heading block in its order.
    const int version = lineOf(QStringLiteral("Korvane Beta Vesion 0.93"));
    const int notice = lineOf(QStringLiteral("Copyright (C) Ostrel. All rights reserved."));
    const int title = lineOf(QStringLiteral("Benchmark Results"));
    const int score = lineOf(QStringLiteral("Korvane Score: 7101"));
    const int ratio =
        lineOf(QStringLiteral("Korvane to MHz Ratio: ") + QLatin1String(sample::kRatioText));
    const int headings = lineOf(QStringLiteral("Test"));
    ASSERT_GE(version, 0) << text.toStdString();
    EXPECT_LT(version, notice);
    EXPECT_LT(notice, title);
    EXPECT_LT(title, score);
    EXPECT_LT(score, ratio);
    EXPECT_LT(ratio, headings);
    // Title and date on one line, far apart.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^Benchmark Results {10,}Tuesday, March 04, 2025 - 09:05$"))
                    .match(lines[title])
                    .hasMatch())
        << lines[title].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Test {10,}Results$"))
                    .match(lines[headings])
                    .hasMatch());
    EXPECT_NE(text.indexOf(QStringLiteral("ostrel")), -1);

    // Every result line in its order: label, dots, its member's value and unit.
    int previous = headings;
    for (const ExpectedReportLine& e : kExpectedReportLines) {
        SCOPED_TRACE(e.label);
        const QString label = QString::fromLatin1(e.label).trimmed();
        const QString value =
            QString::fromStdString(FormatThousands(results.*e.member) + e.unit).simplified();
        const int at = lineOf(label);
        ASSERT_GT(at, previous);
        previous = at;
        const QString pattern =
            QRegularExpression::escape(label) + QStringLiteral(" ?\\.{5,} *") +
            QRegularExpression::escape(value).replace(QStringLiteral("\\ "), QStringLiteral(" +")) +
            QStringLiteral("$");
        EXPECT_TRUE(QRegularExpression(pattern).match(lines[at]).hasMatch())
            << lines[at].toStdString();
    }
}

TEST_F(ResultsReportPdf, ASmallPageBreaksAndKeepsEveryLine)
{
    const QString pdf = Path("small.pdf");
    PdfPrintPlatform platform(pdf);
    // As wide as A4, a third as high.
    platform.pageSize =
        QPageSize(QSizeF(210, 100), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    const CResults results = sample::Run();
    ASSERT_EQ(PrintResultsReport(nullptr, results), 0);
    const int pages = PdfPages(pdf);
    EXPECT_GE(pages, 2);

    // Page by page (form feeds part them): the headings once, the 34 result
    // lines in their order across the pages, none cut at a page's bottom.
    const QStringList pageTexts = PdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pageTexts.size(), pages);
    int headingRows = 0;
    QStringList labels;
    for (const QString& page : pageTexts)
        for (const QString& line : Lines(page)) {
            headingRows +=
                QRegularExpression(QStringLiteral("^Test +Results$")).match(line).hasMatch();
            if (line.contains(QStringLiteral(" : ...")))
                labels << line.section(QStringLiteral(" : ..."), 0, 0);
        }
    EXPECT_EQ(headingRows, 1);
    EXPECT_EQ(labels.size(), 34) << labels.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(labels.first(), QStringLiteral("Integer Instructions"));
    EXPECT_EQ(labels.last(), QStringLiteral("Multi-threaded Fast Fourier Transforms Instructions"));
}

TEST_F(ResultsReportPdf, AnUnwritableFileFailsAndLeavesNothing)
{
    const QString pdf = Path("missing-folder/report.pdf");
    PdfPrintPlatform platform(pdf);
    const CResults results = sample::Run();
    EXPECT_EQ(PrintResultsReport(nullptr, results), 2);
    EXPECT_FALSE(QFile::exists(pdf));
}

}  // namespace
