#pragma once
// A push button with an icon, used as a link: flat (no bevel until the mouse
// is over it, or none at all with the border switched off), its own text
// colours for the mouse over and away, a hover cursor, and a link target that
// a click opens with the desktop's handler (OpenLinkTarget); when no program
// takes it, the button says so with LinkNotOpened. The keyboard focus is
// marked by the style's focus rectangle, on a flat button too.
//
//   button->SetFlat(true);
//   button->SetIcon(ResourceRegistry::Icon(IDI_MAIL_HOVER), ResourceRegistry::Icon(IDI_MAIL));
//   button->SetColor(CButtonST::BTNST_COLOR_FG_IN, hover, true);
//   button->SetURL("mailto:someone@example.org");

#include <QIcon>
#include <QPushButton>

#include "res/ColorRef.h"

class CButtonST : public QPushButton {
    Q_OBJECT

public:
    // Colour slots of SetColor.
    enum ColorIndex {
        BTNST_COLOR_BK_IN = 0,   // background, mouse over
        BTNST_COLOR_FG_IN = 1,   // text, mouse over or pressed
        BTNST_COLOR_BK_OUT = 2,  // background, mouse away
        BTNST_COLOR_FG_OUT = 3,  // text, mouse away
    };

    explicit CButtonST(QWidget* parent = nullptr);

    void SetFlat(bool flat);
    bool IsFlat() const { return m_bIsFlat; }
    // Whether a flat button draws its border while the mouse is over it.
    void DrawBorder(bool draw);
    bool DrawsBorder() const { return m_bDrawBorder; }
    // The icon shown while the mouse is over the button, and the one shown
    // otherwise (a null icon: the first one always).
    void SetIcon(const QIcon& in, const QIcon& out = QIcon());
    void SetColor(ColorIndex index, COLORREF color, bool repaint);
    COLORREF GetColor(ColorIndex index) const { return m_crColors[index]; }
    void SetBtnCursor(const QCursor& cursor);
    // The target a click opens; an empty one makes the click do nothing more
    // than a click.
    void SetURL(const QString& url) { m_strURL = url; }
    QString GetURL() const { return m_strURL; }

    bool IsMouseOver() const { return m_bMouseOnButton; }
    // The colour the text is drawn in now.
    COLORREF CurrentTextColor() const;

signals:
    // A click found no program to open the link target.
    void LinkNotOpened(const QString& target);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void OnClicked();

    bool m_bIsFlat = false;
    bool m_bDrawBorder = true;
    bool m_bMouseOnButton = false;
    QIcon m_iconIn;
    QIcon m_iconOut;
    COLORREF m_crColors[4];
    QString m_strURL;
};
