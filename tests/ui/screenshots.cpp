// Writes pictures of the program, for looking at (not a test): the splash; the
// main window with a score and each of its pages (the Results page after the
// sample run, the Graph page comparing it with two reference systems and one
// system's balloon, and with the MMX and the SSE metric, whose texts are the
// longest the bars show, each bar's text width and type size printed beside
// its bar's; the Options page, the About page with the pointer away from and
// over the web link, and the message when no program opens the mail link); a
// selected row of the Results list, with the list focused and not; the
// list's keyboard focus after Tab (its first row) and after a refill (no row
// current); the navigation bar with the keyboard focus on a button (after
// Tab, and Down), on the Graph and Main pages and on each of the About page's
// links; the Add and Send dialogs, also with long texts, and the Send dialog's
// comment box with its scroll bar;
// a run with a scripted engine (the progress dialog part way, the Results page
// in the middle of the run, the Main page after it); the widgets demo; and the
// printed results report (PDF, and its pages rendered by pdftoppm), on a full
// page and on a short one.
//   screenshots OUTPUT_DIRECTORY
// The pictures are at the display's scale: QT_SCALE_FACTOR=2 takes them at
// twice the size.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEnterEvent>
#include <QEventLoop>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

#include "../print/PdfPrint.h"
#include "../support/RunFakes.h"
#include "../support/SampleRecords.h"
#include "Keyboard.h"
#include "WidgetsDemo.h"
#include "core/Globals.h"
#include "core/refdb/GraphData.h"
#include "core/Settings.h"
#include "print/CResultsPrintJob.h"
#include "ui/AppStyle.h"
#include "res/ResourceIds.h"
#include "ui/CAddDialog.h"
#include "ui/CKorvaneDlg.h"
#include "ui/CSendDlg.h"
#include "ui/CSplashDlg.h"
#include "ui/MessageBox.h"
#include "ui/bench/BenchmarkLauncher.h"
#include "ui/bench/CBenchDlg.h"
#include "ui/pages/CDlgAbout.h"
#include "ui/pages/CDlgGraph.h"
#include "ui/pages/CDlgMain.h"
#include "ui/pages/CDlgResults.h"
#include "ui/widgets/CBalloonHelp.h"
#include "ui/widgets/CBitmapDialog.h"
#include "ui/widgets/CButtonST.h"
#include "ui/widgets/CDigitST.h"
#include "ui/widgets/CListCtrlEx.h"
#include "ui/widgets/CProgressCtrlX.h"
#include "ui/widgets/UrlOpener.h"

namespace {

bool Save(QWidget& w, const QDir& out, const char* name)
{
    QApplication::processEvents();
    const QString path = out.filePath(QString::fromLatin1(name));
    const bool saved = w.grab().save(path);
    std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "cannot write",
                 path.toLocal8Bit().constData());
    return saved;
}

// Prints how wide each of the Graph page's bars draws its text against the
// room inside the bar's edge, in the display's (logical) pixels, and the size
// of the type it is drawn in (one size for the six bars). The drawn width
// comes from the pixels: the columns in which the bar drawn with its text
// differs from the bar drawn without it. "needs" is the text's width in the
// bars' font, which the bars keep while all their texts fit it.
void PrintBarWidths(const char* shot, const CDlgGraph& page)
{
    for (int i = 0; i < CDlgGraph::kBars; ++i) {
        CProgressCtrlX* bar = page.Bar(i);
        const qreal scale = bar->devicePixelRatioF();
        const auto render = [&] {
            QImage image(bar->size() * scale, QImage::Format_RGB32);
            image.setDevicePixelRatio(scale);
            image.fill(Qt::black);
            bar->render(&image);
            return image;
        };
        const QImage with = render();
        const QString text = bar->Text();
        bar->SetText(QString());
        const QImage without = render();
        bar->SetText(text);
        int left = with.width(), right = -1;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        const QFontMetricsF fm(page.BarsFont(), bar);
        std::printf("%s (scale %g) bar %d \"%s\": drawn %.1f px wide (x %.1f to %.1f) in %d px "
                    "type, needs %.1f px in the bars' font (%d px); inside the bar %d px (x 2 "
                    "to %d)\n",
                    shot, scale, i + 1, bar->DisplayText().toUtf8().constData(),
                    (right - left + 1) / scale, left / scale, (right + 1) / scale,
                    bar->DrawnFont().pixelSize(), fm.horizontalAdvance(bar->DisplayText()),
                    page.BarsFont().pixelSize(), bar->width() - 4, bar->width() - 2);
    }
}

// Runs `f` on the GUI thread and waits for it: how the scripted engine, on
// the benchmark thread, takes a picture in the middle of a run.
void OnGuiThread(const std::function<void()>& f)
{
    QMetaObject::invokeMethod(qApp, f, Qt::BlockingQueuedConnection);
}

// The results report printed into OUTPUT/name.pdf and its pages rendered into
// OUTPUT/name-N.png.
bool SaveReport(const QDir& out, const char* name, std::optional<QPageSize> pageSize)
{
    const QString pdf = out.filePath(QString::fromLatin1(name) + QStringLiteral(".pdf"));
    QFile::remove(pdf);
    PdfPrintPlatform platform(pdf);
    platform.pageSize = pageSize;
    if (PrintResultsReport(nullptr, sample::Run()) != 0 || !QFile::exists(pdf)) {
        std::fprintf(stderr, "cannot print %s\n", pdf.toLocal8Bit().constData());
        return false;
    }
    std::printf("wrote %s\n", pdf.toLocal8Bit().constData());
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), pdf,
             out.filePath(QString::fromLatin1(name))});
    return true;
}

// A run of the main window with a scripted engine.
bool SaveRun(const QDir& out, const QString& dataDir)
{
    const COptions savedOptions = g_Options;
    g_Options = sample::Machine();
    g_Options.m_bMMX = g_Options.m_bSSE = g_Options.m_bSSE2 = g_Options.m_b3DNow = true;
    g_Options.m_strAppDir = dataDir.toStdString();
    for (const char* f : {"data.qz", "data.qzw", "data.qzo", "data.qzp"}) {
        QFile file(QDir(dataDir).filePath(QString::fromLatin1(f)));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write("x");
    }
    FakeEngine engine;
    CKorvaneDlg::SetBenchEngine(&engine);
    SetMessageBoxHandler([](QWidget*, const QString&, int) { return IDNO; });

    bool ok = true;
    {
        CKorvaneDlg dlg(g_Options);
        dlg.OnInitDialog();
        dlg.show();
        bool progressSaved = false, midRunSaved = false;
        engine.onCall = [&](BenchTest test) {
            if (test == BenchTest::MemSSE && !progressSaved) {
                progressSaved = true;
                OnGuiThread([&] {
                    CBenchDlg* progress = dlg.Launcher()->Dialog();
                    ok = progress && Save(*progress, out, "bench_progress.png") && ok;
                });
            } else if (test == BenchTest::FFTBench && !midRunSaved) {
                midRunSaved = true;
                OnGuiThread([&] {
                    dlg.OnPageButton(ID_PAGE_RESULTS);
                    ok = Save(dlg, out, "results_mid_run.png") && ok;
                    dlg.OnPageButton(ID_PAGE_MAIN);
                });
            }
        };
        QEventLoop loop;
        QObject::connect(dlg.Launcher(), &BenchmarkLauncher::runFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);  // a stuck run ends
        GetDlgItem<QPushButton>(g_pDlgMain, CDlgMain::IDC_RUNTEST)->click();
        loop.exec();
        ok = progressSaved && midRunSaved && ok;
        ok = Save(dlg, out, "bench_main_after_run.png") && ok;
        engine.onCall = nullptr;
    }
    SetMessageBoxHandler({});
    CKorvaneDlg::SetBenchEngine(nullptr);
    g_Options = savedOptions;
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(new AppStyle);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
        return 2;
    }
    QDir out(QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1])));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }

    // The Graph page reads its reference systems from the current directory:
    // the built-in one and a second, half as fast again.
    QTemporaryDir work;
    if (!work.isValid() || !QDir::setCurrent(work.path()))
        return 1;
    CGraphData file;
    file.m_strShortDes[2] = "Athlon XP 2000+  512MB DDR";
    for (int k = 0; k < kGraphMetrics; ++k)
        file.m_nValue[k][2] = file.m_nValue[k][1] * 3 / 2;
    if (!file.SaveDatabase("results.xml").ok)
        return 1;

    bool ok = true;
    {
        CSplashDlg splash;
        splash.show();
        ok = Save(splash, out, "splash.png") && ok;
    }

    // The About page shows the contact and web links of the settings.
    Settings settings;
    settings.Set(Settings::kContactMail, "contact@site.example");
    settings.Set(Settings::kWebSite, "https://site.example/");
    Settings::Replace(settings);

    g_Results = sample::Run();
    COptions options = sample::Machine();
    {
        CKorvaneDlg dlg(options);
        dlg.OnInitDialog();
        dlg.show();
        g_pDlgMain->ScoreDigits()->SetValue(g_Results.m_nScore, true);

        ok = Save(dlg, out, "main_window.png") && ok;
        dlg.OnPageButton(ID_PAGE_RESULTS);
        ok = Save(dlg, out, "results_page.png") && ok;
        dlg.OnPageButton(ID_PAGE_GRAPH);
        g_pDlgGraph->SystemList(1)->setCurrentIndex(1);
        g_pDlgGraph->SystemList(3)->setCurrentIndex(1);
        ok = Save(dlg, out, "graph_page.png") && ok;
        GetDlgItem<QPushButton>(g_pDlgGraph, CDlgGraph::IDC_INFO_SYSTEM2)->click();
        if (CBalloonHelp* balloon = g_pDlgGraph->Balloon())
            ok = Save(*balloon, out, "graph_balloon.png") && ok;
        else
            ok = false;
        // The built-in reference system, whose texts fill every line.
        GetDlgItem<QPushButton>(g_pDlgGraph, CDlgGraph::IDC_INFO_SYSTEM1)->click();
        if (CBalloonHelp* balloon = g_pDlgGraph->Balloon()) {
            ok = Save(*balloon, out, "graph_balloon_reference.png") && ok;
            balloon->close();
        } else {
            ok = false;
        }
        // The metrics with the longest texts: four-digit rates in
        // " M Instructions/s" with percentages above 100.
        for (const auto& [metric, shot] :
             {std::pair{4, "graph_page_mmx.png"}, std::pair{5, "graph_page_sse.png"}}) {
            g_pDlgGraph->GraphTypeList()->setCurrentIndex(metric);
            ok = Save(dlg, out, shot) && ok;
            PrintBarWidths(shot, *g_pDlgGraph);
        }
        g_pDlgGraph->GraphTypeList()->setCurrentIndex(0);
        dlg.OnPageButton(ID_PAGE_OPTIONS);
        ok = Save(dlg, out, "options_page.png") && ok;
        dlg.OnPageButton(ID_PAGE_ABOUT);
        ok = Save(dlg, out, "about_page.png") && ok;
        if (auto* web = GetDlgItem<CButtonST>(g_pDlgAbout, CDlgAbout::IDC_WEBBUTTON)) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(web, &enter);
            ok = Save(dlg, out, "about_page_hover.png") && ok;
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(web, &leave);
        } else {
            ok = false;
        }
        // A click on the mail link where no program opens it: the message
        // that names the address.
        if (auto* mail = GetDlgItem<CButtonST>(g_pDlgAbout, CDlgAbout::IDC_MAILBUTTON)) {
            SetUrlOpener([](const QString&) { return false; });
            bool saved = false;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (QWidget* box = QApplication::activeModalWidget()) {
                    poll.stop();
                    saved = Save(*box, out, "about_link_not_opened.png");
                    box->close();
                }
            });
            poll.start(20);
            QTimer::singleShot(10000, [] {
                if (QWidget* box = QApplication::activeModalWidget())
                    box->close();
            });
            QTest::mouseClick(mail, Qt::LeftButton);
            poll.stop();
            SetUrlOpener({});
            ok = saved && ok;
        } else {
            ok = false;
        }
    }

    // A click on the first row of the Results list selects it; Tab then takes
    // the focus away from the list.
    {
        CKorvaneDlg dlg(options);
        dlg.OnInitDialog();
        ok = ShowActive(dlg) && ok;
        dlg.OnPageButton(ID_PAGE_RESULTS);
        QApplication::processEvents();
        CListCtrlEx* list = g_pDlgResults->ResultsList();
        const QRect row = list->visualItemRect(list->topLevelItem(0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        ok = Save(dlg, out, "results_selected.png") && ok;
        Press(dlg, Qt::Key_Tab);
        ok = Save(dlg, out, "results_selected_unfocused.png") && ok;
    }
    // Tab past "&Save" gives the Results list the focus, its first row current
    // and framed; a refill while it keeps the focus (the page hidden and shown
    // again) leaves no row current, and the rows' area is framed.
    {
        CKorvaneDlg dlg(options);
        dlg.OnInitDialog();
        ok = ShowActive(dlg) && ok;
        dlg.OnPageButton(ID_PAGE_RESULTS);
        GetDlgItem<QPushButton>(g_pDlgResults, CDlgResults::IDC_SAVE)->setFocus();
        Press(dlg, Qt::Key_Tab);
        CListCtrlEx* list = g_pDlgResults->ResultsList();
        ok = list->hasFocus() && Save(dlg, out, "results_list_tab.png") && ok;
        g_pDlgResults->RefreshResults();
        ok = list->hasFocus() && !list->currentIndex().isValid() &&
             Save(dlg, out, "results_list_refilled.png") && ok;
    }
    // The keyboard in a window just opened (the focus on "OK"): Tab to the
    // navigation bar, Down to its next button; Down and Space open the Graph
    // page, and Tab goes on until the focus is on that page; the same on the
    // Main page.
    {
        CKorvaneDlg dlg(options);
        dlg.OnInitDialog();
        ok = ShowActive(dlg) && ok;
        Press(dlg, Qt::Key_Tab);
        ok = Save(dlg, out, "nav_bar_tab.png") && ok;
        Press(dlg, Qt::Key_Down);
        ok = Save(dlg, out, "nav_bar_tab_down.png") && ok;
        const auto tabInto = [&](QWidget* page) {
            for (int i = 0; i < 12 && !page->isAncestorOf(QApplication::focusWidget()); ++i)
                Press(dlg, Qt::Key_Tab);
            return page->isAncestorOf(QApplication::focusWidget());
        };
        Press(dlg, Qt::Key_Down);
        Press(dlg, Qt::Key_Space);
        ok = tabInto(g_pDlgGraph) && Save(dlg, out, "graph_page_tab.png") && ok;
        Press(dlg, Qt::Key_Tab);
        ok = Save(dlg, out, "graph_page_tab2.png") && ok;
        dlg.OnPageButton(ID_PAGE_MAIN);
        ok = tabInto(g_pDlgMain) && Save(dlg, out, "main_page_tab.png") && ok;
        // The About page: Tab reaches the mail link, and then the web link.
        dlg.OnPageButton(ID_PAGE_ABOUT);
        ok = tabInto(g_pDlgAbout) &&
             QApplication::focusWidget() ==
                 GetDlgItem<CButtonST>(g_pDlgAbout, CDlgAbout::IDC_MAILBUTTON) &&
             Save(dlg, out, "about_page_tab_mail.png") && ok;
        Press(dlg, Qt::Key_Tab);
        ok = QApplication::focusWidget() ==
                 GetDlgItem<CButtonST>(g_pDlgAbout, CDlgAbout::IDC_WEBBUTTON) &&
             Save(dlg, out, "about_page_tab_web.png") && ok;
    }

    // The Add and Send dialogs, also with texts longer than their fields
    // (which show their beginning).
    COptions longTexts = options;
    longTexts.m_strOS =
        "Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64 #1 SMP PREEMPT_DYNAMIC x86_64";
    longTexts.m_strCPUName = "AMD Ryzen 7 PRO 5850U with Radeon Graphics, 8 cores, 16 threads";
    const struct {
        COptions* machine;
        const char* send;
        const char* add;
    } dialogs[] = {{&options, "send_dialog.png", "add_dialog.png"},
                   {&longTexts, "send_dialog_long.png", "add_dialog_long.png"}};
    for (const auto& d : dialogs) {
        CSendDlg send(nullptr, *d.machine, g_Results);
        send.show();
        ok = Save(send, out, d.send) && ok;
        CAddDialog add(*d.machine, g_GraphData, g_Results);
        add.show();
        ok = Save(add, out, d.add) && ok;
    }
    // The comment box with more lines than it holds, and its scroll bar.
    {
        CSendDlg send(nullptr, options, g_Results);
        if (auto* comments = GetDlgItem<QPlainTextEdit>(&send, CSendDlg::IDC_COMMENTS))
            comments->setPlainText(QStringLiteral("A line of comments\n").repeated(12));
        send.show();
        ok = Save(send, out, "send_dialog_comments.png") && ok;
    }
    Settings::Replace(Settings());

    ok = SaveRun(out, work.path()) && ok;

    {
        CBitmapDialog demo;
        ok = widgetsdemo::Build(demo) && ok;
        demo.show();
        ok = Save(demo, out, "widgets_demo.png") && ok;
    }

    ok = SaveReport(out, "results_report", std::nullopt) && ok;
    // As wide as A4, a third as high: the report breaks across pages.
    ok = SaveReport(out, "results_report_short",
                    QPageSize(QSizeF(210, 100), QPageSize::Millimeter, QString(),
                              QPageSize::ExactMatch)) &&
         ok;
    return ok ? 0 : 1;
}
