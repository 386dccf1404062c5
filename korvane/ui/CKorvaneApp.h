#pragma once
// The program's start-up: the data directory, the splash while the machine is
// scanned on a worker thread, then the main window until it closes.

#include <string>

#include <QString>

class COptions;
class QWidget;

// The data directory from the program's command line, as one string: trimmed,
// every double quote removed, cut at the last path separator ("" when there is
// none). Arguments are not split off, so a separator inside one moves the cut.
std::string DataDirectoryFromCommandLine(const std::string& commandLine);

// The command line of this process as one string: the arguments joined by
// spaces, a path with spaces in double quotes.
std::string ProcessCommandLine(int argc, char** argv);

class CKorvaneApp {
public:
    // Saves the process's affinity mask and binds the main thread to the first
    // processor of it, for the whole run of the program.
    CKorvaneApp();

    // Runs the program; returns its exit code.
    int Run(int argc, char** argv);

    // The main window with g_Options until it closes; returns the exit code.
    // `splash` is closed once the window is built. A signal that ends the
    // session closes the window as its close box does, and the process then
    // ends by that signal.
    static int ShowMainWindow(QWidget* splash = nullptr);

    // Scans the machine into `options` on a worker thread while the splash shows;
    // m_strAppDir is left as it is.
    static void ScanSystem(COptions& options);
};
