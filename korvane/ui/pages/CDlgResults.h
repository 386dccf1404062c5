#pragma once
// The "Results" page: every result of the latest run.
// For now the page shows its caption bar.

#include "ui/pages/CPropertyPage.h"

class CDlgResults : public CPropertyPage {
  Q_OBJECT

 public:
  explicit CDlgResults(QWidget* parent = nullptr) : CPropertyPage(parent) {}
  bool OnInitDialog() override;
  static const DlgTemplate& Template();
};
