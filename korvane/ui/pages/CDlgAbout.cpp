#include "ui/pages/CDlgAbout.h"

#include <QUrl>

#include "core/Settings.h"
#include "res/ResourceRegistry.h"
#include "ui/MessageBox.h"
#include "ui/widgets/CButtonST.h"
#include "ui/widgets/CLabel.h"
#include "ui/widgets/CListCtrlEx.h"

namespace {

QString Setting(const char* key)
{
    return QString::fromStdString(Settings::Current().Get(key));
}

DlgTemplate MakeTemplate()
{
    DlgTemplate t = CPropertyPage::PageTemplate(IDD_DLGABOUT);
    auto& c = t.controls;
    c.push_back({IDC_STATIC, Ctl::Icon, QString(), 109, 19, 20, 20, SS_CENTERIMAGE, IDR_MAINFRAME});
    c.push_back({CDlgAbout::IDC_VERSION, Ctl::Label, QStringLiteral("Korvane 0.93 BETA"), 7, 43,
                 224, 10, SS_CENTER});
    c.push_back({IDC_STATIC, Ctl::GroupBox, QString(), 7, 55, 224, 40});
    c.push_back({IDC_STATIC, Ctl::Static, QStringLiteral("Contact us at.........................."),
                 14, 65, 88, 8, SS_LEFTNOWORDWRAP});
    c.push_back({IDC_STATIC, Ctl::Static,
                 QStringLiteral("Vist us at..............................."), 14, 80, 88, 8,
                 SS_LEFTNOWORDWRAP});
    const auto linkButton = [](QWidget* parent) -> QWidget* { return new CButtonST(parent); };
    c.push_back({CDlgAbout::IDC_MAILBUTTON, Ctl::Button, Setting(Settings::kContactMail), 104, 62,
                 122, 14, 0, 0, false, linkButton});
    c.push_back({CDlgAbout::IDC_WEBBUTTON, Ctl::Button, Setting(Settings::kWebSite), 104, 77, 122,
                 14, 0, 0, false, linkButton});
    c.push_back({CDlgAbout::IDC_COMPONENTS, Ctl::List, QString(), 7, 99, 224, 52, WS_BORDER});
    c.push_back(
        {IDC_STATIC, Ctl::Static,
         QStringLiteral("All product names mentioned are trademarks or registered trademarks "
                        "of their respective owners."),
         7, 155, 224, 16, SS_CENTER});
    c.push_back({CDlgAbout::IDC_LEGAL, Ctl::Label,
                 QStringLiteral(
                     "This is beta software. It is provided as is, without warranty of any kind."),
                 7, 174, 224, 17, SS_CENTER});
    return t;
}

}  // namespace

const DlgTemplate& CDlgAbout::Template()
{
    // Built again on every call, so that it follows the settings in force.
    static DlgTemplate t;
    t = MakeTemplate();
    return t;
}

QString CDlgAbout::ContactMailUrl()
{
    const QString address = Setting(Settings::kContactMail);
    if (address.isEmpty())
        return {};
    // The address is the URL's path only: "?" or "#" in it cannot add headers
    // or a body to the new message.
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address, QUrl::DecodedMode);
    return url.toString(QUrl::FullyEncoded);
}

QString CDlgAbout::WebSiteUrl()
{
    return Setting(Settings::kWebSite);
}

bool CDlgAbout::OnInitDialog()
{
    SetupCaptionBar(QStringLiteral("About"));

    m_lblVersion = GetDlgItem<CLabel>(this, IDC_VERSION);
    m_btnMail = GetDlgItem<CButtonST>(this, IDC_MAILBUTTON);
    m_btnWeb = GetDlgItem<CButtonST>(this, IDC_WEBBUTTON);
    m_lstComponents = GetDlgItem<CListCtrlEx>(this, IDC_COMPONENTS);
    m_lblLegal = GetDlgItem<CLabel>(this, IDC_LEGAL);

    if (m_lblVersion)
        m_lblVersion->SetLabelBold(true);
    if (m_lblLegal)
        m_lblLegal->SetLabelBold(true);

    const COLORREF hover = HoverColor(GetSysColor(COLOR_BTNFACE));
    const struct {
        CButtonST* button;
        QString target;
        int iconIn, iconOut;
        // What is said when no program opens the link, with the address as
        // the button shows it, for the user to copy.
        const char* notOpened;
    } links[] = {
        {m_btnMail, ContactMailUrl(), IDI_MAIL_HOVER, IDI_MAIL,
         "No program could open a new message to %1."},
        {m_btnWeb, WebSiteUrl(), IDI_WEB_HOVER, IDI_WEB,
         "No program could open the web address %1."},
    };
    for (const auto& l : links) {
        if (!l.button)
            continue;
        l.button->SetFlat(true);
        l.button->SetBtnCursor(ResourceRegistry::Cursor(IDC_LINK_HAND));
        l.button->SetURL(l.target);
        l.button->SetIcon(ResourceRegistry::Icon(l.iconIn), ResourceRegistry::Icon(l.iconOut));
        l.button->SetColor(CButtonST::BTNST_COLOR_FG_IN, hover, true);
        l.button->DrawBorder(false);
        connect(l.button, &CButtonST::LinkNotOpened, this,
                [this, button = l.button, text = QString::fromUtf8(l.notOpened)] {
                    AfxMessageBox(text.arg(button->text()), MB_ICONWARNING, window());
                });
    }

    if (m_lstComponents) {
        m_lstComponents->SetBkColor(RGB(250, 250, 255));
        m_lstComponents->SetTextColor(RGB(255, 255, 255));
        m_lstComponents->InsertColumn(0, QStringLiteral("Component"), LVCFMT_LEFT);
        m_lstComponents->InsertColumn(1, QStringLiteral("Version"), LVCFMT_LEFT);
        m_lstComponents->SetColumnWidth(0, 200);
        m_lstComponents->SetColumnWidth(1, 70);
        m_lstComponents->SetValueColumn(1);
        m_lstComponents->SetExtendedStyle(LVS_EX_FULLROWSELECT);
        m_lstComponents->AddRow(0, 2, "Main", "0.9.3");
        m_lstComponents->AddRow(1, 2, "Core", "1.6.0");
        m_lstComponents->AddRow(2, 2, "Hwprobe", "1.1.4");
        m_lstComponents->AddRow(3, 2, "WinIO", "2.0.0");
    }
    return true;
}
