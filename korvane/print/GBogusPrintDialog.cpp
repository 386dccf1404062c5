#include "print/GBogusPrintDialog.h"

#include "ui/res/ResourceIds.h"

int GBogusPrintDialog::DoModal() {
  CreatePrinterDC();
  return IDOK;
}
