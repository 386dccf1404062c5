#include "ui/CKorvaneApp.h"

#include <thread>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "core/Globals.h"
#include "core/run/ThreadPlacement.h"
#include "ui/AppStyle.h"
#include "ui/CKorvaneDlg.h"
#include "ui/CSplashDlg.h"
#include "ui/ExitSignals.h"

std::string DataDirectoryFromCommandLine(const std::string& commandLine)
{
    const char* ws = " \t\r\n\v\f";
    const size_t first = commandLine.find_first_not_of(ws);
    if (first == std::string::npos)
        return std::string();
    std::string s = commandLine.substr(first, commandLine.find_last_not_of(ws) - first + 1);
    std::string unquoted;
    for (char c : s)
        if (c != '"')
            unquoted += c;
    const size_t slash = unquoted.rfind('/');
    return slash == std::string::npos ? std::string() : unquoted.substr(0, slash);
}

std::string ProcessCommandLine(int argc, char** argv)
{
    std::string line;
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        if (i)
            line += ' ';
        if (arg.find(' ') != std::string::npos)
            line += '"' + arg + '"';
        else
            line += arg;
    }
    return line;
}

CKorvaneApp::CKorvaneApp()
{
    SaveProcessAffinity();
    const std::vector<int> cpus = SavedProcessors();
    if (!cpus.empty())
        BindCurrentThreadToProcessor(cpus.front());
}

void CKorvaneApp::ScanSystem(COptions& options)
{
    COptions scanned;
    QEventLoop loop;
    std::thread worker([&scanned, &loop] {
        ApplyProcessAffinity();
        scanned.CollectSystemInfo();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    scanned.m_strAppDir = options.m_strAppDir;
    options = scanned;
}

int CKorvaneApp::Run(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setStyle(new AppStyle);

    // The data directory: from the command line; a program started through PATH
    // has no directory there, and then its own directory serves.
    g_Options.m_strAppDir = DataDirectoryFromCommandLine(ProcessCommandLine(argc, argv));
    if (g_Options.m_strAppDir.empty())
        g_Options.m_strAppDir = QCoreApplication::applicationDirPath().toStdString();

    CSplashDlg splash;
    splash.show();
    app.processEvents();

    ScanSystem(g_Options);

    return ShowMainWindow(&splash);
}

int CKorvaneApp::ShowMainWindow(QWidget* splash)
{
    // From here on, the signals that end a session close the program as its
    // window's close does; until then they end it at once, and nothing is
    // left behind.
    ExitSignals exitSignals;
    {
        CKorvaneDlg dlg(g_Options);
        QObject::connect(&exitSignals, &ExitSignals::received, &dlg,
                         &CKorvaneDlg::CloseFromOutside);
        dlg.OnInitDialog();
        if (splash)
            splash->close();
        dlg.show();
        dlg.raise();
        dlg.activateWindow();
        dlg.exec();
    }
    exitSignals.EndByReceivedSignal();
    return 0;
}
