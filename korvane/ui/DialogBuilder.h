#pragma once
// Creates the widgets of a dialog template (res/DialogTemplate.h describes the
// tables, the dialog units and the widget made for each kind of control).

#include <QWidget>

#include "res/DialogTemplate.h"

// Creates the template's controls as children of `dialog`, in table order, and
// gives the dialog its font, title, window style and fixed client size. Returns
// the dialog-unit conversion the dialog was laid out with.
// A window whose template has a thin border (WS_BORDER) but no caption gets a
// black line of one pixel drawn around its client area: the widget is two
// pixels wider and higher than the template, its contentsRect() is the client
// area, and the controls are placed in it.
// A multi-line edit and a list carry a ScrollAreaFrame, which keeps their frame
// whole on a display scaled by a fraction.
DialogUnits BuildDialog(QWidget* dialog, const DlgTemplate& t);

// The control with this id among the dialog's own controls (not those of pages
// or dialogs inside it), or null when there is none or it is not a T.
template <class T = QWidget>
T* GetDlgItem(const QWidget* dialog, int id)
{
    return dialog->findChild<T*>(QString::number(id), Qt::FindDirectChildrenOnly);
}
