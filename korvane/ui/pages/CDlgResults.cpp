#include "ui/pages/CDlgResults.h"

#include <QFile>
#include <QPushButton>

#include "core/Format.h"
#include "core/Globals.h"
#include "core/SaveResultsXml.h"
#include "print/CResultsPrintJob.h"
#include "ui/FileDialog.h"
#include "ui/MessageBox.h"
#include "res/ResourceIds.h"
#include "ui/widgets/CLabel.h"
#include "ui/widgets/CListCtrlEx.h"

namespace {

DlgTemplate MakeTemplate()
{
    DlgTemplate t = CPropertyPage::PageTemplate(IDD_DLGRESULTS);
    auto& c = t.controls;
    c.push_back({IDC_STATIC, Ctl::GroupBox, QString(), 5, 17, 228, 175});
    c.push_back({IDC_STATIC, Ctl::Static, QStringLiteral("Korvane Score:"), 12, 29, 55, 8});
    c.push_back({CDlgResults::IDC_SCORE_LABEL, Ctl::Label, QStringLiteral("N/A"), 68, 26, 57, 14,
                 SS_CENTER | SS_CENTERIMAGE | SS_SUNKEN});
    c.push_back({CDlgResults::IDC_PRINT, Ctl::Button, QStringLiteral("&Print"), 131, 26, 45, 14});
    c.push_back({CDlgResults::IDC_SAVE, Ctl::Button, QStringLiteral("&Save"), 181, 26, 45, 14});
    c.push_back({CDlgResults::IDC_RESULTS_LIST, Ctl::List, QString(), 11, 46, 216, 140, WS_BORDER});
    return t;
}

// One row of the list: a label, the member it shows and that member's unit.
// A row without a member is a separator.
struct ResultRow {
    const char* label;
    int CResults::*value;
    const char* unit;
};

constexpr const char* kInstructions = " M Instructions/s";
constexpr const char* kMBs = " MB/s";
constexpr const char* kKItems = " K Items/s";
constexpr const char* kKBs = " KB/s";
constexpr ResultRow kSeparator = {nullptr, nullptr, nullptr};

// Rows 1 to 44; row 0 is the score-to-MHz ratio.
const ResultRow kRows[] = {
    kSeparator,
    {"Integer Instructions", &CResults::m_nInt, kInstructions},
    {"Floating-point Instructions", &CResults::m_nFloat, kInstructions},
    {"MMX Instructions", &CResults::m_nMMX, kInstructions},
    {"SSE Instructions", &CResults::m_nSSE, kInstructions},
    {"SSE2 Instructions", &CResults::m_nSSE2, kInstructions},
    {"3DNow! Instructions", &CResults::m_n3DNow, kInstructions},
    kSeparator,
    {"Memory fillrate memcpy method", &CResults::m_nMemCpy, kMBs},
    {"Memory fillrate C++ method", &CResults::m_nMemC, kMBs},
    {"Memory rep movsd", &CResults::m_nMemRepMovsd, kMBs},
    {"Memory FPU 64-bit", &CResults::m_nMemFPU, kMBs},
    {"Memory Assembly 32-bit", &CResults::m_nMemAsm4B, kMBs},
    {"Memory fillrate Assembly 64-bit", &CResults::m_nMemAsm8B, kMBs},
    {"Memory fillrate MMX 32-bit", &CResults::m_nMemMMX8B, kMBs},
    {"Memory fillrate MMX 128-bit", &CResults::m_nMemMMX16B, kMBs},
    {"Memory fillrate SSE 128-bit", &CResults::m_nMemSSE, kMBs},
    {"Memory fillrate SSE movntq 64-bit", &CResults::m_nMemSSEmovntq8B, kMBs},
    {"Memory fillrate SSE movntq 128-bit", &CResults::m_nMemSSEmovntq16B, kMBs},
    {"Memory fillrate SSE prefetch movntq 128-bit", &CResults::m_nMemSSEmovntqPre16B, kMBs},
    {"Memory fillrate SSE movntps 128-bit", &CResults::m_nMemSSEmovntps16B, kMBs},
    {"Memory fillrate SSE prefetch movntps 256-bit", &CResults::m_nMemSSEmovntpsPre32B, kMBs},
    {"Memory fillrate SSE2 movapd 128-bit", &CResults::m_nMemSSE2movapd, kMBs},
    kSeparator,
    {"Insertion Sort", &CResults::m_nSortInsertion, kKItems},
    {"Shell Sort", &CResults::m_nSortShell, kKItems},
    {"Merge Sort", &CResults::m_nSortMerge, kKItems},
    {"Heap Sort", &CResults::m_nSortHeap, kKItems},
    {"Quick Sort", &CResults::m_nSortQuick, kKItems},
    {"Large Objects Sort(Quick Sort method)", &CResults::m_nSortLargeObject, kKItems},
    kSeparator,
    {"Fast Fourier Transform (Standard)", &CResults::m_nFFT, kKBs},
    {"Fast Fourier Transform (Optimized)", &CResults::m_nFFTOpt, kKBs},
    kSeparator,
    {"Ogg Vorbis Audio Encoding", &CResults::m_nVorbisEncode, kKBs},
    {"Ogg Vorbis Audio Decoding", &CResults::m_nVorbisDecode, kKBs},
    kSeparator,
    {"PPMD Compression Algorithm(Optimized)", &CResults::m_nPPMD, kKBs},
    kSeparator,
    {"Multi-threaded Integer Instructions", &CResults::m_nMTInt, kInstructions},
    {"Multi-threaded Floating-point Instructions", &CResults::m_nMTFloat, kInstructions},
    {"Multi-threaded Sort Benchmarks", &CResults::m_nMTSort, kKItems},
    {"Multi-threaded Fast Fourier Transforms Benchmarks", &CResults::m_nMTFFT, kKBs},
    kSeparator,
};
static_assert(std::size(kRows) + 1 == CDlgResults::kRowCount);

QString ScoreText(int score)
{
    return QString::fromStdString(FormatInt(score));
}

}  // namespace

const DlgTemplate& CDlgResults::Template()
{
    static const DlgTemplate t = MakeTemplate();
    return t;
}

CDlgResults::CDlgResults(const CResults& results, const COptions& options, QWidget* parent)
    : CPropertyPage(parent)
    , m_results(results)
    , m_options(options)
{}

CDlgResults::CDlgResults(QWidget* parent)
    : CDlgResults(g_Results, g_Options, parent)
{}

bool CDlgResults::OnInitDialog()
{
    SetupCaptionBar(QStringLiteral("Results"));

    m_listResults = GetDlgItem<CListCtrlEx>(this, IDC_RESULTS_LIST);
    m_lblScore = GetDlgItem<CLabel>(this, IDC_SCORE_LABEL);

    if (m_listResults) {
        m_listResults->SetTextColor(0xFF0000);
        m_listResults->SetBkColor(0xFFFAFA);
        m_listResults->InsertColumn(0, QStringLiteral("Test"), LVCFMT_LEFT);
        m_listResults->InsertColumn(1, QStringLiteral("Score"), LVCFMT_LEFT);
        m_listResults->SetColumnWidth(0, 202);
        m_listResults->SetColumnWidth(1, 120);
        // Today's rates with their units are wider than 120 pixels: no value
        // is cut, and the labels take what is left of the list.
        m_listResults->SetValueColumn(1);
        m_listResults->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    }
    if (m_lblScore)
        StyleValueLabel(m_lblScore, ScoreText(m_results.m_nScore));

    if (auto* save = GetDlgItem<QPushButton>(this, IDC_SAVE))
        connect(save, &QPushButton::clicked, this, &CDlgResults::OnSave);
    if (auto* print = GetDlgItem<QPushButton>(this, IDC_PRINT))
        connect(print, &QPushButton::clicked, this, &CDlgResults::OnPrint);
    return true;
}

void CDlgResults::showEvent(QShowEvent* event)
{
    CPropertyPage::showEvent(event);
    RefreshResults();
}

void CDlgResults::hideEvent(QHideEvent* event)
{
    CPropertyPage::hideEvent(event);
    RefreshResults();
}

void CDlgResults::RefreshResults()
{
    if (!m_listResults)
        return;
    m_listResults->DeleteAllItems();
    if (m_lblScore)
        m_lblScore->SetLabelText(ScoreText(m_results.m_nScore));

    int row = 0;
    m_listResults->AddRow(row++, 2, "Pellix to MHz ratio",
                          QString::fromStdString(FormatDouble(m_results.m_dRatio)));
    for (const ResultRow& r : kRows) {
        if (!r.value) {
            m_listResults->AddRow(row++, 1, "--------------------");
            continue;
        }
        const QString value =
            QString::fromStdString(FormatThousands(m_results.*r.value)) + QString::fromUtf8(r.unit);
        m_listResults->AddRow(row++, 2, r.label, value);
    }
}

void CDlgResults::OnSave()
{
    const SaveFileRequest request{QStringLiteral("Select File"), QStringLiteral("XML File (*.XML)"),
                                  QStringLiteral("HCT")};
    const std::optional<QString> path = GetSaveFileName(window(), request);
    if (!path)
        return;
    const FileWriteResult saved = SaveResultsXml(QFile::encodeName(*path).toStdString(), m_options,
                                                 m_results, LocalTimeNow());
    if (!saved.ok) {
        AfxMessageBox(QStringLiteral("The results could not be saved.\n%1")
                          .arg(QString::fromStdString(saved.error)),
                      MB_ICONERROR, window());
    } else if (!saved.note.empty()) {
        AfxMessageBox(QString::fromStdString(saved.note), MB_ICONINFORMATION, window());
    }
}

void CDlgResults::OnPrint()
{
    // A cancelled dialog is the user's choice; a failure is worth a word, and
    // so is what the write of a print file had to say besides, as for "&Save".
    QString reason;
    QString note;
    const int printed = PrintResultsReport(window(), m_results, &reason, &note);
    if (printed == 2) {
        QString text = QStringLiteral("The results report could not be printed.");
        if (!reason.isEmpty())
            text += QLatin1Char('\n') + reason;
        AfxMessageBox(text, MB_ICONERROR, window());
    } else if (printed == 0 && !note.isEmpty()) {
        AfxMessageBox(note, MB_ICONINFORMATION, window());
    }
}
