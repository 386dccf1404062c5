#pragma once
// The "About" page: the program's version, two link buttons to the maker's
// contact mailbox and web site (both from the settings), the list of the
// program's components with their versions, and the legal notices. A link
// that no program opens is named in a message box.

#include "ui/pages/CPropertyPage.h"

class CButtonST;
class CLabel;
class CListCtrlEx;

class CDlgAbout : public CPropertyPage {
    Q_OBJECT

public:
    enum {
        IDC_MAILBUTTON = 1007,
        IDC_WEBBUTTON = 1008,
        IDC_COMPONENTS = 1015,
        IDC_VERSION = 1029,
        IDC_LEGAL = 1031,
    };

    explicit CDlgAbout(QWidget* parent = nullptr)
        : CPropertyPage(parent)
    {}
    bool OnInitDialog() override;
    // Made from the current settings: the link buttons' captions are the
    // contact address and the web address.
    static const DlgTemplate& Template();

    // The link targets: the contact address as a mailto URL, and the web address.
    static QString ContactMailUrl();
    static QString WebSiteUrl();

    // The text colour of the link buttons while the mouse is over them: the
    // button face plus 0x1E1E1E as one 32-bit sum, so that a channel above 0xE1
    // carries into the next one.
    static COLORREF HoverColor(COLORREF buttonFace) { return buttonFace + 0x1E1E1Eu; }

private:
    CLabel* m_lblVersion = nullptr;
    CButtonST* m_btnMail = nullptr;
    CButtonST* m_btnWeb = nullptr;
    CListCtrlEx* m_lstComponents = nullptr;
    CLabel* m_lblLegal = nullptr;
};
