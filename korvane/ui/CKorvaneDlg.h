#pragma once
// The main window: the navigation bar at the left whose five buttons switch
// between the five pages, "&Help" and "OK".

#include <array>
#include <functional>

#include <QDialog>

#include "ui/DialogBuilder.h"

class BenchEngine;
class BenchmarkLauncher;
class COptions;
class CPropertyPage;
class CDlgMain;
class CDlgResults;
class CDlgGraph;
class CDlgOptions;
class CDlgAbout;
class OutlookBar;

// The pages, reached from the rest of the program (the run sets the Main
// page's score through g_pDlgMain). The main window owns them.
extern CDlgMain* g_pDlgMain;
extern CDlgResults* g_pDlgResults;
extern CDlgGraph* g_pDlgGraph;
extern CDlgOptions* g_pDlgOptions;
extern CDlgAbout* g_pDlgAbout;

class CKorvaneDlg : public QDialog {
    Q_OBJECT

public:
    enum { IDC_BAR_FRAME = 1001, IDC_PAGE_FRAME = 1004, IDC_HELP_BUTTON = ID_HELP };

    // Opens the help file; false when nothing could open it. Tests replace it.
    using HelpOpener = std::function<bool(const QString& path)>;

    explicit CKorvaneDlg(const COptions& options, QWidget* parent = nullptr);
    ~CKorvaneDlg() override;

    // Builds the window: template, icon, navigation bar, the five pages with only
    // "Main" shown.
    bool OnInitDialog();
    // Shows the page of command 101 (Main) ... 105 (About) and hides the others.
    void OnPageButton(int id);
    // "&Help": the help file named after the program with ".CHM", beside it.
    void OnHelp();
    // The stand-in for the system menu's "&About Korvane...": the About box.
    void OnAbout();

    static const DlgTemplate& Template();
    static QString HelpFilePath();
    static void SetHelpOpener(HelpOpener opener);

    OutlookBar* Bar() const { return m_wndOutlookBar; }

    // The engine that "&Run Test" runs: libbench.so unless a test puts its own
    // in place (null restores the real one). Takes effect for windows built after.
    static void SetBenchEngine(BenchEngine* engine);
    BenchmarkLauncher* Launcher() const { return m_pLauncher; }
    // Closing the window during a run (OK, Escape, the close box) stops the run
    // after its current test; the window closes when the run is over.
    void done(int result) override;
    // A request to end the program from outside (a signal): the message boxes
    // open above the window are dismissed, then the window closes as its
    // close box closes it.
    void CloseFromOutside();
    // The pages in the order Main, Results, Graph, Options, About.
    const std::array<CPropertyPage*, 5>& Pages() const { return m_pages; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    const COptions& m_options;
    QWidget* m_stcBarFrame = nullptr;
    QIcon m_hIcon;
    OutlookBar* m_wndOutlookBar = nullptr;
    std::array<CPropertyPage*, 5> m_pages{};

    // The benchmark run.
    void OnRunFinished(bool completed);
    BenchmarkLauncher* m_pLauncher = nullptr;
    bool m_bClosePending = false;
    bool m_bClosed = false;
    int m_nCloseResult = 0;
};
