// The Results page: its 45 rows with units, the refill on every show and hide,
// the score label, "&Save" through a replaced and through the real file
// chooser, and the list's keyboard focus shown at every scale.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtMath>

#include <functional>

#include <pugixml.hpp>

#include "../support/SampleRecords.h"
#include "Keyboard.h"
#include "core/Format.h"
#include "core/Globals.h"
#include "core/Options.h"
#include "core/Results.h"
#include "ui/AppStyle.h"
#include "ui/CKorvaneDlg.h"
#include "ui/FileDialog.h"
#include "ui/MessageBox.h"
#include "ui/pages/CDlgResults.h"
#include "res/ResourceIds.h"
#include "ui/widgets/CLabel.h"
#include "ui/widgets/CListCtrlEx.h"

namespace {

constexpr const char* kSeparator = "--------------------";

// The page's rows: label, the member shown and its unit. A row without label
// is a separator; row 0, without member, is the ratio.
struct ExpectedRow {
    const char* label;
    int CResults::*member;
    const char* unit;
};

using R = CResults;
constexpr ExpectedRow kSeparatorRow = {nullptr, nullptr, nullptr};

const ExpectedRow kExpectedRows[CDlgResults::kRowCount] = {
    {"Pellix to MHz ratio", nullptr, ""},
    kSeparatorRow,
    {"Integer Instructions", &R::m_nInt, " M Instructions/s"},
    {"Floating-point Instructions", &R::m_nFloat, " M Instructions/s"},
    {"MMX Instructions", &R::m_nMMX, " M Instructions/s"},
    {"SSE Instructions", &R::m_nSSE, " M Instructions/s"},
    {"SSE2 Instructions", &R::m_nSSE2, " M Instructions/s"},
    {"3DNow! Instructions", &R::m_n3DNow, " M Instructions/s"},
    kSeparatorRow,
    {"Memory fillrate memcpy method", &R::m_nMemCpy, " MB/s"},
    {"Memory fillrate C++ method", &R::m_nMemC, " MB/s"},
    {"Memory rep movsd", &R::m_nMemRepMovsd, " MB/s"},
    {"Memory FPU 64-bit", &R::m_nMemFPU, " MB/s"},
    {"Memory Assembly 32-bit", &R::m_nMemAsm4B, " MB/s"},
    {"Memory fillrate Assembly 64-bit", &R::m_nMemAsm8B, " MB/s"},
    {"Memory fillrate MMX 32-bit", &R::m_nMemMMX8B, " MB/s"},
    {"Memory fillrate MMX 128-bit", &R::m_nMemMMX16B, " MB/s"},
    {"Memory fillrate SSE 128-bit", &R::m_nMemSSE, " MB/s"},
    {"Memory fillrate SSE movntq 64-bit", &R::m_nMemSSEmovntq8B, " MB/s"},
    {"Memory fillrate SSE movntq 128-bit", &R::m_nMemSSEmovntq16B, " MB/s"},
    {"Memory fillrate SSE prefetch movntq 128-bit", &R::m_nMemSSEmovntqPre16B, " MB/s"},
    {"Memory fillrate SSE movntps 128-bit", &R::m_nMemSSEmovntps16B, " MB/s"},
    {"Memory fillrate SSE prefetch movntps 256-bit", &R::m_nMemSSEmovntpsPre32B, " MB/s"},
    {"Memory fillrate SSE2 movapd 128-bit", &R::m_nMemSSE2movapd, " MB/s"},
    kSeparatorRow,
    {"Insertion Sort", &R::m_nSortInsertion, " K Items/s"},
    {"Shell Sort", &R::m_nSortShell, " K Items/s"},
    {"Merge Sort", &R::m_nSortMerge, " K Items/s"},
    {"Heap Sort", &R::m_nSortHeap, " K Items/s"},
    {"Quick Sort", &R::m_nSortQuick, " K Items/s"},
    {"Large Objects Sort(Quick Sort method)", &R::m_nSortLargeObject, " K Items/s"},
    kSeparatorRow,
    {"Fast Fourier Transform (Standard)", &R::m_nFFT, " KB/s"},
    {"Fast Fourier Transform (Optimized)", &R::m_nFFTOpt, " KB/s"},
    kSeparatorRow,
    {"Ogg Vorbis Audio Encoding", &R::m_nVorbisEncode, " KB/s"},
    {"Ogg Vorbis Audio Decoding", &R::m_nVorbisDecode, " KB/s"},
    kSeparatorRow,
    {"PPMD Compression Algorithm(Optimized)", &R::m_nPPMD, " KB/s"},
    kSeparatorRow,
    {"Multi-threaded Integer Instructions", &R::m_nMTInt, " M Instructions/s"},
    {"Multi-threaded Floating-point Instructions", &R::m_nMTFloat, " M Instructions/s"},
    {"Multi-threaded Sort Benchmarks", &R::m_nMTSort, " K Items/s"},
    {"Multi-threaded Fast Fourier Transforms Benchmarks", &R::m_nMTFFT, " KB/s"},
    kSeparatorRow,
};

// Every row of the list against the table, with the values of `r`; the
// ratio shows as `ratio`.
void ExpectRows(CListCtrlEx* list, const CResults& r, const char* ratio)
{
    ASSERT_EQ(list->GetItemCount(), CDlgResults::kRowCount);
    for (int row = 0; row < CDlgResults::kRowCount; ++row) {
        const ExpectedRow& e = kExpectedRows[row];
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(list->GetItemText(row, 0), e.label ? e.label : kSeparator);
        const std::string value = !e.label    ? ""
                                  : !e.member ? ratio
                                              : FormatThousands(r.*e.member) + e.unit;
        EXPECT_EQ(list->GetItemText(row, 1), QString::fromStdString(value));
    }
}

struct Page {
    CResults results;
    COptions options;
    CDlgResults page{results, options};
    Page() { page.Create(CDlgResults::Template()); }
    CListCtrlEx* List() { return page.ResultsList(); }
    QPushButton* Button(int id) { return GetDlgItem<QPushButton>(&page, id); }
};

TEST(ResultsPage, BeforeAnyRunEveryValueIsNotAvailableWithItsUnit)
{
    Page p;
    ASSERT_NE(p.List(), nullptr);
    ASSERT_NE(p.page.ScoreLabel(), nullptr);
    EXPECT_EQ(p.List()->GetItemCount(), 0) << "empty until first shown or hidden";
    EXPECT_EQ(p.page.ScoreLabel()->text(), "0");

    p.page.show();
    EXPECT_EQ(p.List()->GetColumnCount(), 2);
    ExpectRows(p.List(), CResults(), "0.00");
    EXPECT_EQ(p.page.ScoreLabel()->text(), "0");
    EXPECT_EQ(p.List()->GetTextColor(), 0xFF0000u);
    EXPECT_EQ(p.List()->GetBkColor(), 0xFFFAFAu);

    ASSERT_NE(p.Button(CDlgResults::IDC_PRINT), nullptr);
    EXPECT_TRUE(p.Button(CDlgResults::IDC_PRINT)->isEnabled());
    ASSERT_NE(p.Button(CDlgResults::IDC_SAVE), nullptr);
    EXPECT_TRUE(p.Button(CDlgResults::IDC_SAVE)->isEnabled());
}

TEST(ResultsPage, MainWindowRefillsOnEveryShowAndHide)
{
    const CResults savedResults = g_Results;
    g_Results = CResults();
    COptions options;
    CKorvaneDlg dlg(options);
    dlg.OnInitDialog();
    dlg.show();
    ASSERT_NE(g_pDlgResults, nullptr);
    CListCtrlEx* list = g_pDlgResults->ResultsList();
    ASSERT_NE(list, nullptr);

    dlg.OnPageButton(ID_PAGE_RESULTS);
    ASSERT_EQ(list->GetItemCount(), CDlgResults::kRowCount);
    EXPECT_EQ(list->GetItemText(9, 1), "N/A MB/s");

    g_Results = sample::Run();
    g_Results.m_nMemC = -3;  // a failed test reads as not available
    EXPECT_EQ(list->GetItemText(9, 1), "N/A MB/s") << "no refill while the page stays up";
    dlg.OnPageButton(ID_PAGE_GRAPH);  // hiding refills as well
    ExpectRows(list, g_Results, sample::kRatioText);
    EXPECT_EQ(list->GetItemText(10, 1), "N/A MB/s");
    EXPECT_EQ(g_pDlgResults->ScoreLabel()->text(), "7101") << "no grouping in the label";

    g_Results.m_nMemCpy = 99;
    dlg.OnPageButton(ID_PAGE_RESULTS);
    EXPECT_EQ(list->GetItemCount(), CDlgResults::kRowCount);
    EXPECT_EQ(list->GetItemText(9, 1), "99 MB/s");
    g_Results = savedResults;
}

// Answers every message box, and keeps what it was asked.
struct MessageBoxes {
    std::vector<std::pair<QString, int>> shown;
    MessageBoxes()
    {
        SetMessageBoxHandler([this](QWidget*, const QString& text, int type) {
            shown.emplace_back(text, type);
            return IDOK_ANSWER;
        });
    }
    ~MessageBoxes() { SetMessageBoxHandler({}); }
};

TEST(ResultsPage, SaveWritesTheExportToTheChosenFileAndReportsFailures)
{
    Page p;
    p.results = sample::Run();
    p.options.m_strCPUName = "Intel\u00AE Pentium\u00AE III & co";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MessageBoxes boxes;

    std::optional<QString> answer;
    std::vector<SaveFileRequest> asked;
    SetSaveFileChooser([&](QWidget*, const SaveFileRequest& r) {
        asked.push_back(r);
        return answer;
    });

    // Cancelled: nothing written, nothing said.
    p.Button(CDlgResults::IDC_SAVE)->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Select File");
    EXPECT_EQ(asked[0].filter, "XML File (*.XML)");
    EXPECT_EQ(asked[0].defaultSuffix, "HCT");
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(boxes.shown.empty());

    // Chosen: the export of the page's records, replacing what was there.
    const QString target = dir.filePath(QStringLiteral("r\u00E9sultats.XML"));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(50000, 'x'));
    }
    answer = target;
    p.Button(CDlgResults::IDC_SAVE)->click();
    EXPECT_TRUE(boxes.shown.empty());
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(QFile::encodeName(target).constData()));
    EXPECT_STREQ(doc.select_node("/Korvane/System_Spec/CPU").node().text().get(),
                 "Intel\u00AE Pentium\u00AE III & co");
    EXPECT_STREQ(doc.select_node("/Korvane/Results/Total_mark").node().text().get(), "7101");
    EXPECT_STREQ(doc.select_node("/Korvane/Results/Memory/Cpy").node().text().get(), "2101");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // Cannot be written: a message box says so, naming the place.
    const QString missing = dir.filePath(QStringLiteral("missing/out.XML"));
    answer = missing;
    p.Button(CDlgResults::IDC_SAVE)->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].first.contains(dir.filePath(QStringLiteral("missing"))))
        << boxes.shown[0].first.toStdString();
    EXPECT_EQ(boxes.shown[0].second & 0xF0, MB_ICONERROR);
    EXPECT_FALSE(QFile::exists(missing));

    SetSaveFileChooser({});
}

// The real dialog: a name typed without extension gets ".HCT", and the
// process's current directory does not follow the chosen folder.
TEST(ResultsPage, RealChooserAddsTheDefaultSuffixAndKeepsTheCurrentDirectory)
{
    Page p;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString before = QDir::currentPath();
    ASSERT_NE(QDir::cleanPath(before), QDir::cleanPath(dir.path()));

    bool sawDialog = false;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!fd)
            return;
        sawDialog = true;
        EXPECT_EQ(fd->windowTitle(), "Select File");
        fd->setDirectory(dir.path());
        // Typed into the name field, as a user does.
        auto* name = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("report"));
        QMetaObject::invokeMethod(fd, "accept");
    });
    timer.start();
    QTimer::singleShot(10000, [] {
        if (auto* w = QApplication::activeModalWidget())
            w->close();
    });
    MessageBoxes boxes;
    p.Button(CDlgResults::IDC_SAVE)->click();
    timer.stop();

    EXPECT_TRUE(sawDialog);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("report.HCT"))))
        << QDir(dir.path()).entryList().join(',').toStdString();
    EXPECT_EQ(QDir::currentPath(), before);
}

// The dark pixels of a focus rectangle drawn on the list, in the logical
// pixels of the list's viewport drawn at `scale`: their bounding box, and the
// share of that box's edge they cover. The list's text is blue, its grid
// lines light grey: only the rectangle is dark in all three channels.
struct FocusMark {
    QRectF box;
    double share = 0;
};
FocusMark FocusMarkOf(CListCtrlEx& list, qreal scale)
{
    QWidget* viewport = list.viewport();
    QImage image(QSize(qCeil(viewport->width() * scale), qCeil(viewport->height() * scale)),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    viewport->render(&image);
    const auto dark = [&](int x, int y) {
        const QRgb p = image.pixel(x, y);
        return qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80;
    };
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (dark(x, y))
                box |= QRect(x, y, 1, 1);
    FocusMark mark;
    if (box.isNull())
        return mark;
    mark.box =
        QRectF(box.left() / scale, box.top() / scale, box.width() / scale, box.height() / scale);
    int hits = 0, all = 0;
    for (int x = box.left(); x <= box.right(); ++x, all += 2)
        hits += dark(x, box.top()) + dark(x, box.bottom());
    for (int y = box.top() + 1; y < box.bottom(); ++y, all += 2)
        hits += dark(box.left(), y) + dark(box.right(), y);
    mark.share = static_cast<double>(hits) / all;
    return mark;
}

// Whether `mark` frames `rect` (logical pixels): the box lies within it and
// no more than `inset` pixels inside each of its edges, and it is dotted all
// round.
::testing::AssertionResult Frames(const FocusMark& mark, const QRectF& rect, qreal inset)
{
    if (mark.box.isNull())
        return ::testing::AssertionFailure() << "no focus rectangle";
    const QRectF inner = rect.adjusted(inset, inset, -inset, -inset);
    if (!rect.contains(mark.box) || !mark.box.contains(inner))
        return ::testing::AssertionFailure()
               << "a rectangle at " << mark.box.x() << "," << mark.box.y() << " "
               << mark.box.width() << "x" << mark.box.height() << " for " << rect.x() << ","
               << rect.y() << " " << rect.width() << "x" << rect.height();
    if (mark.share < 0.2)
        return ::testing::AssertionFailure() << "only " << mark.share << " of its edge drawn";
    return ::testing::AssertionSuccess();
}

// The keyboard in the list, as the user works it: Tab past "&Save" gives the
// list the focus with its first row current, and the row is framed; after a
// refill, or a click on the header, no row is current and the rows' area is
// framed instead; once the focus has left, nothing is. At every scale.
TEST(ResultsPage, TheFocusedListShowsWhereTheFocusIs)
{
    AppStyle style;
    Page p;
    p.results = sample::Run();
    CListCtrlEx* list = p.List();
    list->setStyle(&style);
    ASSERT_TRUE(ShowActive(p.page));
    QPushButton* save = p.Button(CDlgResults::IDC_SAVE);
    save->setFocus();
    Press(p.page, Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    const QRectF rows(list->viewport()->rect());

    const struct {
        const char* what;
        std::function<void()> act;
        int currentRow;  // -1: none
    } steps[] = {
        {"Tab into the list", [] {}, 0},
        {"Down", [&] { Press(p.page, Qt::Key_Down); }, 1},
        {"a refill", [&] { p.page.RefreshResults(); }, -1},
        {"Down after the refill", [&] { Press(p.page, Qt::Key_Down); }, 0},
        {"a click on the header after a refill",
         [&] {
             p.page.RefreshResults();
             save->setFocus();
             QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, Qt::NoModifier,
                               QPoint(20, list->header()->height() / 2));
         },
         -1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        QApplication::processEvents();
        ASSERT_TRUE(list->hasFocus());
        ASSERT_EQ(list->currentIndex().isValid() ? list->currentIndex().row() : -1,
                  step.currentRow);
        // A selected row is drawn white on navy, and so is its rectangle:
        // only the rectangle on a row that is not selected is looked for.
        if (step.currentRow >= 0 && list->topLevelItem(step.currentRow)->isSelected())
            list->topLevelItem(step.currentRow)->setSelected(false);
        const QRectF expected =
            step.currentRow < 0 ? rows
                                : QRectF(list->visualItemRect(list->topLevelItem(step.currentRow)));
        for (const qreal scale : {1.0, 1.5, 2.0})
            EXPECT_TRUE(Frames(FocusMarkOf(*list, scale), expected, 3)) << "scale " << scale;
    }

    Press(p.page, Qt::Key_Tab);
    ASSERT_FALSE(list->hasFocus());
    for (const qreal scale : {1.0, 1.5, 2.0})
        EXPECT_TRUE(FocusMarkOf(*list, scale).box.isNull()) << "scale " << scale;
}

}  // namespace
