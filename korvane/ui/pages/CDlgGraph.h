#pragma once
// The "Graph" page: the user's system beside the reference systems.
// For now the page shows its caption bar.

#include "ui/pages/CPropertyPage.h"

class CDlgGraph : public CPropertyPage {
  Q_OBJECT

 public:
  explicit CDlgGraph(QWidget* parent = nullptr) : CPropertyPage(parent) {}
  bool OnInitDialog() override;
  static const DlgTemplate& Template();
};
