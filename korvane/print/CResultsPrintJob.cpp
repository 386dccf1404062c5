#include "print/CResultsPrintJob.h"

#include "print/CResultsPrintUnit.h"

void CResultsPrintJob::PrintContent()
{
    CResultsPrintUnit unit(this, m_results);
    unit.Compose();
}

int PrintResultsReport(QWidget* parent, const CResults& results, QString* reason)
{
    CResultsPrintJob job(results);
    job.SetParentWindow(parent);
    const int result = job.RunJob();
    if (reason)
        *reason = job.FailureReason();
    return result;
}
