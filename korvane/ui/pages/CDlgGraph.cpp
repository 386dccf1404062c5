#include "ui/pages/CDlgGraph.h"

const DlgTemplate& CDlgGraph::Template() {
  static const DlgTemplate t = PageTemplate(IDD_DLGGRAPH);
  return t;
}

bool CDlgGraph::OnInitDialog() {
  SetupCaptionBar(QStringLiteral("Graph"));
  return true;
}
