// The program's frame: the data directory, the main window with its navigation
// bar and pages, the Main page's texts and score digits, help and splash.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "FocusRing.h"
#include "Keyboard.h"
#include "core/Options.h"
#include "ui/CKorvaneApp.h"
#include "ui/CKorvaneDlg.h"
#include "ui/CSplashDlg.h"
#include "ui/MessageBox.h"
#include "ui/pages/CDlgMain.h"
#include "ui/pages/CPropertyPage.h"
#include "res/ResourceIds.h"
#include "res/ResourceRegistry.h"
#include "ui/widgets/CDigitST.h"
#include "ui/widgets/CLabel.h"
#include "ui/widgets/OutlookBar.h"

namespace {

TEST(DataDirectory, FromTheCommandLine)
{
    const struct {
        const char* line;
        const char* dir;
    } cases[] = {
        {"\"/opt/Tools/Bench/korvane\"", "/opt/Tools/Bench"},
        {"  /opt/korvane  ", "/opt"},
        {"\"/home/a b/korvane\"", "/home/a b"},
        {"korvane", ""},  // started through PATH
        {"", ""},
        {"korvane /data/x/y", "korvane /data/x"},  // an argument moves the cut
        {"/korvane", ""},
        {"\"/opt/\"Bench\"/korvane\"", "/opt/Bench"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataDirectoryFromCommandLine(c.line), c.dir) << c.line;
}

TEST(DataDirectory, CommandLineQuotesPathsWithSpaces)
{
    char a0[] = "/home/a b/korvane";
    char a1[] = "x";
    char* argv[] = {a0, a1};
    EXPECT_EQ(ProcessCommandLine(2, argv), "\"/home/a b/korvane\" x");
    EXPECT_EQ(DataDirectoryFromCommandLine(ProcessCommandLine(1, argv)), "/home/a b");
}

COptions SampleOptions()
{
    COptions o;
    o.m_strCPUName = "Example <b>CPU</b> \xC2\xAE 3000";
    o.m_strFamilyID = "6";
    o.m_strModelID = "15";
    o.m_strStepping = "";
    o.m_strVendorID = "GenuineIntel";
    o.m_strL1Cache = "32 KB";
    o.m_strL2Cache = "4096 KB";
    o.m_dCPUSpeed = 1130.0;
    o.m_dwTotalPhys = 256ull << 20;  // 262,144 KB
    o.m_dwAvailPhys = 8ull << 30;    // beyond 32 bits: still grouped
    o.m_dwTotalVirtual = 1000;       // below 1 KB
    o.m_dwAvailVirtual = 2047ull << 20;
    return o;
}

struct MainWindow {
    COptions options = SampleOptions();
    CKorvaneDlg dlg{options};
    MainWindow()
    {
        dlg.OnInitDialog();
        dlg.show();
    }
    std::vector<bool> Visible() const
    {
        std::vector<bool> v;
        for (CPropertyPage* p : dlg.Pages())
            v.push_back(p->isVisible());
        return v;
    }
};

TEST(MainWindow, NavigationBarShowsExactlyOnePage)
{
    MainWindow w;
    OutlookBar* bar = w.dlg.Bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->PaneText(), "Benchmark");
    ASSERT_EQ(bar->ButtonCount(), 5);
    const char* names[] = {"Main", "Results", "Graph", "Options", "About"};
    for (int i = 0; i < 5; ++i) {
        QToolButton* b = bar->Button(ID_PAGE_MAIN + i);
        ASSERT_NE(b, nullptr) << names[i];
        EXPECT_EQ(b->text(), names[i]);
        EXPECT_FALSE(b->icon().isNull()) << names[i];
    }
    EXPECT_EQ(w.Visible(), (std::vector<bool>{true, false, false, false, false}));

    // Graph, Main, then the shown page's button again, then each in turn.
    const int clicks[] = {ID_PAGE_GRAPH,   ID_PAGE_MAIN,  ID_PAGE_MAIN, ID_PAGE_RESULTS,
                          ID_PAGE_OPTIONS, ID_PAGE_ABOUT, ID_PAGE_ABOUT};
    for (int id : clicks) {
        bar->Button(id)->click();
        std::vector<bool> expected(5, false);
        expected[id - ID_PAGE_MAIN] = true;
        EXPECT_EQ(w.Visible(), expected) << "after button " << id;
    }
    // Every page carries its caption bar with its title.
    const char* titles[] = {"Main", "Results", "Graph", "Options", "About"};
    for (int i = 0; i < 5; ++i) {
        CaptionBar* cap = w.dlg.Pages()[i]->CaptionBarWidget();
        ASSERT_NE(cap, nullptr);
        EXPECT_EQ(cap->GetText(), titles[i]);
        EXPECT_EQ(cap->GetBackColor(), 0x00FA6400u);
        EXPECT_EQ(cap->GetBarStyle() & CaptionBar::CBRS_GRIPPER, 0u);
        const bool top = cap->GetBarStyle() & CaptionBar::CBRS_BORDER_TOP;
        EXPECT_EQ(top, i != 0) << titles[i];
    }
}

// The keyboard in the navigation bar: Tab from "OK" reaches its first
// button, Down the next one, Space opens that button's page; the button with
// the focus, and only it, carries a dotted focus rectangle in white inside its
// edge.
TEST(MainWindow, NavigationBarMarksTheButtonWithTheKeyboardFocus)
{
    MainWindow w;
    QApplication::setActiveWindow(&w.dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.dlg));
    // The share of white pixels on the ring where the focus rectangle goes.
    const auto whiteOnRing = [](QToolButton* b) {
        const QImage image = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return ShareOnRing(image, b->rect().adjusted(3, 3, -4, -4),
                           [](QRgb pixel) { return qGray(pixel) > 240; });
    };
    OutlookBar* bar = w.dlg.Bar();
    QToolButton* main = bar->Button(ID_PAGE_MAIN);
    QToolButton* results = bar->Button(ID_PAGE_RESULTS);
    EXPECT_LT(whiteOnRing(main), 0.1) << "no mark before the keyboard moves the focus";

    Press(w.dlg, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), main);
    EXPECT_GT(whiteOnRing(main), 0.4);
    Press(w.dlg, Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), results);
    EXPECT_GT(whiteOnRing(results), 0.4);
    EXPECT_LT(whiteOnRing(main), 0.1);

    Press(w.dlg, Qt::Key_Space);
    EXPECT_EQ(w.Visible(), (std::vector<bool>{false, true, false, false, false}));
}

TEST(MainWindow, PagesFillTheirFrameAndTheBarItsColumn)
{
    MainWindow w;
    QWidget* frame = GetDlgItem<QWidget>(&w.dlg, CKorvaneDlg::IDC_PAGE_FRAME);
    ASSERT_NE(frame, nullptr);
    for (CPropertyPage* p : w.dlg.Pages())
        EXPECT_EQ(p->geometry(), frame->geometry());
    QWidget* col = GetDlgItem<QWidget>(&w.dlg, CKorvaneDlg::IDC_BAR_FRAME);
    ASSERT_NE(col, nullptr);
    EXPECT_FALSE(col->isVisible());
    EXPECT_EQ(w.dlg.Bar()->geometry().left(), col->geometry().left());
    EXPECT_EQ(w.dlg.Bar()->height(), w.dlg.height() - 2 * col->geometry().top());
    EXPECT_EQ(w.dlg.windowTitle(), "Korvane [BETA]");
}

TEST(MainPage, ShowsTheRecordInItsFormats)
{
    MainWindow w;
    CDlgMain* page = g_pDlgMain;
    ASSERT_NE(page, nullptr);
    const struct {
        int id;
        const char* text;
    } cases[] = {
        {CDlgMain::IDC_CPUNAME, "Example <b>CPU</b> \xC2\xAE 3000"},
        {CDlgMain::IDC_FAMILY, "6"},
        {CDlgMain::IDC_MODEL, "15"},
        {CDlgMain::IDC_STEPPING, ""},  // an empty text replaces the template's "N/A"
        {CDlgMain::IDC_SPEED, "1130.00 MHz"},
        {CDlgMain::IDC_VENDOR, "GenuineIntel"},
        {CDlgMain::IDC_L1CACHE, "32 KB"},
        {CDlgMain::IDC_L2CACHE, "4096 KB"},
        {CDlgMain::IDC_TOTALPHYS, "262,144 KB"},
        {CDlgMain::IDC_AVAILPHYS, "8,388,608 KB"},
        {CDlgMain::IDC_TOTALVIRTUAL, "N/A KB"},
        {CDlgMain::IDC_AVAILVIRTUAL, "2,096,128 KB"},
    };
    for (const auto& c : cases) {
        CLabel* label = GetDlgItem<CLabel>(page, c.id);
        ASSERT_NE(label, nullptr) << c.id;
        EXPECT_EQ(label->text(), QString::fromUtf8(c.text)) << c.id;
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << c.id;
        EXPECT_EQ(label->TextColor(), 0x7D877Du) << c.id;
        EXPECT_EQ(label->BackgroundColor(), 0xF0FBFFu) << c.id;
        EXPECT_TRUE(label->LabelFont().bold()) << c.id;
    }
    EXPECT_NE(GetDlgItem<QPushButton>(page, CDlgMain::IDC_RUNTEST), nullptr);
}

TEST(MainPage, ScoreDigitsShowFiveCells)
{
    MainWindow w;
    CDigitST* digits = g_pDlgMain->ScoreDigits();
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->size(), QSize(136, 40));
    const struct {
        int value;
        const char* shown;
    } cases[] = {{0, "    0"}, {7, "    7"}, {1956, " 1956"}, {123456, "23456"}, {-42, "  -42"}};
    for (const auto& c : cases) {
        digits->SetValue(c.value, true);
        EXPECT_EQ(digits->DisplayText(), c.shown) << c.value;
    }
    // The cells are drawn from the strip: a blank cell and a "7" differ.
    digits->SetValue(7, true);
    const QImage img = digits->grab().toImage();
    EXPECT_NE(img.copy(3, 3, 26, 34), img.copy(3 + 4 * 26, 3, 26, 34));
}

TEST(MainWindow, HelpOpensTheFileBesideTheProgramOrSaysWhy)
{
    MainWindow w;
    std::vector<QString> messages;
    SetMessageBoxHandler([&](QWidget*, const QString& text, int) {
        messages.push_back(text);
        return IDOK_ANSWER;
    });
    std::vector<QString> opened;
    bool openerWorks = true;
    CKorvaneDlg::SetHelpOpener([&](const QString& path) {
        opened.push_back(path);
        return openerWorks;
    });
    const QString path = CKorvaneDlg::HelpFilePath();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".CHM")));
    QFile::remove(path);

    w.dlg.OnHelp();  // missing
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("missing")));
    EXPECT_TRUE(opened.empty());

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    w.dlg.OnHelp();  // present and opened
    EXPECT_EQ(opened, std::vector<QString>{path});
    EXPECT_EQ(messages.size(), 1u);

    openerWorks = false;
    w.dlg.OnHelp();  // present, nothing opens it
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].contains(QStringLiteral("No program")));

    QFile::remove(path);
    SetMessageBoxHandler({});
    CKorvaneDlg::SetHelpOpener({});
}

TEST(Splash, ShowsItsBitmapAndStatusInsideAThinBlackBorder)
{
    CSplashDlg splash;
    ASSERT_NE(splash.StatusLabel(), nullptr);
    EXPECT_EQ(splash.StatusLabel()->text(), "Scanning System...");
    EXPECT_TRUE(splash.StatusLabel()->IsTransparent());
    EXPECT_TRUE(splash.HasBackground());

    // The client area, with a black line of one pixel around it; the bitmap
    // is centred in the client area and reaches the line on every side.
    const QRect client = splash.contentsRect();
    EXPECT_EQ(client.topLeft(), QPoint(1, 1));
    EXPECT_EQ(splash.size(), client.size() + QSize(2, 2));
    // Every control stands where its template puts it in the client area,
    // clear of the line.
    const DialogUnits units(splash.font());
    for (const DlgControl& c : CSplashDlg::Template().controls) {
        const QWidget* control = GetDlgItem(&splash, c.id);
        ASSERT_NE(control, nullptr) << c.id;
        const QPoint expected = units.ToPixels(c.x, c.y, c.cx, c.cy).topLeft() + client.topLeft();
        EXPECT_EQ(control->pos(), expected)
            << "control " << c.id << " at " << control->x() << "," << control->y() << ", not "
            << expected.x() << "," << expected.y();
        EXPECT_EQ(control->size(), units.ToPixels(c.x, c.y, c.cx, c.cy).size()) << c.id;
        EXPECT_TRUE(client.contains(control->geometry())) << c.id;
    }
    const QImage image = splash.grab().toImage();
    ASSERT_EQ(image.size(), splash.size());
    const int w = image.width();
    const int h = image.height();
    for (int x = 0; x < w; ++x) {
        EXPECT_EQ(image.pixelColor(x, 0), QColor(Qt::black)) << x;
        EXPECT_EQ(image.pixelColor(x, h - 1), QColor(Qt::black)) << x;
    }
    for (int y = 0; y < h; ++y) {
        EXPECT_EQ(image.pixelColor(0, y), QColor(Qt::black)) << y;
        EXPECT_EQ(image.pixelColor(w - 1, y), QColor(Qt::black)) << y;
    }
    const QImage bitmap = ResourceRegistry::Bitmap(IDB_SPLASH);
    const QPoint offset = client.topLeft() + QPoint((client.width() - bitmap.width()) / 2,
                                                    (client.height() - bitmap.height()) / 2);
    for (const QPoint p : {QPoint(1, 1), QPoint(w - 2, 1), QPoint(1, h - 2), QPoint(w - 2, h - 2),
                           QPoint(w / 2, 1), QPoint(1, h / 2)}) {
        ASSERT_TRUE(bitmap.rect().contains(p - offset)) << p.x() << "," << p.y();
        EXPECT_EQ(image.pixelColor(p), bitmap.pixelColor(p - offset)) << p.x() << "," << p.y();
    }
}

TEST(Startup, ScanFillsTheRecordAndKeepsTheDataDirectory)
{
    COptions o;
    o.m_strAppDir = "/some/dir";
    CKorvaneApp::ScanSystem(o);
    EXPECT_EQ(o.m_strAppDir, "/some/dir");
    EXPECT_GT(o.m_nProcessors, 0u);
    EXPECT_GT(o.m_dwTotalPhys, 0u);
}

}  // namespace
