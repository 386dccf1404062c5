#include "print/CResultsPrintJob.h"

#include "print/CResultsPrintUnit.h"

void CResultsPrintJob::PrintContent() {
  CResultsPrintUnit unit(this);
  unit.Compose();
}

int PrintResultsReport(QWidget* parent) {
  CResultsPrintJob job;
  job.SetParentWindow(parent);
  return job.RunJob();
}
