#pragma once
// The results report's print job: the print dialog, then one page composed by
// a CResultsPrintUnit from the results record (the program's g_Results).

#include "core/Globals.h"
#include "print/GPrintJob.h"

class QWidget;

class CResultsPrintJob : public GPrintJob {
public:
    explicit CResultsPrintJob(const CResults& results = g_Results)
        : m_results(results)
    {}
    void PrintContent() override;

private:
    const CResults& m_results;
};

// Runs the results report's print job with its dialogs over `parent`; returns
// the job's result (0 printed, 1 cancelled, 2 failed, 3 file dialog cancelled).
// For a failure, `reason` (when given) receives why, where it is known; for
// a report printed, `note` (when given) what the device had to say besides
// (see GPrintJob::Note), else nothing.
int PrintResultsReport(QWidget* parent, const CResults& results = g_Results,
                       QString* reason = nullptr, QString* note = nullptr);
