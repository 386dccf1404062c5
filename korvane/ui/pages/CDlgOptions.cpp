#include "ui/pages/CDlgOptions.h"

const DlgTemplate& CDlgOptions::Template() {
  static const DlgTemplate t = PageTemplate(IDD_DLGOPTIONS);
  return t;
}

bool CDlgOptions::OnInitDialog() {
  SetupCaptionBar(QStringLiteral("Options"));
  return true;
}
