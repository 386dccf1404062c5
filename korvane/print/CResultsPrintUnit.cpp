#include "print/CResultsPrintUnit.h"

#include <QLocale>

#include "core/Format.h"
#include "print/GPrintInfo.h"
#include "print/GPrintJob.h"
#include "print/PrintDC.h"

const char* const kResultsReportNotice = "Copyright (C) Ostrel. All rights reserved.";

namespace {

const QString kFace = QStringLiteral("Times New Roman");

std::function<QDateTime()>& Clock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

// The report's own labels and units for the kept results.
struct ResultLine {
    const char* label;
    int CResults::*value;
    const char* unit;
};

constexpr const char* kInstructions = "  M Instructions/s";
constexpr const char* kMBs = "  MB/s";
constexpr const char* kKItems = "  K Items/s";
constexpr const char* kKBs = "  KB/s";

const ResultLine kResultLines[] = {
    {"Integer Instructions : ", &CResults::m_nInt, kInstructions},
    {"Floating-point Instructions : ", &CResults::m_nFloat, kInstructions},
    {"MMX Instructions : ", &CResults::m_nMMX, kInstructions},
    {"SSE Instructions : ", &CResults::m_nSSE, kInstructions},
    {"3DNow! Instructions : ", &CResults::m_n3DNow, kInstructions},
    {"Memory : memcpy : ", &CResults::m_nMemCpy, kMBs},
    {"Memory : C++ method : ", &CResults::m_nMemC, kMBs},
    {"Memory : rep movsd : ", &CResults::m_nMemRepMovsd, kMBs},
    {"Memory : FPU 8 bytes : ", &CResults::m_nMemFPU, kMBs},
    {"Memory : Assembly 4 bytes : ", &CResults::m_nMemAsm4B, kMBs},
    {"Memory : Assembly 8 bytes : ", &CResults::m_nMemAsm8B, kMBs},
    {"Memory : MMX 8 bytes : ", &CResults::m_nMemMMX8B, kMBs},
    {"Memory : MMX 16 bytes : ", &CResults::m_nMemMMX16B, kMBs},
    {"Memory : SSE 16 bytes : ", &CResults::m_nMemSSE, kMBs},
    {"Memory : SSE movntq 8 bytes : ", &CResults::m_nMemSSEmovntq8B, kMBs},
    {"Memory : SSE movntq 16 bytes : ", &CResults::m_nMemSSEmovntq16B, kMBs},
    {"Memory : SSE prefetch movntq 16 bytes : ", &CResults::m_nMemSSEmovntqPre16B, kMBs},
    {"Memory : SSE movntps 16 bytes : ", &CResults::m_nMemSSEmovntps16B, kMBs},
    {"Memory : SSE prefetch movntps 32 bytes : ", &CResults::m_nMemSSEmovntpsPre32B, kMBs},
    {"Sort : Insertion Sort : ", &CResults::m_nSortInsertion, kKItems},
    {"Sort : Shell Sort : ", &CResults::m_nSortShell, kKItems},
    {"Sort : Merge Sort : ", &CResults::m_nSortMerge, kKItems},
    {"Sort : Heap Sort : ", &CResults::m_nSortHeap, kKItems},
    {"Sort : Quick Sort : ", &CResults::m_nSortQuick, kKItems},
    {"Sort : Large Objects Sort : ", &CResults::m_nSortLargeObject, kKItems},
    {"Fast Fourier Transform (Standard) : ", &CResults::m_nFFT, kKBs},
    {"Fast Fourier Transform (Optimized) : ", &CResults::m_nFFTOpt, kKBs},
    {"Ogg Vorbis Audio Encoding : ", &CResults::m_nVorbisEncode, kKBs},
    {"Ogg Vorbis Audio Decoding : ", &CResults::m_nVorbisDecode, kKBs},
    {"PPMD Compression Algorithm : ", &CResults::m_nPPMD, kKBs},
    // The two-thread lines have units with one leading space.
    {"Multi-threaded Integer Instructions : ", &CResults::m_nMTInt, " M Instructions/s"},
    {"Multi-threaded Floating-point Instructions : ", &CResults::m_nMTFloat, " M Instructions/s"},
    {"Multi-threaded Sort Instructions : ", &CResults::m_nMTSort, " K Items/s"},
    {"Multi-threaded Fast Fourier Transforms Instructions : ", &CResults::m_nMTFFT, " KB/s"},
};

QString FromStd(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

void CResultsPrintUnit::SetClock(std::function<QDateTime()> clock)
{
    Clock() = std::move(clock);
}

CResultsPrintUnit::CResultsPrintUnit(GPrintJob* job, const CResults& results)
    : GPrintUnit(job)
    , m_results(results)
{}

CResultsPrintUnit::~CResultsPrintUnit()
{
    m_fontFooter.DeleteObject();
    m_fontHeader.DeleteObject();
    m_fontTitle.DeleteObject();
    m_fontHeading.DeleteObject();
}

void CResultsPrintUnit::MakeFonts()
{
    PrintDC* dc = DC();
    LogFont bold;
    bold.lfHeight = 120;
    bold.lfWeight = FW_BOLD;
    bold.lfCharSet = DEFAULT_CHARSET;
    bold.lfFaceName = kFace;
    m_fontHeading.CreatePointFontIndirect(bold, dc);
    bold.lfHeight = 140;
    m_fontTitle.CreatePointFontIndirect(bold, dc);
    m_fontBody.m_fontPrinter.CreatePointFont(90, kFace, dc);
    m_fontBody.m_fontScreen.CreatePointFont(90, kFace);
    m_fontHeader.CreatePointFont(110, kFace, dc);
    m_fontFooter.CreatePointFont(90, kFace, dc);
}

void CResultsPrintUnit::MeasureFonts()
{
    PrintDC* dc = DC();
    TextMetric tm;
    {
        GSelectGdiObject select(dc, &m_fontHeader);
        dc->GetTextMetrics(&tm);
        m_nHeaderReserve = 2 * tm.tmHeight;
        m_nHeaderLineHeight = tm.tmHeight;
    }
    {
        GSelectGdiObject select(dc, &m_fontFooter);
        dc->GetTextMetrics(&tm);
        m_nFooterReserve = 2 * tm.tmHeight;
        m_nFooterLineHeight = tm.tmHeight;
    }
    {
        GSelectGdiObject select(dc, &m_fontBody.m_fontPrinter);
        dc->GetTextMetrics(&tm);
        m_nBodyLineHeight = static_cast<int>(tm.tmHeight + tm.tmHeight * 0.5);
    }
    m_nHeadingHeight = static_cast<int>(m_nBodyLineHeight + m_nBodyLineHeight * 0.2);
    ComputePrintArea();
}

void CResultsPrintUnit::LayoutColumns()
{
    AddColumn(0, QStringLiteral("Test"), 0.49, 0);
    AddColumn(1, QStringLiteral("Results"), 0.51, 0);
    GPrintUnit::LayoutColumns();
}

bool CResultsPrintUnit::Compose()
{
    GPrintUnit::Compose();
    BeginPage();
    PrintDC* dc = DC();
    const PrintRect& area = Area();

    const QDateTime now = Clock() ? Clock()() : QDateTime::currentDateTime();
    const QString date = QLocale::c().toString(now, QStringLiteral("dddd, MMMM dd, yyyy - HH:mm"));
    const QString titleLine = QStringLiteral("Benchmark Results") + kTextRight + date;
    const QString versionLine = kTextCenter + QStringLiteral("Korvane Beta Vesion 0.93");

    // The maker's mark at the right edge, reaching up into the header reserve.
    {
        PrintFont mark;
        mark.CreateFont(160, 0, 0, 0, FW_BOLD, false, false, false, 0, 0, 0, 0, 0x20,
                        QStringLiteral("Symbol"));
        GSelectGdiObject select(dc, &mark);
        const QString text = QStringLiteral("ostrel");
        const QSize extent = dc->GetTextExtent(text);
        dc->DrawText(text,
                     {area.right - extent.width(), area.top - 20, area.right,
                      area.top - 20 + extent.height() + 40},
                     DT_SINGLELINE);
    }
    {
        GSelectGdiObject select(dc, &m_fontTitle);
        PrintBodyLine(QStringLiteral(" "));
        PrintBodyLine(versionLine);
    }
    {
        GSelectGdiObject select(dc, &m_fontHeader);
        // The rule starts from the drawing position, which nothing has moved.
        const QPoint origin = dc->GetCurrentPosition();
        const int y = origin.y() + static_cast<int>(m_nHeaderReserve * 2.8);
        dc->MoveTo(QPoint(origin.x(), y));
        dc->LineTo(QPoint(origin.x() + area.right, y));
        PrintBodyLine(QString::fromLatin1(kResultsReportNotice));
        PrintBodyLine(QStringLiteral(" "));
        PrintBodyLine(titleLine);
        PrintBodyLine(QStringLiteral("Korvane Score:") + kTextLeader + QStringLiteral(" ") +
                      FromStd(FormatInt(m_results.m_nScore)));
        PrintBodyLine(QStringLiteral("Korvane to MHz Ratio:") + kTextLeader + QStringLiteral(" ") +
                      FromStd(FormatDouble(m_results.m_dRatio)));
        PrintBodyLine(QStringLiteral(" "));
    }
    {
        GSelectGdiObject select(dc, &m_fontHeading);
        PrintColumnTitles(0, 0);
    }
    {
        GSelectGdiObject select(dc, &m_fontBody.m_fontPrinter);
        GSelectPrintUnitFont current(this, &m_fontBody);
        for (const ResultLine& line : kResultLines) {
            PrintBodyLine(QString::fromLatin1(line.label) + kTextLeader + kTextCenter +
                          QStringLiteral(" ") + FromStd(FormatThousands(m_results.*line.value)) +
                          QString::fromLatin1(line.unit));
        }
        FinishPage();
    }
    return true;
}
