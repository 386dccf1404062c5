#include "ui/CAboutDlg.h"

#include <QPushButton>

const DlgTemplate& CAboutDlg::Template()
{
    static const DlgTemplate t = {
        IDD_ABOUTBOX,
        235,
        55,
        QStringLiteral("About Korvane"),
        WS_POPUP | WS_CAPTION | WS_SYSMENU,
        0,
        {
            {IDC_STATIC, Ctl::Icon, QString(), 11, 17, 20, 20, 0, IDR_MAINFRAME},
            {IDC_STATIC, Ctl::Static, QStringLiteral("Korvane"), 40, 10, 119, 8, SS_LEFTNOWORDWRAP},
            // Two lines: the dialog font sets the text wider than the static.
            {IDC_STATIC, Ctl::Static, QStringLiteral("A benchmark suite for personal computers"),
             40, 25, 130, 16},
            {IDOK, Ctl::DefButton, QStringLiteral("OK"), 178, 7, 50, 16},
        }};
    return t;
}

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent)
{
    BuildDialog(this, Template());
    if (auto* ok = GetDlgItem<QPushButton>(this, IDOK))
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
