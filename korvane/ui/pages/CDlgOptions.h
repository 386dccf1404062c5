#pragma once
// The "Options" page.
// For now the page shows its caption bar.

#include "ui/pages/CPropertyPage.h"

class CDlgOptions : public CPropertyPage {
  Q_OBJECT

 public:
  explicit CDlgOptions(QWidget* parent = nullptr) : CPropertyPage(parent) {}
  bool OnInitDialog() override;
  static const DlgTemplate& Template();
};
