#include "ui/pages/CDlgAbout.h"

const DlgTemplate& CDlgAbout::Template() {
  static const DlgTemplate t = PageTemplate(IDD_DLGABOUT);
  return t;
}

bool CDlgAbout::OnInitDialog() {
  SetupCaptionBar(QStringLiteral("About"));
  return true;
}
