// What a user sees of the dialogs' layout: the dialog font's base units and the
// sizes they give the templates, list columns that hold their texts whole, and
// labels that stand on the colour their page is painted with.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>

#include "../support/MetricOrder.h"
#include "../support/SampleRecords.h"
#include "core/Options.h"
#include "core/Results.h"
#include "core/run/RunTable.h"
#include "res/ColorRef.h"
#include "res/Fonts.h"
#include "res/ResourceIds.h"
#include "res/ResourceRegistry.h"
#include "ui/CAboutDlg.h"
#include "ui/CKorvaneDlg.h"
#include "ui/CSplashDlg.h"
#include "ui/bench/CBenchDlg.h"
#include "ui/pages/CDlgAbout.h"
#include "ui/pages/CDlgResults.h"
#include "ui/widgets/CLabel.h"
#include "ui/widgets/CListCtrlEx.h"

namespace {

TEST(DialogFont, HasTheDesignsBaseUnitsAndGivesTheTemplatesTheirSize)
{
    const DialogUnits units(MakeFont(QStringLiteral("MS Shell Dlg"), 8));
    EXPECT_EQ(units.BaseX(), 6);
    EXPECT_EQ(units.BaseY(), 13);

    COptions options;
    CKorvaneDlg dlg(options);
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.size(), QSize(495, 361)) << "330 x 222 dialog units";

    // The splash's client area lies within its bitmap: no band beside it.
    CSplashDlg splash;
    const QSize bitmap = ResourceRegistry::Bitmap(IDB_SPLASH).size();
    EXPECT_EQ(bitmap, QSize(510, 187));
    const QSize client = splash.contentsRect().size();
    EXPECT_LE(client.width(), bitmap.width());
    EXPECT_LE(client.height(), bitmap.height());
    EXPECT_GE(client.width(), bitmap.width() - 10);
}

// The width a cell needs to show its text whole: the text, the item's margin at
// either side and the grid line, when the list draws them.
int NeededWidth(const CListCtrl& list, const QString& text)
{
    const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    const int grid = (list.GetExtendedStyle() & LVS_EX_GRIDLINES) ? 1 : 0;
    return QFontMetrics(list.font()).horizontalAdvance(text) + 2 * margin + grid;
}

int TotalWidth(const CListCtrl& list)
{
    int sum = 0;
    for (int col = 0; col < list.GetColumnCount(); ++col)
        sum += list.columnWidth(col);
    return sum;
}

// A list of labels (column 0) and values (column 1) as the user reads it: every
// value whole, both columns within the list, and every label the column cuts
// carrying its whole text as a tooltip; the line of full stops that may follow a
// label only leads to the value and is not missed when cut. Returns the number
// of labels cut.
int ExpectValuesWholeAndCutLabelsTipped(const CListCtrl& list, const std::string& what)
{
    int cut = 0;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        const QString value = list.GetItemText(row, 1);
        EXPECT_LE(NeededWidth(list, value), list.columnWidth(1))
            << what << " row " << row << ": " << value.toStdString();
        const QString label = list.GetItemText(row, 0);
        QString name = label;
        while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        if (NeededWidth(list, name) > list.columnWidth(0)) {
            ++cut;
            EXPECT_EQ(list.topLevelItem(row)->toolTip(0), label) << what << " row " << row;
        }
    }
    EXPECT_LE(TotalWidth(list), list.viewport()->width()) << what;
    EXPECT_FALSE(list.horizontalScrollBar()->isVisible()) << what;
    return cut;
}

// The widest rate the format gives, with some rows "N/A" as a processor without
// SSE2 and 3DNow! leaves them; rates as this machine gives them; and no run yet.
struct Fill {
    const char* name;
    int rate;
    double ratio;
    bool someNotAvailable;
} const kFills[] = {
    {"widest", INT_MAX, 99999.99, true},
    {"typical", 338123, 10.52, false},
    {"before any run", 0, 0.0, false},
};

TEST(ListColumns, ProgressListShowsEveryValueWhole)
{
    for (const Fill& fill : kFills) {
        CBenchDlg dlg;
        dlg.InitProgress(53);
        dlg.show();
        CListCtrlEx* list = dlg.m_ctlList;
        int index = 0;
        for (const RunRow& row : RunTable()) {
            dlg.OnRowStarting(index, QString::fromStdString(RunRowLabel(row)));
            dlg.OnRowDone(index, index + 1, 53, fill.rate);
            // Beside the rates a run gives, the label's name shows whole; its
            // line of full stops is a leader that the column cuts.
            if (fill.rate != INT_MAX) {
                EXPECT_LE(NeededWidth(*list, QString::fromUtf8(row.name)), list->columnWidth(0))
                    << fill.name << ": " << row.name;
            }
            ++index;
        }
        ExpectValuesWholeAndCutLabelsTipped(*list, fill.name);
    }
}

TEST(ListColumns, ResultsPageShowsEveryValueWholeAtItsDesignedSize)
{
    for (const Fill& fill : kFills) {
        // Every result of the shared record replaced by the fill's rate.
        CResults results = sample::Run();
        for (const expected::Metric& metric : expected::kMetricOrder) {
            if (metric.member)
                results.*metric.member = fill.rate;
        }
        if (fill.someNotAvailable) {
            results.m_nSSE2 = results.m_n3DNow = results.m_nMemSSE2movapd = 0;
            results.m_nMTSort = 0;
        }
        results.m_dRatio = fill.ratio;
        COptions options;
        CDlgResults page(results, options);
        page.Create(CDlgResults::Template());
        page.show();  // refills the list
        CListCtrlEx* list = page.ResultsList();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetItemCount(), CDlgResults::kRowCount);
        EXPECT_EQ(list->size(), DialogUnits(page.font()).ToPixels(11, 46, 216, 140).size())
            << "the list keeps its template size";
        const int cut = ExpectValuesWholeAndCutLabelsTipped(*list, fill.name);
        EXPECT_EQ(TotalWidth(*list), list->viewport()->width())
            << fill.name << ": the labels take the rest of the list";
        if (fill.rate == INT_MAX) {
            EXPECT_GT(cut, 0) << "the longest labels give way to the widest values";
        }
    }
}

TEST(ListColumns, ValuesStayWholeInAListTooNarrowForThem)
{
    CResults results = sample::Run();
    COptions options;
    CDlgResults page(results, options);
    page.Create(CDlgResults::Template());
    page.show();
    CListCtrlEx* list = page.ResultsList();
    ASSERT_NE(list, nullptr);
    list->resize(120, list->height());
    int shortestLabel = INT_MAX;
    for (int row = 0; row < list->GetItemCount(); ++row) {
        const QString value = list->GetItemText(row, 1);
        EXPECT_LE(NeededWidth(*list, value), list->columnWidth(1)) << value.toStdString();
        shortestLabel = std::min(shortestLabel, NeededWidth(*list, list->GetItemText(row, 0)));
    }
    EXPECT_GE(list->columnWidth(0), shortestLabel) << "the labels' column keeps its shortest label";
    EXPECT_GT(TotalWidth(*list), list->viewport()->width()) << "the list scrolls sideways";
}

// Every static text of the About box stands whole in its control, in as many
// lines as the control's height holds.
TEST(StaticTexts, AboutBoxTextsFitTheirControls)
{
    CAboutDlg dlg;
    int texts = 0;
    for (const QLabel* label : dlg.findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        ++texts;
        const QRect room = label->contentsRect();
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect needed =
            QFontMetrics(label->font())
                .boundingRect(QRect(0, 0, room.width(), 1000), flags, label->text());
        EXPECT_LE(needed.width(), room.width()) << label->text().toStdString();
        EXPECT_LE(needed.height(), room.height()) << label->text().toStdString();
    }
    EXPECT_EQ(texts, 2);
}

TEST(PageColours, LabelsStandOnTheColourTheirPageIsPaintedWith)
{
    COptions options;
    CKorvaneDlg dlg(options);
    dlg.OnInitDialog();
    dlg.show();
    dlg.OnPageButton(ID_PAGE_ABOUT);
    CPropertyPage* page = dlg.Pages()[4];
    const QImage shot = dlg.grab().toImage();
    const QColor face = ColorFromRef(GetSysColor(COLOR_BTNFACE));
    for (int id : {CDlgAbout::IDC_VERSION, CDlgAbout::IDC_LEGAL}) {
        auto* label = GetDlgItem<CLabel>(page, id);
        ASSERT_NE(label, nullptr);
        const QRect r(label->mapTo(&dlg, QPoint(0, 0)), label->size());
        // Inside the label, left of its centred text, and on the page above it.
        const QColor inside = shot.pixelColor(r.left() + 2, r.center().y());
        const QColor above = shot.pixelColor(r.left() + 2, r.top() - 2);
        EXPECT_EQ(inside, above) << id;
        EXPECT_EQ(above, face) << id;
    }
}

}  // namespace
