#include "ui/pages/CDlgResults.h"

const DlgTemplate& CDlgResults::Template() {
  static const DlgTemplate t = PageTemplate(IDD_DLGRESULTS);
  return t;
}

bool CDlgResults::OnInitDialog() {
  SetupCaptionBar(QStringLiteral("Results"));
  return true;
}
