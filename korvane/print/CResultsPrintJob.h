#pragma once
// The results report's print job: the print dialog, then one page composed by
// a CResultsPrintUnit from g_Results.

#include "print/GPrintJob.h"

class QWidget;

class CResultsPrintJob : public GPrintJob {
 public:
  void PrintContent() override;
};

// Runs the results report's print job with its dialogs over `parent`; returns
// the job's result (0 printed, 1 cancelled, 2 failed, 3 file dialog cancelled).
int PrintResultsReport(QWidget* parent);
