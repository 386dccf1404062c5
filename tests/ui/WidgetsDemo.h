#pragma once
// The widgets demo dialog: a bitmap background, labels and a list, as a user
// sees them. Shared by the widgets test, which looks at its pixels, and the
// screenshots program, which saves its picture.

#include <QString>

#include "res/ColorRef.h"
#include "res/ResourceIds.h"
#include "ui/DialogBuilder.h"
#include "ui/widgets/CBitmapDialog.h"
#include "ui/widgets/CLabel.h"
#include "ui/widgets/CListCtrlEx.h"

namespace widgetsdemo {

inline constexpr int kStatus = 1058;
inline constexpr int kList = 1015;

// Builds the demo into `dlg`; false when its background cannot be set.
inline bool Build(CBitmapDialog& dlg)
{
    const DlgTemplate t = {
        IDD_SPLASH,
        340,
        300,
        QStringLiteral("Korvane widgets"),
        WS_POPUP | WS_CAPTION | WS_SYSMENU,
        0,
        {
            {1031, Ctl::Label, "", 7, 5, 326, 12, SS_CENTERIMAGE},
            {IDC_STATIC, Ctl::Static, "Korvane Score", 7, 24, 60, 8},
            {1028, Ctl::Label, "N/A", 70, 22, 60, 12, SS_CENTER | SS_CENTERIMAGE | SS_SUNKEN},
            {1029, Ctl::Label, "Korvane 0.93 BETA", 140, 24, 190, 8},
            {kList, Ctl::List, "", 7, 36, 326, 54},
            {kStatus, Ctl::Label, "", 7, 180, 200, 8},
            {1012, Ctl::Button, "&Run Test", 260, 177, 60, 14},
            {IDOK, Ctl::DefButton, "OK", 280, 280, 50, 14},
        }};
    BuildDialog(&dlg, t);
    if (!dlg.SetBackground(IDB_SPLASH, CBitmapDialog::BITMAP_CENTER))
        return false;
    auto* status = GetDlgItem<CLabel>(&dlg, kStatus);
    status->SetLabelTransparent(true).SetLabelText(QStringLiteral("Scanning System..."));
    GetDlgItem<CLabel>(&dlg, 1028)
        ->SetLabelBkColor(0xF0FBFF, 0, 0)
        .SetLabelBold(true)
        .SetLabelTextColor(0x7D877D)
        .SetLabelText(QStringLiteral("1956"))
        .SetLabelSunken(true);
    GetDlgItem<CLabel>(&dlg, 1031)
        ->SetLabelBkColor(0x00FA6400, 0x00FFE0A0, 1)
        .SetLabelTextColor(RGB(255, 255, 255))
        .SetLabelBold(true)
        .SetLabelText(QStringLiteral("Gradient label"));
    GetDlgItem<CLabel>(&dlg, 1029)->SetLabelBold(true);
    auto* list = GetDlgItem<CListCtrlEx>(&dlg, kList);
    list->SetBkColor(0x00FFFAFA);
    list->InsertColumn(0, QStringLiteral("Component"), LVCFMT_LEFT, 200);
    list->InsertColumn(1, QStringLiteral("Version"), LVCFMT_LEFT, 70);
    list->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    list->AddRow(0, 2, "Main", "0.9.3");
    list->AddRow(1, 2, "Core", "1.6.0");
    list->AddRow(2, 2, "Hwprobe", "1.1.4");
    list->AddRow(3, 2, "WinIO", "2.0.0");
    return true;
}

}  // namespace widgetsdemo
