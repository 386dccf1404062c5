#pragma once
// The "About" page.
// For now the page shows its caption bar.

#include "ui/pages/CPropertyPage.h"

class CDlgAbout : public CPropertyPage {
  Q_OBJECT

 public:
  explicit CDlgAbout(QWidget* parent = nullptr) : CPropertyPage(parent) {}
  bool OnInitDialog() override;
  static const DlgTemplate& Template();
};
