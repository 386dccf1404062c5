// The Graph page and the Add-system dialog: the bars' values, texts and
// percentages, the system lists and their balloons, the refresh on every show
// and hide, and adding a system to "results.xml" (with failures answered by a
// replaced message box).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QtMath>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QElapsedTimer>

#include <sys/stat.h>

#include <iostream>

#include <climits>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/Globals.h"
#include "core/refdb/GraphData.h"
#include "core/refdb/GraphMetrics.h"
#include "core/Options.h"
#include "core/Results.h"
#include "ui/CAddDialog.h"
#include "ui/CKorvaneDlg.h"
#include "ui/MessageBox.h"
#include "ui/pages/CDlgGraph.h"
#include "ui/widgets/CBalloonHelp.h"
#include "ui/widgets/CProgressCtrlX.h"
#include "res/Fonts.h"

namespace {

// Short description the built-in reference system is expected to carry, in each system list and as
// a balloon title, when no file adds other systems. The two spaces before "512MB" are part of the
// expected text.
constexpr const char* kBuiltInName = "Pentium III-M - 1.13 GHz  512MB SDRAM";

// Runs the test in a directory of its own: the page reads and writes
// "results.xml" in the current directory.
class InTempDir {
public:
    // m_before is declared before m_dir, so the old directory is read before the temporary one is
    // created. If the directory cannot be made or entered, the failure is recorded but the test
    // goes on in the old directory.
    InTempDir()
        : m_before(QDir::currentPath())
    {
        if (!m_dir.isValid() || !QDir::setCurrent(m_dir.path()))
            ADD_FAILURE() << "no temporary directory";
    }
    // Members are destroyed after this body runs, so the process leaves the temporary directory
    // before QTemporaryDir removes it.
    ~InTempDir() { QDir::setCurrent(m_before); }
    // An absolute path inside the temporary directory. It names the same file the page opens as
    // "results.xml" relative to the current directory.
    QString File() const { return m_dir.filePath(QStringLiteral("results.xml")); }
    // Replaces any earlier content. The ASSERT inside returns only from this helper, not from the
    // calling test.
    void Write(const QByteArray& bytes) const
    {
        QFile f(File());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // An unreadable or missing file yields an empty array, so callers cannot tell a missing file
    // from an empty one by this value alone.
    QByteArray Read() const
    {
        QFile f(File());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QString m_before;
    QTemporaryDir m_dir;
};

// Records the text of every message box shown while it lives and answers each with IDOK_ANSWER, so
// no dialog waits for a user. The destructor installs an empty handler, so two instances must not
// overlap.
struct MessageBoxes {
    std::vector<QString> shown;
    MessageBoxes()
    {
        SetMessageBoxHandler([this](QWidget*, const QString& text, int) {
            shown.push_back(text);
            return IDOK_ANSWER;
        });
    }
    ~MessageBoxes() { SetMessageBoxHandler({}); }
};

// A page over records of the test's own, created as the main window creates
// it (which loads the database from the current directory).
struct Page {
    CGraphData database;
    CResults results;
    COptions options;
    // Create loads the database from the current directory, so an InTempDir must already be in
    // place. Without one the page reads whatever "results.xml" the process happens to run beside.
    CDlgGraph page{database, results, options};
    Page() { page.Create(CDlgGraph::Template()); }
    QString BarText(int bar) const { return page.Bar(bar)->DisplayText(); }
    void SelectMetric(int metric) { page.GraphTypeList()->setCurrentIndex(metric); }
    // The page recomputes its bars when it is shown or hidden. A show followed by a hide forces
    // one refresh without leaving the page visible.
    void Refresh()
    {
        page.show();
        page.hide();
    }
};

// With no file, the database reports two entries but each list offers one system. Slot 0 belongs
// to the user's own results and is not listed. The metric names at indices 0, 9 and 37 pin the
// order of the metric list; index 9 ends in a space.
TEST(GraphPage, WithoutDatabaseFileEveryListHoldsTheBuiltInSystem)
{
    InTempDir dir;
    Page p;
    EXPECT_EQ(p.database.m_nNumber, 2);
    ASSERT_NE(p.page.GraphTypeList(), nullptr);
    EXPECT_EQ(p.page.GraphTypeList()->count(), kGraphMetrics);
    EXPECT_EQ(p.page.GraphTypeList()->itemText(0), "Korvane Score");
    EXPECT_EQ(p.page.GraphTypeList()->itemText(9), "Memory fillrate C++ ");
    EXPECT_EQ(p.page.GraphTypeList()->itemText(37), "Multi-threaded Fast Fourier Transforms");
    for (int n = 0; n < CDlgGraph::kSystemLists; ++n) {
        QComboBox* list = p.page.SystemList(n);
        ASSERT_NE(list, nullptr) << n;
        ASSERT_EQ(list->count(), 1) << n;
        EXPECT_EQ(list->itemText(0), kBuiltInName);
        EXPECT_EQ(list->currentIndex(), 0);
    }
    for (int bar = 0; bar < CDlgGraph::kBars; ++bar)
        ASSERT_NE(p.page.Bar(bar), nullptr) << bar;
    // Colours are compared as raw 0x00BBGGRR-style integers exactly as the bar stores them. The
    // existing messages say which one is red and which is blue.
    EXPECT_EQ(p.page.Bar(0)->GetGradientEnd(), 0x0000FFu) << "the user's bar is red";
    EXPECT_EQ(p.page.Bar(1)->GetGradientEnd(), 0xFF0000u) << "reference bars are blue";
    EXPECT_EQ(p.page.Bar(1)->GetTextBkColor(), 0x320000u);
}

// One row of the bar-text table. run sets the user's results, metric picks the graph, rangeMax is
// the largest value shown, and user/reference are the texts of bar 1 and of every other bar.
struct BarCase {
    const char* what;
    std::function<void(CResults&)> run;
    int metric;
    int rangeMax;
    const char* user;
    const char* reference;
};

TEST(GraphPage, BarTextsUnitsAndPercentages)
{
    InTempDir dir;
    // The percentage is the reference value over the user's. For example, 1956 / 2000 = 97.8%, and
    // 2570 / 1000 = 257.0%. With a ratio of 1.7349 the user's bar holds 173 hundredths ("1.73")
    // and the reference 172, so 172 / 173 gives 99.4%. A user without a value shows "N/A" and no
    // percentage. A zero reference against a user value shows "N/A" with 0.0%.
    const BarCase cases[] = {
        {"before any run", [](CResults&) {}, 0, 1956, "N/A Pellix", "1,956 Pellix"},
        {"score 2000", [](CResults& r) { r.m_nScore = 2000; }, 0, 2000, "2,000 Pellix",
         "1,956 Pellix, 97.8%"},
        {"ratio in hundredths", [](CResults& r) { r.m_dRatio = 1.7349; }, 1, 173, "1.73 Pellix/MHz",
         "1.72 Pellix/MHz, 99.4%"},
        {"no ratio", [](CResults&) {}, 1, 172, "N/A", "1.72 Pellix/MHz"},
        {"all zero", [](CResults&) {}, 6, 0, "N/A M Instructions/s", "N/A M Instructions/s"},
        {"reference zero", [](CResults& r) { r.m_nMemSSE2movapd = 500; }, 22, 500, "500 MB/s",
         "N/A MB/s, 0.0%"},
        {"two-thread integer", [](CResults& r) { r.m_nMTInt = 600; }, 34, 600,
         "600 M Instructions/s", "300 M Instructions/s, 50.0%"},
        {"two-thread sort", [](CResults& r) { r.m_nMTSort = 1510; }, 36, 1510, "1,510 K Items/s",
         "755 K Items/s, 50.0%"},
        {"faster than the user", [](CResults& r) { r.m_nSortQuick = 1000; }, 27, 2570,
         "1,000 K Items/s", "2,570 K Items/s, 257.0%"},
    };
    // A fresh Page for each case, so results set by one case never reach the next.
    for (const BarCase& c : cases) {
        Page p;
        c.run(p.results);
        // The metric is chosen before the refresh, so the refresh reads the new results under that
        // metric.
        p.SelectMetric(c.metric);
        p.Refresh();
        EXPECT_EQ(p.page.Metric(), c.metric) << c.what;
        EXPECT_EQ(p.page.RangeMax(), c.rangeMax) << c.what;
        EXPECT_EQ(p.BarText(0), c.user) << c.what;
        // Every list starts at index 0, the built-in system, so all five reference bars carry the
        // same text and range.
        for (int bar = 1; bar < CDlgGraph::kBars; ++bar) {
            EXPECT_EQ(p.BarText(bar), c.reference) << c.what << ", bar " << bar + 1;
            int lower = -1, upper = -1;
            p.page.Bar(bar)->GetRange(lower, upper);
            EXPECT_EQ(lower, 0);
            EXPECT_EQ(upper, c.rangeMax) << c.what;
        }
    }
}

TEST(GraphPage, BarsFollowTheResultsOnEveryShowAndHideAndTheListsOnEveryChoice)
{
    InTempDir dir;
    CGraphData file;
    file.m_strShortDes[2] = "Second machine";
    file.m_nValue[0][2] = 3000;
    file.m_nNumber = 3;
    // A database of three saved this way comes back with three list entries, the last one empty.
    ASSERT_TRUE(file.SaveDatabase("results.xml").ok);  // count 4: slot 3 empty

    Page p;
    ASSERT_EQ(p.page.SystemList(0)->count(), 3);
    EXPECT_EQ(p.page.SystemList(0)->itemText(1), "Second machine");
    EXPECT_EQ(p.page.SystemList(0)->itemText(2), "");

    p.results.m_nScore = 1500;
    // Changing results alone does not redraw. The text changes only at the next show or hide.
    EXPECT_EQ(p.BarText(0), "N/A Pellix") << "no refresh while the page stays as it is";
    p.page.show();
    EXPECT_EQ(p.BarText(0), "1,500 Pellix");
    p.results.m_nScore = 1956;
    p.page.hide();
    EXPECT_EQ(p.BarText(0), "1,956 Pellix") << "hiding refreshes too";
    // The refresh also writes the user's current value into slot 0 of the database.
    EXPECT_EQ(p.database.m_nValue[0][0], 1956);

    // List n drives bar n + 2, and list entries start at slot 1, so entry 1 of the third list puts
    // slot 2 on bar 4.
    p.page.SystemList(2)->setCurrentIndex(1);  // bar 4 shows slot 2
    EXPECT_EQ(p.page.Slot(3), 2);
    // 3000 / 1956 = 1.5337, printed to one decimal as 153.4%.
    EXPECT_EQ(p.BarText(3), "3,000 Pellix, 153.4%");
    // The range follows the largest value on screen. Bar 4 is therefore full, and the user's 1956
    // fills 1956 / 3000 ≈ 0.652 of its bar.
    EXPECT_EQ(p.page.RangeMax(), 3000);
    EXPECT_EQ(p.page.Bar(3)->GetPos(), 3000);
    EXPECT_DOUBLE_EQ(p.page.Bar(3)->FilledFraction(), 1.0);
    EXPECT_NEAR(p.page.Bar(0)->FilledFraction(), 1956.0 / 3000.0, 1e-9);
    EXPECT_EQ(p.BarText(2), "1,956 Pellix, 100.0%");
    p.page.SystemList(4)->setCurrentIndex(2);  // bar 6: the empty slot 3
    // An empty slot has no value, so it prints "N/A". Against a user with a value it still gets a
    // percentage, 0.0%.
    EXPECT_EQ(p.BarText(5), "N/A Pellix, 0.0%");

    // Choosing a metric in the list recomputes the bars without a show or hide.
    p.SelectMetric(2);
    EXPECT_EQ(p.BarText(3), "N/A M Instructions/s")
        << "slot 2 has no value here, and the user none";
    EXPECT_EQ(p.BarText(1), "586 M Instructions/s");
    // Text() is the stored format string and DisplayText() what is shown. With no percentage there
    // is no "%" to double.
    EXPECT_EQ(p.page.Bar(1)->Text(), "586 M Instructions/s") << "no percentage, no %% to print";
    p.results.m_nInt = 1172;
    p.Refresh();
    // 586 / 1172 = 50.0%. The stored text doubles the percent sign because the bar formats it
    // printf-style.
    EXPECT_EQ(p.page.Bar(1)->Text(), "586 M Instructions/s, 50.0%%")
        << "the bar prints its text printf-style";
    EXPECT_EQ(p.BarText(1), "586 M Instructions/s, 50.0%");
}

TEST(GraphPage, BalloonDescribesTheChosenSystem)
{
    InTempDir dir;
    CGraphData file;
    file.m_nNumber = 2;
    file.m_strShortDes[2] = "Empty one";
    ASSERT_TRUE(file.SaveDatabase("results.xml").ok);

    Page p;
    p.page.resize(p.page.size());
    p.page.show();
    // The first list still selects the built-in system, so its info button opens a balloon titled
    // with the built-in name.
    auto* info = GetDlgItem<QPushButton>(&p.page, CDlgGraph::IDC_INFO_SYSTEM2);
    ASSERT_NE(info, nullptr);
    info->click();
    CBalloonHelp* balloon = p.page.Balloon();
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->Title(), kBuiltInName);
    EXPECT_EQ(balloon->Content(),
              "\n CPU:\t\t\tIntel\u00AE Pentium\u00AE III-M 1.13GHz (Tualatin core)"
              "\n Motherboard:\t\t\n Chipset:\t\tIntel\u00AE i830MP Chipset"
              "\n L1 Cache:\t\t32KB\n L2 Cache:\t\t512KB\n Memory:\t\t512MB Kingston SDRAM PC133"
              "\n Operating system:\tMicrosoft\u00AE Windows\u2122 XP Professional 32-Bit\n");
    // The balloon's option flags are compared as one raw value.
    EXPECT_EQ(balloon->Options(), 0x841u);
    EXPECT_FALSE(balloon->CloseButtonRect().isEmpty());

    // Another list, another system: the first balloon goes.
    p.page.SystemList(4)->setCurrentIndex(1);
    // Choosing another system and asking for its balloon replaces the open one.
    GetDlgItem<QPushButton>(&p.page, CDlgGraph::IDC_INFO_SYSTEM5)->click();
    QApplication::processEvents();
    ASSERT_NE(p.page.Balloon(), nullptr);
    // The old pointer is only compared here, never dereferenced, since the first balloon may
    // already be gone.
    EXPECT_NE(p.page.Balloon(), balloon);
    EXPECT_EQ(p.page.Balloon()->Title(), "Empty one");
    // An empty record still yields every caption. The Memory line keeps a single space where size
    // and type are joined.
    EXPECT_EQ(p.page.Balloon()->Content(),
              "\n CPU:\t\t\t\n Motherboard:\t\t\n Chipset:\t\t\n L1 Cache:\t\t\n L2 Cache:\t\t"
              "\n Memory:\t\t \n Operating system:\t\n");

    // A key press anywhere closes it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // The key goes to the page, not to the balloon. The balloon is expected to close on any key
    // press in the application.
    QApplication::sendEvent(&p.page, &press);
    QApplication::processEvents();
    // Balloon() turns null only once the posted deferred deletions have run, so they are flushed
    // before the check.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(p.page.Balloon(), nullptr);
}

// Where each line of a balloon's text starts its last run of ink: the x of
// a value "X" at the end of its line. One entry for each line of the text.
std::vector<int> LastInkStarts(CBalloonHelp& balloon)
{
    // A grab converted to RGB32, so qGray reads every pixel the same way whatever format the
    // widget renders in.
    const QImage image = balloon.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect text = balloon.TextRect();
    const int spacing = balloon.fontMetrics().lineSpacing();
    std::vector<int> starts;
    // Bands of one line spacing from the top of the text rectangle; only bands that fit wholly
    // inside it are taken.
    for (int top = text.top(); top + spacing <= text.bottom() + 1; top += spacing) {
        int start = -1;
        bool inked = false;
        // Scanning runs one column past the right edge. For each x the band counts as inked if any
        // pixel in it is darker than grey 128.
        for (int x = text.left(); x <= text.right() + 1; ++x) {
            bool ink = false;
            for (int y = top; y < top + spacing && !ink; ++y)
                ink = qGray(image.pixel(x, y)) < 128;
            // start is reset at the left edge of each ink run, so after the scan it holds the
            // start of the last run. For " CPU:\t\t\tX" that is the left edge of the X. A band
            // with no ink leaves -1.
            if (ink && !inked)
                start = x;
            inked = ink;
        }
        starts.push_back(start);
    }
    return starts;
}

// The balloon's captions end in as many tabs as make every value start on
// one column: in the page's font and in others, each value, here an "X",
// starts at the same x, to the right of every caption.
TEST(GraphPage, BalloonValuesStartOnOneColumn)
{
    InTempDir dir;
    CGraphData file;
    file.m_strShortDes[2] = "Every value an X";
    // The long description, misc and memory type are emptied so each value line ends in a single
    // "X". The memory line then still ends in the joining space, which draws no ink.
    file.m_strLongDes[2] = file.m_strMisc[2] = file.m_strMemoryType[2] = "";
    for (std::string* value :
         {&file.m_strCPU[2], &file.m_strMotherboard[2], &file.m_strChipset[2], &file.m_strL1[2],
          &file.m_strL2[2], &file.m_strMemorySize[2], &file.m_strOS[2]})
        *value = "X";
    ASSERT_TRUE(file.SaveDatabase("results.xml").ok);
    Page p;
    // Slot 2 is the system saved above.
    const QString text = p.page.SystemInfoText(2);
    ASSERT_TRUE(text.startsWith("\n CPU:\t\t\tX\n Motherboard:\t\tX")) << text.toStdString();

    // Fonts of other families, sizes and weights, so the tab count must hold for the widths of
    // each, not just the page's own.
    const QFont fonts[] = {p.page.font(), MakeFont("MS Shell Dlg", 12), MakeFont("Arial", 9, 700),
                           MakeFont("Times New Roman", 10), MakeFont("Courier New", 9)};
    for (const QFont& font : fonts) {
        SCOPED_TRACE(font.toString().toStdString());
        QWidget owner;
        owner.setFont(font);
        // QPointer becomes null if the balloon deletes itself, and the ASSERT below catches that.
        QPointer<CBalloonHelp> balloon(CBalloonHelp::LaunchBalloon(
            "Every value an X", text, QPoint(10, 10), QIcon(), 0x841, &owner));
        ASSERT_TRUE(balloon);
        const std::vector<int> starts = LastInkStarts(*balloon);
        // The text begins and ends with "\n", giving an empty band before and after the seven
        // caption lines.
        ASSERT_EQ(starts.size(), 9u) << "an empty line, seven captions, an empty line";
        EXPECT_EQ(starts.front(), -1);
        EXPECT_EQ(starts.back(), -1);
        const QFontMetrics fm(font);
        for (size_t line = 1; line <= 7; ++line) {
            // The caption is the part of the line before its first tab, such as " CPU:".
            const QString caption = text.split('\n')[line].section('\t', 0, 0);
            EXPECT_EQ(starts[line], starts[1]) << caption.toStdString();
            // Each X must start to the right of its caption's full advance in this font, not
            // merely on the same column as the others.
            EXPECT_GT(starts[line], balloon->TextRect().left() + fm.horizontalAdvance(caption))
                << caption.toStdString();
        }
        balloon->close();
    }
}

// A file whose count is 1 holds no listed system, so every list is empty. The bars still show slot
// 1's built-in values, and bar 6 has no percentage because the user has no score.
TEST(GraphPage, WithOneSlotTheListsStayEmptyAndTheBarsShowSlotOne)
{
    InTempDir dir;
    // The bare "1" after the root tag and the empty Data element are part of the input. Only the
    // count of 1 decides what the page shows.
    dir.Write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" "
              "?>\r\n<Korvane_Result>1<Number>1</Number>\r\n"
              "<Data/>\r\n</Korvane_Result>\r\n");
    Page p;
    EXPECT_EQ(p.database.m_nNumber, 1);
    for (int n = 0; n < CDlgGraph::kSystemLists; ++n)
        EXPECT_EQ(p.page.SystemList(n)->count(), 0) << n;
    p.Refresh();
    EXPECT_EQ(p.BarText(5), "1,956 Pellix");
    GetDlgItem<QPushButton>(&p.page, CDlgGraph::IDC_INFO_SYSTEM1)->click();
    ASSERT_NE(p.page.Balloon(), nullptr);
    EXPECT_EQ(p.page.Balloon()->Title(), kBuiltInName);
    p.page.Balloon()->close();
}

// What the page draws: each bar filled in proportion to its value against
// the largest, the user's in red and the references in blue.
TEST(GraphPage, BarsAreDrawnInTheirColoursAndLengths)
{
    InTempDir dir;
    CGraphData file;
    file.m_strShortDes[2] = "Athlon XP 2000+  512MB DDR";
    file.m_nValue[0][2] = 2934;  // the built-in system's score 1956, and a half
    ASSERT_TRUE(file.SaveDatabase("results.xml").ok);
    Page p;
    p.results.m_nScore = 2000;
    // The second and fourth lists pick slot 2, so bars 3 and 5 show 2934. The other reference bars
    // keep the built-in 1956.
    p.page.SystemList(1)->setCurrentIndex(1);
    p.page.SystemList(3)->setCurrentIndex(1);
    p.page.show();
    QApplication::processEvents();
    // Expected values of bars 1 to 6. 2934 is the largest, so the scale runs to it.
    const int values[CDlgGraph::kBars] = {2000, 1956, 2934, 1956, 2934, 1956};

    const QImage image = p.page.grab().toImage();
    for (int bar = 0; bar < CDlgGraph::kBars; ++bar) {
        SCOPED_TRACE("bar " + std::to_string(bar));
        const QWidget* w = p.page.Bar(bar);
        ASSERT_TRUE(w->isVisible());
        // The first row inside the two-pixel edge, above the centred text.
        const QRect inner =
            QRect(w->mapTo(&p.page, QPoint(0, 0)), w->size()).adjusted(2, 2, -2, -2);
        // Filled width rounded to the nearest pixel. With an inner width of 200, bar 1 fills 200 ×
        // 2000 / 2934 = 136.3, giving 136 pixels.
        const int filled = static_cast<int>(inner.width() * values[bar] / 2934.0 + 0.5);
        // A pixel of the top inner row counts as fill when its own channel (red for the user's
        // bar, blue for the others) is above 40 while the other two stay near zero.
        auto isFill = [&](int x) {
            const QColor c = image.pixelColor(inner.left() + x, inner.top());
            const int own = bar == 0 ? c.red() : c.blue();
            const int other = bar == 0 ? c.blue() : c.red();
            return own > 40 && other < 10 && c.green() < 10;
        };
        EXPECT_TRUE(isFill(0));
        // Two pixels short of the computed length, so rounding at the end of the fill cannot fail
        // the check.
        EXPECT_TRUE(isFill(filled - 2));
        // The unfilled part is checked only when there is room after the fill. A bar at the
        // maximum, 2934 here, fills its whole width and skips this.
        if (filled < inner.width() - 2) {
            EXPECT_FALSE(isFill(filled + 1));
            EXPECT_FALSE(isFill(inner.width() - 1));
        }
    }
}

// The bars paint without their background being cleared first: at a scaled
// display every device pixel must still come from the bar, or the pixels of
// whatever was shown there before stay.
TEST(GraphPage, BarsCoverEveryDevicePixelOfAScaledDisplay)
{
    InTempDir dir;
    Page p;
    p.results.m_nScore = 2000;
    p.page.show();
    QApplication::processEvents();
    const QColor stale(255, 0, 255);  // a colour no bar draws
    for (const double scale : {1.0, 1.5, 2.0}) {
        for (int bar = 0; bar < CDlgGraph::kBars; ++bar) {
            QWidget* w = p.page.Bar(bar);
            // The image has the device size (logical size × scale, rounded up), and the pixel
            // ratio makes render() draw in logical coordinates over it.
            QImage image(QSize(qCeil(w->width() * scale), qCeil(w->height() * scale)),
                         QImage::Format_RGB32);
            image.setDevicePixelRatio(scale);
            // Pre-filled with a colour no bar draws. Any pixel still holding it was not painted by
            // the bar.
            image.fill(stale);
            w->render(&image);
            int left = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    left += image.pixelColor(x, y) == stale;
            EXPECT_EQ(left, 0) << "scale " << scale << ", bar " << bar + 1;
        }
    }
}

// The device pixels in which a bar drawn with its text differs from the bar
// drawn without it: the box of the text as drawn.
QRect DrawnTextBox(CProgressCtrlX& bar, qreal scale)
{
    // Rendered over black at the given scale, as DrawnTextBox's caller needs device pixels.
    const auto render = [&] {
        QImage image(QSize(qCeil(bar.width() * scale), qCeil(bar.height() * scale)),
                     QImage::Format_RGB32);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::black);
        bar.render(&image);
        return image;
    };
    const QImage with = render();
    const QString text = bar.Text();
    // The text is cleared for the second render and then put back. The bar ends with the same text
    // it had.
    bar.SetText(QString());
    const QImage without = render();
    bar.SetText(text);
    QRect box;
    // The box is the union of every differing pixel. Differences at (10, 5) and (40, 12) give a
    // box from (10, 5) to (40, 12). If the text draws nothing, the box stays null.
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// One row of the long-text table: metric, the user's value (bar 1), the value given to bar 2's
// system, and the text bar 2 must show.
struct LongTextCase {
    const char* what;
    int metric;
    int user;       // bar 1's value
    int reference;  // bar 2's
    const char* text;
};

// The longest texts the page's bars show, in every unit, are drawn whole
// inside the bar's edge at the page's size, on a plain display and at twice
// its scale: in the page's font where they fit it, otherwise in a font only
// as much smaller as they need.
TEST(GraphPage, BarsShowTheirLongestTextsWhole)
{
    InTempDir dir;
    // Each reference is ten or a hundred times the user's, giving the widest percentages: 9999 /
    // 1000 = 999.9%, and INT_MAX / 1 = 214748364700.0%.
    const LongTextCase cases[] = {
        {"score, four digits", 0, 1000, 9999, "9,999 Pellix, 999.9%"},
        {"score, five digits", 0, 1000, 99999, "99,999 Pellix, 9999.9%"},
        {"score per MHz, four digits", 1, 100, 9999, "99.99 Pellix/MHz, 9999.0%"},
        {"score per MHz, five digits", 1, 100, 99999, "999.99 Pellix/MHz, 99999.0%"},
        {"instructions, four digits", 4, 1000, 9999, "9,999 M Instructions/s, 999.9%"},
        {"instructions, five digits", 5, 1000, 99999, "99,999 M Instructions/s, 9999.9%"},
        {"memory, four digits", 8, 1000, 9999, "9,999 MB/s, 999.9%"},
        {"memory, five digits", 8, 1000, 99999, "99,999 MB/s, 9999.9%"},
        {"sort, four digits", 23, 1000, 9999, "9,999 K Items/s, 999.9%"},
        {"sort, five digits", 23, 1000, 99999, "99,999 K Items/s, 9999.9%"},
        {"data rate, four digits", 29, 1000, 9999, "9,999 KB/s, 999.9%"},
        {"data rate, five digits", 29, 1000, 99999, "99,999 KB/s, 9999.9%"},
        {"the largest figure", 2, 1, INT_MAX, "2,147,483,647 M Instructions/s, 214748364700.0%"},
        {"not available", 2, 0, 0, "N/A M Instructions/s"},
        {"not available against a rate", 8, 500, 0, "N/A MB/s, 0.0%"},
        {"no score per MHz", 1, 0, 0, "N/A"},
    };
    for (const LongTextCase& c : cases) {
        SCOPED_TRACE(c.what);
        Page p;
        // A metric stores the user's value either as a count or as a double in hundredths. A user
        // value of 100 under the ratio metric becomes 1.0.
        const GraphMetric& metric = kGraphMetricTable[c.metric];
        if (metric.count)
            p.results.*metric.count = c.user;
        else
            p.results.*metric.hundredths = c.user / 100.0;
        // The value is written straight into slot 1, which bar 2 shows, with no file involved.
        p.database.m_nValue[c.metric][1] = c.reference;
        p.SelectMetric(c.metric);
        p.Refresh();
        ASSERT_EQ(p.BarText(1), c.text);
        CProgressCtrlX& bar = *p.page.Bar(1);
        const QFontMetricsF pageFont(bar.font());
        // The bar's width less the two-pixel edge on either side.
        const qreal inside = bar.width() - 4;  // within the two-pixel edge
        // With two pixels of room at either end.
        const bool fitsThePagesFont = pageFont.horizontalAdvance(c.text) <= inside - 4;
        for (const qreal scale : {1.0, 2.0}) {
            SCOPED_TRACE("scale " + std::to_string(scale));
            const QRect box = DrawnTextBox(bar, scale);
            ASSERT_FALSE(box.isNull());
            // A text cut at the edge reaches its first or last pixel column.
            const QRect edge(QPoint(qCeil(2 * scale), qCeil(2 * scale)),
                             QPoint(qFloor((bar.width() - 2) * scale) - 1,
                                    qFloor((bar.height() - 2) * scale) - 1));
            EXPECT_GT(box.left(), edge.left());
            EXPECT_LT(box.right(), edge.right());
            EXPECT_GE(box.top(), edge.top());
            EXPECT_LE(box.bottom(), edge.bottom());
            const qreal drawn = box.width() / scale;
            // A text that fits is drawn in the page's font, and its drawn width matches the font's
            // bounding width within 1.5 pixels. One that does not fit must still fill more than
            // 80% of the room, so it was not shrunk further than needed.
            if (fitsThePagesFont)
                EXPECT_NEAR(drawn, pageFont.boundingRect(c.text).width(), 1.5)
                    << "in the page's font";
            else
                EXPECT_GT(drawn, 0.8 * inside) << "made no smaller than it needs";
        }
    }
}

// The six bars of one view draw their texts in one size, whatever their
// lengths: the bars' font while every text fits it, else the largest size at
// which the longest fits, the shorter texts drawn no larger. Whole and of one
// height on a plain display and at scales 1.5 and 2.
TEST(GraphPage, BarsOfOneViewDrawTheirTextsInOneSize)
{
    // In each case the user's value and five reference values go on the six bars, one system per
    // bar. The last field says whether all six texts fit the bars' own font.
    const struct {
        const char* what;
        int metric;
        int user;
        int references[5];
        bool fitsTheBarsFont;
    } cases[] = {
        {"rates above and below the user's", 2, 3216, {4290, 586, 12000, 3216, 99999}, false},
        {"one long text among short ones", 2, 1100, {586, 700, 800, 1100, 99999}, false},
        {"short texts", 0, 2000, {1956, 2100, 1500, 2500, 3000}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InTempDir dir;
        CGraphData file;
        // Slots 1 to 5 get the references, named "System 1" to "System 5".
        file.m_nNumber = 6;
        for (int k = 1; k < 6; ++k) {
            file.m_strShortDes[k] = "System " + std::to_string(k);
            file.m_nValue[c.metric][k] = c.references[k - 1];
        }
        ASSERT_TRUE(file.SaveDatabase("results.xml").ok);
        Page p;
        // Metrics 0 and 2 store counts, so the user's value goes in as an integer.
        p.results.*kGraphMetricTable[c.metric].count = c.user;
        for (int n = 0; n < CDlgGraph::kSystemLists; ++n)
            p.page.SystemList(n)->setCurrentIndex(n);
        p.SelectMetric(c.metric);
        p.Refresh();
        for (int bar = 1; bar < CDlgGraph::kBars; ++bar)
            ASSERT_EQ(p.page.Slot(bar), bar) << "each bar its own system";

        const QFont drawn = p.page.Bar(0)->DrawnFont();
        const int barsFont = p.page.BarsFont().pixelSize();
        bool oneMoreFitsAll = true;
        for (int bar = 0; bar < CDlgGraph::kBars; ++bar) {
            EXPECT_EQ(p.page.Bar(bar)->DrawnFont().pixelSize(), drawn.pixelSize())
                << "bar " << bar + 1 << ": " << p.BarText(bar).toStdString();
            QFont larger = drawn;
            larger.setPixelSize(drawn.pixelSize() + 1);
            // If every bar would still fit its text one pixel larger, the common size is smaller
            // than the longest text needs.
            oneMoreFitsAll = oneMoreFitsAll && p.page.Bar(bar)->TextFits(larger);
        }
        if (c.fitsTheBarsFont) {
            EXPECT_EQ(drawn.pixelSize(), barsFont);
        } else {
            EXPECT_LT(drawn.pixelSize(), barsFont);
            EXPECT_FALSE(oneMoreFitsAll) << "made smaller than the longest text needs";
        }

        for (const qreal scale : {1.0, 1.5, 2.0}) {
            SCOPED_TRACE("scale " + std::to_string(scale));
            int height = -1;
            for (int bar = 0; bar < CDlgGraph::kBars; ++bar) {
                CProgressCtrlX& b = *p.page.Bar(bar);
                const QRect box = DrawnTextBox(b, scale);
                ASSERT_FALSE(box.isNull());
                // The same edge rule as for a single bar: the box stays strictly inside the
                // two-pixel edge at this scale.
                EXPECT_GT(box.left(), qCeil(2 * scale)) << "bar " << bar + 1;
                EXPECT_LT(box.right(), qFloor((b.width() - 2) * scale) - 1) << "bar " << bar + 1;
                // Every text holds a "," and its unit's tallest letter: one
                // size draws them all equally high.
                if (height < 0)
                    height = box.height();
                EXPECT_EQ(box.height(), height)
                    << "bar " << bar + 1 << ": " << p.BarText(bar).toStdString();
            }
        }
    }
}

// The main window creates the page over the program's database, which it
// loads from the current directory.
TEST(GraphPage, MainWindowLoadsTheProgramsDatabase)
{
    InTempDir dir;
    CGraphData file;
    file.m_strShortDes[2] = "Loaded from the file";
    file.m_nValue[0][2] = 2400;
    ASSERT_TRUE(file.SaveDatabase("results.xml").ok);
    // The main window works on the global database and results. They are saved here and put back
    // after the window is gone.
    const CGraphData savedDatabase = g_GraphData;
    const CResults savedResults = g_Results;
    g_Results = CResults();
    g_Results.m_nScore = 2000;
    {
        COptions options;
        // In its own scope, so the window is destroyed before the globals are restored.
        CKorvaneDlg dlg(options);
        dlg.OnInitDialog();
        dlg.show();
        ASSERT_NE(g_pDlgGraph, nullptr);
        // The file saved from a default database with slot 2 filled loads as three entries.
        EXPECT_EQ(g_GraphData.m_nNumber, 3);
        dlg.OnPageButton(ID_PAGE_GRAPH);
        g_pDlgGraph->SystemList(0)->setCurrentIndex(1);
        EXPECT_EQ(g_pDlgGraph->Bar(0)->DisplayText(), "2,000 Pellix");
        // The reference 2400 against the user's 2000 gives 120.0%.
        EXPECT_EQ(g_pDlgGraph->Bar(1)->DisplayText(), "2,400 Pellix, 120.0%");
    }
    g_GraphData = savedDatabase;
    g_Results = savedResults;
}

// The Add-system dialog on its own.
struct AddDialog {
    CGraphData database;
    CResults results;
    COptions options;
    std::unique_ptr<CAddDialog> dlg;
    AddDialog()
    {
        options.m_strManufacturer = "ACME Computers";
        options.m_strProductName = "Workstation 9";
        options.m_strCPUName = "AMD Athlon\u2122 XP 2000+";
        options.m_strMotherboard = "A7V333";
        options.m_strOS = "Debian GNU/Linux 12";
        // 512 MiB of physical memory, shown in the memory field as "512 MB".
        options.m_dwTotalPhys = 512ull << 20;
    }
    CAddDialog& Open()
    {
        // A new dialog on each call. Its fields are filled from options when it is built, so
        // options must be set first.
        dlg = std::make_unique<CAddDialog>(options, database, results);
        return *dlg;
    }
    QLineEdit* Field(int id) { return GetDlgItem<QLineEdit>(dlg.get(), id); }
    void Add() { GetDlgItem<QPushButton>(dlg.get(), CAddDialog::IDC_ADD)->click(); }
};

TEST(AddDialog, FieldsStartFromTheSystemInformation)
{
    AddDialog a;
    const struct {
        std::uint64_t bytes;
        const char* text;
    } memories[] = {{0, "0 MB"},
                    {16ull << 30, "16384 MB"},
                    {(512ull << 20) + 1048575, "512 MB"},
                    {512ull << 20, "512 MB"}};
    for (const auto& m : memories) {
        a.options.m_dwTotalPhys = m.bytes;
        a.Open();
        EXPECT_EQ(a.Field(CAddDialog::IDC_MEMORY)->text(), m.text);
    }
    // The checks after the loop read the dialog from its last opening.
    EXPECT_EQ(a.dlg->windowTitle(), "Please enter your system information...");
    EXPECT_EQ(a.Field(CAddDialog::IDC_DESCRIPTION)->text(), "ACME Computers");
    EXPECT_EQ(a.Field(CAddDialog::IDC_PRODUCT_NAME)->text(), "Workstation 9");
    EXPECT_EQ(a.Field(CAddDialog::IDC_CPU)->text(), "AMD Athlon\u2122 XP 2000+");
    EXPECT_EQ(a.Field(CAddDialog::IDC_MOTHERBOARD)->text(), "A7V333");
    EXPECT_EQ(a.Field(CAddDialog::IDC_OS)->text(), "Debian GNU/Linux 12");
    for (int id : {CAddDialog::IDC_L1, CAddDialog::IDC_L2, CAddDialog::IDC_CHIPSET,
                   CAddDialog::IDC_COMMENTS})
        EXPECT_EQ(a.Field(id)->text(), "") << id;
}

TEST(AddDialog, AddStoresTheSystemAndRewritesTheFile)
{
    InTempDir dir;
    MessageBoxes boxes;
    AddDialog a;
    a.Open();
    // The angle brackets test that the field is escaped in the file, as checked below.
    a.Field(CAddDialog::IDC_L1)->setText(QStringLiteral("64KB <split>"));
    a.Field(CAddDialog::IDC_MEMORY)->setText(QStringLiteral("512 MB DDR PC2100"));
    a.Add();
    EXPECT_EQ(a.dlg->result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.shown.empty());
    // The added system takes slot 2, the first one after the built-in system, and the count grows
    // to 3.
    EXPECT_EQ(a.database.m_nNumber, 3);
    // The short description comes from the product name field, and the long one from the
    // manufacturer's description field.
    EXPECT_EQ(a.database.m_strShortDes[2], "Workstation 9");
    EXPECT_EQ(a.database.m_strLongDes[2], "ACME Computers");
    EXPECT_EQ(a.database.m_strL1[2], "64KB <split>");
    EXPECT_EQ(a.database.m_strMemorySize[2], "512 MB DDR PC2100");
    // The whole memory field goes into the size; the type stays empty.
    EXPECT_EQ(a.database.m_strMemoryType[2], "");
    // A system added before any run stores zero for every metric.
    for (int k = 0; k < kGraphMetrics; ++k)
        EXPECT_EQ(a.database.m_nValue[k][2], 0) << "before any run, metric " << k;

    const QByteArray file = dir.Read();
    EXPECT_TRUE(file.contains("<Number>3</Number>"));
    EXPECT_TRUE(file.contains("<System ID=\"2\">\r\n<ShortDes>Workstation 9</ShortDes>"));
    EXPECT_TRUE(file.contains("<CPU>AMD Athlon\x99 XP 2000+</CPU>"))
        << "code page 1252 in the file";
    EXPECT_TRUE(file.contains("<L1>64KB &lt;split&gt;</L1>"));
    // Empty fields are written as self-closing elements.
    EXPECT_TRUE(file.contains("<Chipset/>\r\n<L1>"));
    EXPECT_TRUE(file.contains("<MemoryType/>\r\n<OS>Debian GNU/Linux 12</OS>"));

    // A second opening takes the next slot, with the results of a run.
    a.results.m_nScore = 2100;
    // A ratio of 1.5 is stored as 150 hundredths.
    a.results.m_dRatio = 1.5;
    a.Open();
    a.Add();
    EXPECT_EQ(a.database.m_nNumber, 4);
    EXPECT_EQ(a.database.m_nValue[0][3], 2100);
    EXPECT_EQ(a.database.m_nValue[1][3], 150);
    EXPECT_TRUE(dir.Read().contains("<Number>4</Number>"));
    EXPECT_TRUE(dir.Read().contains("<System ID=\"3\">"));
}

TEST(AddDialog, CancelAddsNothing)
{
    InTempDir dir;
    AddDialog a;
    a.Open();
    // Cancel leaves the count at 2 and writes no file.
    GetDlgItem<QPushButton>(a.dlg.get(), IDCANCEL)->click();
    EXPECT_EQ(a.dlg->result(), QDialog::Rejected);
    EXPECT_EQ(a.database.m_nNumber, 2);
    EXPECT_FALSE(QFile::exists(dir.File()));
}

TEST(AddDialog, AFailedWriteIsShownAndTheSystemStaysInMemory)
{
    InTempDir dir;
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("results.xml")));  // nothing can replace a directory
    MessageBoxes boxes;
    AddDialog a;
    a.Open();
    a.Add();
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The usual message, and the reason on a line of its own.
    EXPECT_EQ(boxes.shown[0].section(QLatin1Char('\n'), 0, 0), "File could not be opened ");
    EXPECT_NE(boxes.shown[0].section(QLatin1Char('\n'), 1).indexOf("results.xml"), -1)
        << boxes.shown[0].toStdString();
    // The dialog is still accepted, and the system stays in memory in slot 2 although the file was
    // not written.
    EXPECT_EQ(a.dlg->result(), QDialog::Accepted);
    EXPECT_EQ(a.database.m_nNumber, 3);
    EXPECT_EQ(a.database.m_strShortDes[2], "Workstation 9");
}

// The message gives the count and the systems as they are: a file's count
// above the systems in it fills the database with fewer.
TEST(AddDialog, AFullDatabaseTakesNoFurtherSystem)
{
    const struct {
        const char* file;  // results.xml as loaded, or none: 49 systems held
        const char* message;
    } cases[] = {
        {nullptr, "The reference database is full: it holds 49 systems, and no more can be added."},
        {"<Korvane_Result>1<Number>50</Number><Data/></Korvane_Result>",
         "The reference database is full: \"results.xml\" gives a count of 50 but holds 0 "
         "systems, and no more can be added."},
        {"<Korvane_Result>1<Number>99</Number><Data><System/></Data></Korvane_Result>",
         "The reference database is full: \"results.xml\" gives a count of 99 but holds 1 "
         "system, and no more can be added."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        InTempDir dir;
        MessageBoxes boxes;
        AddDialog a;
        if (c.file) {
            dir.Write(c.file);
            // Loading a file whose count is above what it holds leaves the count at kGraphSlots.
            // The dialog then refuses the Add and names both figures.
            a.database.LoadDatabase(CDlgGraph::kDatabaseFile);
        } else {
            a.database.m_nNumber = kGraphSlots;
        }
        a.Open();
        a.Add();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].toStdString(), c.message);
        EXPECT_EQ(a.database.m_nNumber, kGraphSlots);
        // A refused Add does not accept the dialog, and the file is left byte for byte as it was.
        EXPECT_NE(a.dlg->result(), QDialog::Accepted);
        if (c.file)
            EXPECT_EQ(dir.Read(), QByteArray(c.file)) << "nothing written";
        else
            EXPECT_FALSE(QFile::exists(dir.File()));
    }
}

// The whole flow: "&Add..." on the page, the dialog filled in as a user
// does, and the new system in the lists once the program reads the file again.
TEST(GraphPage, AddedSystemAppearsAfterTheNextStart)
{
    InTempDir dir;
    Page p;
    p.options.m_strProductName = "My box";
    // 1 GiB, shown in the memory field as "1024 MB".
    p.options.m_dwTotalPhys = 1ull << 30;
    p.results.m_nScore = 2500;
    p.page.show();

    bool sawDialog = false;
    // Clicking "&Add..." runs the dialog modally and does not return until it closes. A timer
    // inside that modal loop fills it in and presses Add, once only, guarded by sawDialog.
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<CAddDialog*>(QApplication::activeModalWidget());
        if (!dlg || sawDialog)
            return;
        sawDialog = true;
        EXPECT_EQ(GetDlgItem<QLineEdit>(dlg, CAddDialog::IDC_MEMORY)->text(), "1024 MB");
        GetDlgItem<QLineEdit>(dlg, CAddDialog::IDC_L2)->setText(QStringLiteral("256KB"));
        GetDlgItem<QLineEdit>(dlg, CAddDialog::IDC_CHIPSET)->setText(QStringLiteral("VIA KT333"));
        GetDlgItem<QPushButton>(dlg, CAddDialog::IDC_ADD)->click();
    });
    timer.start();
    // If the dialog never closes, any modal widget is closed after 10 seconds so the test cannot
    // hang.
    QTimer::singleShot(10000, [] {
        if (auto* w = QApplication::activeModalWidget())
            w->close();
    });
    GetDlgItem<QPushButton>(&p.page, CDlgGraph::IDC_ADD)->click();
    timer.stop();
    ASSERT_TRUE(sawDialog);
    EXPECT_EQ(p.database.m_nNumber, 3);
    // The page filled its lists when it was created, so the new system appears only in a page
    // created after the file was written.
    EXPECT_EQ(p.page.SystemList(0)->count(), 1) << "the lists are filled once, at creation";

    Page next;
    ASSERT_EQ(next.page.SystemList(0)->count(), 2);
    EXPECT_EQ(next.page.SystemList(0)->itemText(1), "My box");
    next.page.SystemList(0)->setCurrentIndex(1);
    next.Refresh();
    // The new page has fresh results with no score, so bar 2 shows the saved 2500 with no
    // percentage.
    EXPECT_EQ(next.BarText(1), "2,500 Pellix") << "no run in the new start: no percentage";
    EXPECT_EQ(next.page.SystemInfoText(2).section(QLatin1Char('\n'), 3, 5),
              " Chipset:\t\tVIA KT333\n L1 Cache:\t\t\n L2 Cache:\t\t256KB");
}

}  // namespace

namespace {

// Lines that hold one of the user's systems, counted as grep -c counts them;
// a UTF-16 file is decoded first.
int UserSystemLines(const QByteArray& bytes)
{
    // A leading FF FE marks UTF-16 little-endian. The rest is decoded in two-byte units, and an
    // odd last byte is dropped. Any other file is read as Latin-1.
    QString text =
        bytes.startsWith("\xFF\xFE")
            ? QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                 (bytes.size() - 2) / 2)
            : QString::fromLatin1(bytes);
    int n = 0;
    // A line counts once however many systems it holds, as with grep -c.
    for (const QString& line : text.split(QLatin1Char('\n')))
        n += line.contains(QStringLiteral("<ShortDes>user system")) ? 1 : 0;
    return n;
}

QByteArray UsersDatabase()
{
    // Three user systems in slots 1 to 3, with scores 1000, 2000 and 3000, and a count of 4.
    CGraphData users;
    users.m_nNumber = 1;
    for (int i = 1; i <= 3; ++i) {
        users.m_strShortDes[users.m_nNumber] = "user system " + std::to_string(i);
        users.m_nValue[0][users.m_nNumber] = 1000 * i;
        ++users.m_nNumber;
    }
    users.m_nNumber = 4;
    const std::string xml = users.BuildDatabaseXml();
    return QByteArray(xml.data(), static_cast<qsizetype>(xml.size()));
}

}  // namespace

// The warning at start puts each problem of the database on a line of its
// own: a file not read whole (its reason, then what an Add does), and each
// copy of the file's old content that an ended write left.
TEST(GraphPage, TheDatabaseWarningPutsEachProblemOnItsOwnLine)
{
    const struct {
        const char* name;
        bool whole;
        std::vector<const char*> copies;
    } cases[] = {
        {"not read whole", false, {}},
        {"one copy left", true, {".results.xml.000001.old"}},
        {"two copies left", true, {".results.xml.000001.old", ".results.xml.000002.old"}},
        {"not read whole and one copy left", false, {".results.xml.000001.old"}},
        {"not read whole and two copies left",
         false,
         {".results.xml.000001.old", ".results.xml.000002.old"}},
    };
    // The same bytes serve every case: as the file, and as each left-over copy.
    const QByteArray users = UsersDatabase();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InTempDir dir;
        // Appending "<<" after the last element makes the file fail to read whole.
        dir.Write(c.whole ? users : users + "<<");
        const QDir here = QFileInfo(dir.File()).dir();
        // Copies named like those an ended write leaves beside the file.
        for (const char* copy : c.copies) {
            QFile f(here.filePath(QString::fromLatin1(copy)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(users);
        }
        Page p;
        const QStringList lines = p.page.DatabaseProblem().split(QLatin1Char('\n'));
        // Two lines for a file not read whole, plus one per copy. A file not read whole with two
        // copies gives four lines.
        ASSERT_EQ(lines.size(), static_cast<qsizetype>((c.whole ? 0 : 2) + c.copies.size()))
            << p.page.DatabaseProblem().toStdString();
        qsizetype at = 0;
        if (!c.whole) {
            EXPECT_TRUE(lines[0].startsWith(QStringLiteral("The reference database \"") +
                                            dir.File() +
                                            QStringLiteral("\" could not be read "
                                                           "whole: ")))
                << lines[0].toStdString();
            EXPECT_TRUE(lines[1].startsWith(QStringLiteral("The Graph page shows the systems")))
                << lines[1].toStdString();
            at = 2;
        }
        for (const char* copy : c.copies) {
            const QString& line = lines[at++];
            EXPECT_TRUE(line.startsWith(QStringLiteral("A write of \"") + dir.File() +
                                        QStringLiteral("\" did not complete")))
                << line.toStdString();
            EXPECT_NE(line.indexOf(QStringLiteral("is kept in \"") +
                                   here.filePath(QString::fromLatin1(copy)) +
                                   QStringLiteral("\". See whether")),
                      -1)
                << line.toStdString();
            EXPECT_TRUE(line.endsWith(QStringLiteral("remove it once it is not needed.")))
                << line.toStdString();
        }
    }
}

// The program started over a results.xml it cannot read whole, or beside a
// copy of its old content that an ended write left, says so once, naming the
// file (and the copy); "&Add..." then keeps every system of the user's on
// disk, and the copy.
TEST(GraphPage, ADatabaseNotReadWholeIsReportedAtStartAndAddKeepsTheUsersSystems)
{
    const QByteArray users = UsersDatabase();
    // The offset of the second system, where the stray "<<" is put between two systems.
    const qsizetype second = users.indexOf("<System ID=\"2\">");
    // The FF FE mark, then each byte followed by a zero byte. The XML becomes UTF-16 little-endian
    // with every code unit below 0x100.
    QByteArray utf16("\xFF\xFE", 2);
    for (char c : users) {
        utf16.append(c);
        utf16.append('\0');
    }
    const struct {
        const char* name;
        // Empty bytes stand for a FIFO made with mkfifo in the temporary directory, so the file is
        // not a regular file.
        QByteArray bytes;  // empty: a FIFO
        const char* reason;
        // A copy of the file's old content that an ended write left beside
        // it, in a file that reads whole.
        bool leftOverCopy = false;
    } cases[] = {
        {"a stray << between two systems", users.left(second) + "<<\r\n" + users.mid(second),
         "damaged from line"},
        {"a UTF-16 copy", utf16, "UTF-16"},
        {"a FIFO", QByteArray(), "not a regular file"},
        {"a copy an ended write left", users,
         "A write of \"%1\" did not complete, or could not remove its copy; the content the file "
         "had before it is kept in \"%2\".",
         true},
    };
    const CGraphData savedDatabase = g_GraphData;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InTempDir dir;
        if (c.bytes.isEmpty())
            ASSERT_EQ(::mkfifo("results.xml", 0644), 0);
        else
            dir.Write(c.bytes);
        // The copy sits beside the file, but it is written only in the case that needs it.
        const QString copy = QFileInfo(dir.File()).dir().filePath(".results.xml.123456.old");
        if (c.leftOverCopy) {
            QFile f(copy);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        // For the left-over copy, the expected reason is the full sentence with the file in %1 and
        // the copy in %2.
        const QString reason =
            c.leftOverCopy ? QString::fromUtf8(c.reason).arg(dir.File(), copy) : c.reason;
        // A FIFO is not read: opening it for reading blocks until a writer appears.
        const int before = c.bytes.isEmpty() ? 0 : UserSystemLines(dir.Read());
        // A fresh global database, so the window loads the file of this case.
        g_GraphData = CGraphData();
        MessageBoxes boxes;
        QElapsedTimer started;
        started.start();
        const COptions savedOptions = g_Options;
        g_Options.m_strProductName = "Added at this start";  // the Add dialog starts from it
        // Restores g_Options on every way out of the iteration, including an ASSERT's early
        // return.
        struct Restore {
            const COptions& saved;
            ~Restore() { g_Options = saved; }
        } restore{savedOptions};
        COptions options;
        CKorvaneDlg dlg(options);
        dlg.OnInitDialog();
        dlg.show();
        // The start-up message may come after the window shows, so events are pumped until the
        // first box or for up to 10 seconds.
        while (boxes.shown.empty() && started.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        const qint64 waited = started.elapsed();
        ASSERT_EQ(boxes.shown.size(), 1u) << "one message at start";
        EXPECT_NE(boxes.shown[0].indexOf(dir.File()), -1) << boxes.shown[0].toStdString();
        EXPECT_NE(boxes.shown[0].indexOf(reason), -1) << boxes.shown[0].toStdString();
        std::cout << "[ SHOWN    ] " << c.name << ", after " << waited
                  << " ms: " << boxes.shown[0].toStdString() << "\n";

        // "&Add...", and "&Add" in its dialog.
        dlg.OnPageButton(ID_PAGE_GRAPH);
        QTimer timer;
        timer.setInterval(20);
        // As on the page, the timer presses Add inside the modal dialog that the click below
        // opens.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto* add = qobject_cast<CAddDialog*>(QApplication::activeModalWidget()))
                GetDlgItem<QPushButton>(add, CAddDialog::IDC_ADD)->click();
        });
        timer.start();
        GetDlgItem<QPushButton>(g_pDlgGraph, CDlgGraph::IDC_ADD)->click();
        timer.stop();

        // Adding over a FIFO fails with the usual open message, and the FIFO is left untouched.
        if (c.bytes.isEmpty()) {
            ASSERT_EQ(boxes.shown.size(), 2u);
            EXPECT_TRUE(boxes.shown[1].startsWith(QStringLiteral("File could not be opened \n")))
                << boxes.shown[1].toStdString();
            std::cout << "[ SHOWN    ] on Add: " << boxes.shown[1].toStdString() << "\n";
            struct stat st {};
            ASSERT_EQ(::stat("results.xml", &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO is left alone";
            continue;
        }
        if (c.leftOverCopy) {
            // The Add goes through, names the copy again and leaves it.
            ASSERT_EQ(boxes.shown.size(), 2u);
            // The copy is named by a path relative to the current directory.
            EXPECT_NE(boxes.shown[1].indexOf(QStringLiteral("in \"./.results.xml.123456.old\", "
                                                            "which is left as it is")),
                      -1)
                << boxes.shown[1].toStdString();
            std::cout << "[ SHOWN    ] on Add: " << boxes.shown[1].toStdString() << "\n";
            QFile kept(copy);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), c.bytes) << "the copy is left as it is";
            EXPECT_TRUE(dir.Read().contains("<ShortDes>Added at this start</ShortDes>"));
            continue;
        }
        // The add goes through and says that the old content was kept.
        ASSERT_EQ(boxes.shown.size(), 2u);
        // In the other cases the Add rewrites the file and keeps the old bytes in
        // "results.xml.bak".
        EXPECT_NE(boxes.shown[1].indexOf(QStringLiteral("was kept in \"results.xml.bak\"")), -1)
            << boxes.shown[1].toStdString();
        QFile backup(dir.File() + QStringLiteral(".bak"));
        ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
        const QByteArray kept = backup.readAll();
        EXPECT_EQ(kept, c.bytes) << "the user's bytes are kept beside the file";
        const QByteArray now = dir.Read();
        EXPECT_TRUE(now.contains("<ShortDes>Added at this start</ShortDes>"));
        std::cout << "[ COUNTS   ] user systems before: " << before << ", after: results.xml "
                  << UserSystemLines(now) << ", results.xml.bak " << UserSystemLines(kept) << "\n";
        // Every user system that was in the file before the Add is still in the backup.
        EXPECT_EQ(UserSystemLines(kept), before);
    }
    // Puts back the global database that the iterations replaced.
    g_GraphData = savedDatabase;
}
