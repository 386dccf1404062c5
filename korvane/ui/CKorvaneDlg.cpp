#include "ui/CKorvaneDlg.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "core/Globals.h"
#include "core/run/RealEngine.h"
#include "core/run/ThreadPlacement.h"
#include "ui/CAboutDlg.h"
#include "ui/bench/BenchmarkLauncher.h"
#include "ui/CSendDlg.h"
#include "ui/MessageBox.h"
#include "ui/pages/CDlgAbout.h"
#include "ui/pages/CDlgGraph.h"
#include "ui/pages/CDlgMain.h"
#include "ui/pages/CDlgOptions.h"
#include "ui/pages/CDlgResults.h"
#include "res/ResourceRegistry.h"
#include "res/StringTable.h"
#include "ui/widgets/CDigitST.h"
#include "ui/widgets/OutlookBar.h"

CDlgMain* g_pDlgMain = nullptr;
CDlgResults* g_pDlgResults = nullptr;
CDlgGraph* g_pDlgGraph = nullptr;
CDlgOptions* g_pDlgOptions = nullptr;
CDlgAbout* g_pDlgAbout = nullptr;

namespace {

CKorvaneDlg::HelpOpener& Opener()
{
    static CKorvaneDlg::HelpOpener opener;
    return opener;
}

BenchEngine*& EngineOverride()
{
    static BenchEngine* engine = nullptr;
    return engine;
}

BenchEngine& Engine()
{
    static RealBenchEngine real;
    return EngineOverride() ? *EngineOverride() : real;
}

ThreadPlacer& Placer()
{
    static SystemThreadPlacer placer;
    return placer;
}

DlgTemplate MakeTemplate()
{
    DlgTemplate t;
    t.id = IDD_KORVANE_DIALOG;
    t.cx = 330;
    t.cy = 222;
    t.caption = QStringLiteral("Korvane [BETA]");
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    t.controls = {
        {CKorvaneDlg::IDC_HELP_BUTTON, Ctl::Button, QStringLiteral("&Help"), 217, 202, 50, 14},
        {IDOK, Ctl::DefButton, QStringLiteral("OK"), 272, 202, 50, 14},
        {CKorvaneDlg::IDC_BAR_FRAME, Ctl::Frame, QString(), 7, 7, 67, 209, SS_BLACKFRAME, 0, true},
        {IDC_STATIC, Ctl::GroupBox, QString(), 3, 0, 75, 220},
        {IDC_STATIC, Ctl::GroupBox, QString(), 78, 0, 249, 220},
        {CKorvaneDlg::IDC_PAGE_FRAME, Ctl::GroupBox, QString(), 84, 7, 238, 195},
    };
    return t;
}

}  // namespace

const DlgTemplate& CKorvaneDlg::Template()
{
    static const DlgTemplate t = MakeTemplate();
    return t;
}

CKorvaneDlg::CKorvaneDlg(const COptions& options, QWidget* parent)
    : QDialog(parent)
    , m_options(options)
{
    m_hIcon = ResourceRegistry::Icon(IDR_MAINFRAME);
    // The pages are created here and built from their templates at initialisation.
    g_pDlgMain = new CDlgMain(m_options, this);
    g_pDlgResults = new CDlgResults(this);
    g_pDlgGraph = new CDlgGraph(this);
    g_pDlgOptions = new CDlgOptions(this);
    g_pDlgAbout = new CDlgAbout(this);
    m_pages = {g_pDlgMain, g_pDlgResults, g_pDlgGraph, g_pDlgOptions, g_pDlgAbout};
    for (CPropertyPage* page : m_pages)
        page->hide();
}

CKorvaneDlg::~CKorvaneDlg()
{
    // The pages die with the window (they are its children); the globals must
    // not outlive them.
    g_pDlgMain = nullptr;
    g_pDlgResults = nullptr;
    g_pDlgGraph = nullptr;
    g_pDlgOptions = nullptr;
    g_pDlgAbout = nullptr;
}

bool CKorvaneDlg::OnInitDialog()
{
    BuildDialog(this, Template());
    setWindowIcon(m_hIcon);

    if (auto* ok = GetDlgItem<QPushButton>(this, IDOK))
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    if (auto* help = GetDlgItem<QPushButton>(this, IDC_HELP_BUTTON))
        connect(help, &QPushButton::clicked, this, &CKorvaneDlg::OnHelp);

    // The navigation bar fills the hidden frame's column: its left, top and width,
    // and the client height less twice its top.
    m_stcBarFrame = GetDlgItem<QWidget>(this, IDC_BAR_FRAME);
    m_wndOutlookBar = new OutlookBar(this);
    m_wndOutlookBar->setObjectName(QString::number(0xE800));
    if (m_stcBarFrame) {
        const QRect f = m_stcBarFrame->geometry();
        m_wndOutlookBar->setGeometry(f.left(), f.top(), f.width(), height() - 2 * f.top());
    }
    m_wndOutlookBar->SetPaneText(QStringLiteral("Benchmark"));
    const struct {
        int icon;
        const char* text;
        int command;
    } buttons[] = {
        {IDI_PAGE_MAIN, "Main", ID_PAGE_MAIN},    {IDI_PAGE_RESULTS, "Results", ID_PAGE_RESULTS},
        {IDI_PAGE_GRAPH, "Graph", ID_PAGE_GRAPH}, {IDI_PAGE_OPTIONS, "Options", ID_PAGE_OPTIONS},
        {IDR_MAINFRAME, "About", ID_PAGE_ABOUT},
    };
    for (const auto& b : buttons)
        m_wndOutlookBar->AddButton(ResourceRegistry::Icon(b.icon), QString::fromUtf8(b.text),
                                   b.command);
    connect(m_wndOutlookBar, &OutlookBar::command, this, &CKorvaneDlg::OnPageButton);
    m_wndOutlookBar->raise();
    m_wndOutlookBar->show();

    // The pages take the rectangle of group box 1004, in the order Main, Results,
    // Graph, Options, About; only Main is shown.
    const DlgTemplate* templates[] = {&CDlgMain::Template(), &CDlgResults::Template(),
                                      &CDlgGraph::Template(), &CDlgOptions::Template(),
                                      &CDlgAbout::Template()};
    QRect area;
    if (QWidget* frame = GetDlgItem<QWidget>(this, IDC_PAGE_FRAME))
        area = frame->geometry();
    for (size_t i = 0; i < m_pages.size(); ++i) {
        m_pages[i]->Create(*templates[i]);
        if (area.isValid())
            m_pages[i]->setGeometry(area);
        m_pages[i]->raise();
    }
    OnPageButton(ID_PAGE_MAIN);

    m_pLauncher = new BenchmarkLauncher(this, Engine(), Placer());
    connect(m_pLauncher, &BenchmarkLauncher::runFinished, this, &CKorvaneDlg::OnRunFinished);
    // No new run while the question and the mail dialog of the last one are up.
    g_pDlgMain->SetRunTestHandler([this] {
        if (!ResultsMailOpen())
            m_pLauncher->OnRunTest();
    });

    // A database file that could not be read whole, or a copy that an ended
    // write left beside it, is worth one word, once the window is up.
    QTimer::singleShot(0, this, [this] {
        if (!g_pDlgGraph)
            return;
        const QString problem = g_pDlgGraph->DatabaseProblem();
        if (!problem.isEmpty())
            AfxMessageBox(problem, MB_ICONWARNING, this);
    });
    return true;
}

void CKorvaneDlg::SetBenchEngine(BenchEngine* engine)
{
    EngineOverride() = engine;
}

void CKorvaneDlg::done(int result)
{
    if (m_pLauncher && m_pLauncher->RunUnderWay()) {
        m_bClosePending = true;
        m_nCloseResult = result;
        m_pLauncher->StopAfterCurrentTest();
        return;
    }
    m_bClosed = true;
    QDialog::done(result);
}

void CKorvaneDlg::CloseFromOutside()
{
    // A message box runs an event loop of its own; it is answered as its
    // close box would answer it, so that it returns. The mail dialog closes
    // with the window.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && w->isModal())
            w->close();
    done(QDialog::Rejected);
}

void CKorvaneDlg::OnRunFinished(bool completed)
{
    if (m_bClosePending) {
        m_bClosePending = false;
        m_bClosed = true;
        QDialog::done(m_nCloseResult);
        return;
    }
    // Closed while the last message of the run was up: nothing more is asked.
    if (!completed || m_bClosed)
        return;
    if (g_pDlgMain && g_pDlgMain->ScoreDigits())
        g_pDlgMain->ScoreDigits()->SetValue(g_Results.m_nScore, true);
    // With the new score on screen, the offer to mail the results.
    AskAndSendResults(this);
}

void CKorvaneDlg::OnPageButton(int id)
{
    if (id < ID_PAGE_MAIN || id > ID_PAGE_ABOUT)
        return;
    for (size_t i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setVisible(static_cast<int>(i) == id - ID_PAGE_MAIN);
}

QString CKorvaneDlg::HelpFilePath()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') +
           QCoreApplication::applicationName() + QStringLiteral(".CHM");
}

void CKorvaneDlg::SetHelpOpener(HelpOpener opener)
{
    Opener() = std::move(opener);
}

void CKorvaneDlg::OnHelp()
{
    const QString path = HelpFilePath();
    if (!QFileInfo(path).isFile()) {
        AfxMessageBox(QStringLiteral("The help file %1 is missing.").arg(path), MB_ICONWARNING,
                      this);
        return;
    }
    const bool opened =
        Opener() ? Opener()(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened)
        AfxMessageBox(QStringLiteral("No program could open the help file %1.").arg(path),
                      MB_ICONWARNING, this);
}

void CKorvaneDlg::OnAbout()
{
    CAboutDlg about(this);
    about.exec();
}

// X11 windows carry no menu of the program's own in their title bar, so the
// "&About Korvane..." entry sits in the window's context menu instead.
void CKorvaneDlg::contextMenuEvent(QContextMenuEvent* event)
{
    const QString text = LoadResString(IDS_ABOUTBOX);
    if (text.isEmpty())
        return;
    QMenu menu(this);
    menu.addAction(text, this, &CKorvaneDlg::OnAbout);
    menu.exec(event->globalPos());
}
