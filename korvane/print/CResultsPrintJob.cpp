#include "print/CResultsPrintJob.h"

#include "print/CResultsPrintUnit.h"

void CResultsPrintJob::PrintContent()
{
    CResultsPrintUnit unit(this, m_results);
    unit.Compose();
}

int PrintResultsReport(QWidget* parent, const CResults& results, QString* reason, QString* note)
{
    CResultsPrintJob job(results);
    job.SetParentWindow(parent);
    const int result = job.RunJob();
    if (reason)
        *reason = job.FailureReason();
    if (note)
        *note = result == 0 ? job.Note() : QString();
    return result;
}
