// The Options and About pages: what they show, the About page's link buttons
// (and the message when no program opens a link) and component list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include "core/Settings.h"
#include "ui/AppStyle.h"
#include "ui/MessageBox.h"
#include "ui/pages/CDlgAbout.h"
#include "ui/pages/CDlgOptions.h"
#include "res/ResourceIds.h"
#include "res/ResourceRegistry.h"
#include "ui/widgets/CButtonST.h"
#include "ui/widgets/CLabel.h"
#include "ui/widgets/CListCtrlEx.h"
#include "ui/widgets/UrlOpener.h"

#include "FocusRing.h"
#include "Keyboard.h"

namespace {

template <class Page>
struct Shown {
    Page page;
    Shown()
    {
        page.Create(Page::Template());
        page.show();
        QApplication::processEvents();
    }
};

QStringList VisibleTexts(const QWidget& page)
{
    QStringList texts;
    for (QWidget* w : page.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!w->isVisible())
            continue;
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty())
            texts << label->text();
        if (auto* box = qobject_cast<QGroupBox*>(w))
            texts << box->title();
    }
    return texts;
}

TEST(OptionsPage, ShowsOnlyTheFrameAndTheNotice)
{
    Shown<CDlgOptions> s;
    EXPECT_EQ(s.page.CaptionBarWidget()->GetText(), "Options");
    EXPECT_EQ(
        VisibleTexts(s.page),
        (QStringList{"Options",
                     "Sorry, This option is not implemented in this version of Korvane yet."}));

    // The library label has its colour but stays hidden, as does its caption.
    CLabel* library = s.page.LibraryLabel();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library, GetDlgItem<CLabel>(&s.page, CDlgOptions::IDC_LIBRARY));
    EXPECT_EQ(library->TextColor(), 0x9696FFu);
    EXPECT_FALSE(library->isVisible());
    EXPECT_EQ(library->text(), "Static");
}

// The About page made with these link settings.
struct AboutPage {
    explicit AboutPage(const char* mail = "contact@site.example",
                       const char* web = "https://site.example/")
    {
        Settings settings;
        settings.Set(Settings::kContactMail, mail);
        settings.Set(Settings::kWebSite, web);
        Settings::Replace(settings);
        shown = std::make_unique<Shown<CDlgAbout>>();
    }
    ~AboutPage() { Settings::Replace(Settings()); }
    CDlgAbout& page() { return shown->page; }
    CButtonST* Button(int id) { return GetDlgItem<CButtonST>(&page(), id); }
    std::unique_ptr<Shown<CDlgAbout>> shown;
};

TEST(AboutPage, ComponentListHoldsFourRowsInOrder)
{
    AboutPage a;
    auto* list = GetDlgItem<CListCtrlEx>(&a.page(), CDlgAbout::IDC_COMPONENTS);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetColumnCount(), 2);
    EXPECT_EQ(list->headerItem()->text(0), "Component");
    EXPECT_EQ(list->headerItem()->text(1), "Version");
    EXPECT_EQ(list->columnWidth(0), 200);
    EXPECT_EQ(list->columnWidth(1), 70);
    EXPECT_EQ(list->GetExtendedStyle() & LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    EXPECT_EQ(list->GetBkColor(), RGB(250, 250, 255));
    const char* rows[][2] = {
        {"Main", "0.9.3"}, {"Core", "1.6.0"}, {"Hwprobe", "1.1.4"}, {"WinIO", "2.0.0"}};
    ASSERT_EQ(list->GetItemCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list->GetItemText(i, 0), rows[i][0]);
        EXPECT_EQ(list->GetItemText(i, 1), rows[i][1]);
    }
    // The rows are added after the list was made white; adding turns the text blue.
    EXPECT_NE(list->GetTextColor(), RGB(255, 255, 255));
}

TEST(AboutPage, VersionLegalNoticeAndCaptionBar)
{
    AboutPage a;
    auto* version = GetDlgItem<CLabel>(&a.page(), CDlgAbout::IDC_VERSION);
    auto* legal = GetDlgItem<CLabel>(&a.page(), CDlgAbout::IDC_LEGAL);
    ASSERT_TRUE(version && legal);
    EXPECT_EQ(version->text(), "Korvane 0.93 BETA");
    EXPECT_TRUE(version->LabelFont().bold());
    EXPECT_TRUE(legal->LabelFont().bold());
    EXPECT_TRUE(VisibleTexts(a.page()).contains("Vist us at..............................."));

    CaptionBar* bar = a.page().CaptionBarWidget();
    EXPECT_EQ(bar->GetText(), "About");
    EXPECT_EQ(bar->GetBackColor(), RGB(0, 100, 250));
    // No image: the bar's right end is its background colour.
    const QImage img = bar->grab().toImage();
    EXPECT_EQ(img.pixelColor(img.width() - 12, img.height() / 2), ColorFromRef(RGB(0, 100, 250)));
}

TEST(AboutPage, LinkButtonsShowAndOpenTheirSettings)
{
    AboutPage a("contact@site.example?body=x", "https://site.example/korvane");
    QStringList opened;
    SetUrlOpener([&](const QString& target) {
        opened << target;
        return true;
    });
    CButtonST* mail = a.Button(CDlgAbout::IDC_MAILBUTTON);
    CButtonST* web = a.Button(CDlgAbout::IDC_WEBBUTTON);
    ASSERT_TRUE(mail && web);
    EXPECT_EQ(mail->text(), "contact@site.example?body=x");
    EXPECT_EQ(web->text(), "https://site.example/korvane");
    QTest::mouseClick(web, Qt::LeftButton);
    QTest::mouseClick(mail, Qt::LeftButton);
    SetUrlOpener({});
    // The "?" is part of the address, not the start of a query that fills the message.
    EXPECT_EQ(opened, (QStringList{"https://site.example/korvane",
                                   "mailto:contact@site.example%3Fbody=x"}));
}

TEST(AboutPage, EmptyLinkTargetOpensNothing)
{
    AboutPage a("", "");
    int opened = 0;
    SetUrlOpener([&](const QString&) {
        ++opened;
        return true;
    });
    QTest::mouseClick(a.Button(CDlgAbout::IDC_MAILBUTTON), Qt::LeftButton);
    QTest::mouseClick(a.Button(CDlgAbout::IDC_WEBBUTTON), Qt::LeftButton);
    SetUrlOpener({});
    EXPECT_EQ(opened, 0);
}

// A link that no program opens (no mail program or web browser set up) is
// named in a warning, with its address as the button shows it, for the user
// to copy; a link that opens says nothing.
TEST(AboutPage, ALinkNoProgramOpensIsNamedInAMessage)
{
    AboutPage a("contact@site.example?body=x", "https://site.example/korvane");
    std::vector<std::pair<QString, int>> shown;
    SetMessageBoxHandler([&](QWidget*, const QString& text, int type) {
        shown.emplace_back(text, type);
        return IDOK_ANSWER;
    });
    const struct {
        int id;
        const char* message;
    } cases[] = {
        {CDlgAbout::IDC_MAILBUTTON,
         "No program could open a new message to contact@site.example?body=x."},
        {CDlgAbout::IDC_WEBBUTTON,
         "No program could open the web address https://site.example/korvane."},
    };
    for (const auto& c : cases) {
        for (const bool opens : {true, false}) {
            SCOPED_TRACE(std::string(c.message) + (opens ? ", opened" : ", not opened"));
            shown.clear();
            int tried = 0;
            SetUrlOpener([&](const QString&) {
                ++tried;
                return opens;
            });
            QTest::mouseClick(a.Button(c.id), Qt::LeftButton);
            EXPECT_EQ(tried, 1);
            if (opens) {
                EXPECT_TRUE(shown.empty());
                continue;
            }
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].first, c.message);
            EXPECT_EQ(shown[0].second & 0xF0, MB_ICONWARNING);
        }
    }
    SetUrlOpener({});
    SetMessageBoxHandler({});
}

TEST(AboutPage, HoverColourCarriesBetweenChannels)
{
    EXPECT_EQ(CDlgAbout::HoverColor(0x00C0C0C0), 0x00DEDEDEu);
    EXPECT_EQ(CDlgAbout::HoverColor(0x00D8E9EC), 0x00F7080Au);
}

TEST(AboutPage, MouseOverSwapsIconCursorAndTextColour)
{
    AboutPage a;
    CButtonST* web = a.Button(CDlgAbout::IDC_WEBBUTTON);
    ASSERT_NE(web, nullptr);
    EXPECT_TRUE(web->IsFlat());
    EXPECT_FALSE(web->DrawsBorder());
    EXPECT_EQ(web->cursor().hotSpot(), ResourceRegistry::Cursor(IDC_LINK_HAND).hotSpot());
    EXPECT_EQ(web->cursor().pixmap().toImage(),
              ResourceRegistry::Cursor(IDC_LINK_HAND).pixmap().toImage());

    const COLORREF hover = CDlgAbout::HoverColor(GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(web->GetColor(CButtonST::BTNST_COLOR_FG_IN), hover);
    const QImage away = web->grab().toImage();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(web, &enter);
    EXPECT_TRUE(web->IsMouseOver());
    EXPECT_EQ(web->CurrentTextColor(), hover);
    const QImage over = web->grab().toImage();
    EXPECT_NE(over, away);  // the other icon and text colour
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(web, &leave);
    EXPECT_FALSE(web->IsMouseOver());
    EXPECT_EQ(web->grab().toImage(), away);
}

// The keyboard on the link buttons: Tab reaches the mail link and then the
// web link, and the one with the focus, and only it, carries the style's
// dotted focus rectangle inside its edge, as every other button does.
TEST(AboutPage, TabMarksTheFocusedLinkButton)
{
    AppStyle style;
    AboutPage a;
    CButtonST* mail = a.Button(CDlgAbout::IDC_MAILBUTTON);
    CButtonST* web = a.Button(CDlgAbout::IDC_WEBBUTTON);
    auto* list = GetDlgItem<CListCtrlEx>(&a.page(), CDlgAbout::IDC_COMPONENTS);
    ASSERT_TRUE(mail && web && list);
    mail->setStyle(&style);
    web->setStyle(&style);
    ASSERT_TRUE(ShowActive(a.page()));
    list->setFocus();
    QApplication::processEvents();
    const auto image = [](CButtonST* b) {
        return b->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    // The share of black pixels on the ring where the focus rectangle goes.
    const auto blackOnRing = [&](CButtonST* b) {
        return ShareOnRing(image(b), FocusRectInside(b->rect()),
                           [](QRgb pixel) { return pixel == qRgb(0, 0, 0); });
    };
    const QImage mailAway = image(mail), webAway = image(web);
    EXPECT_LT(blackOnRing(mail), 0.1);
    EXPECT_LT(blackOnRing(web), 0.1);

    for (int i = 0; i < 8 && !mail->hasFocus(); ++i)
        Press(a.page(), Qt::Key_Tab);
    ASSERT_TRUE(mail->hasFocus());
    EXPECT_TRUE(image(mail) != mailAway) << "the focused link looks like the other";
    EXPECT_GT(blackOnRing(mail), 0.4);
    EXPECT_TRUE(image(web) == webAway);

    Press(a.page(), Qt::Key_Tab);
    ASSERT_TRUE(web->hasFocus());
    EXPECT_TRUE(image(web) != webAway) << "the focused link looks like the other";
    EXPECT_GT(blackOnRing(web), 0.4);
    EXPECT_TRUE(image(mail) == mailAway) << "the mark goes with the focus";
}

}  // namespace
