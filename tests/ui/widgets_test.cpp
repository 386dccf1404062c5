// The front end's widgets and layers, rendered offscreen and checked by pixels:
// CLabel, CBitmapDialog, CListCtrlEx, the template builder, the resource
// registry, the string table and the colour conversion.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include "res/ColorRef.h"
#include "ui/AppStyle.h"
#include "ui/DialogBuilder.h"
#include "res/Fonts.h"
#include "res/ResourceIds.h"
#include "res/ResourceRegistry.h"
#include "res/StringTable.h"
#include "ui/widgets/CBitmapDialog.h"
#include "res/CBmpPalette.h"
#include "ui/widgets/CLabel.h"
#include "ui/widgets/CListCtrlEx.h"
#include "ui/widgets/UrlOpener.h"

#include "Keyboard.h"
#include "WidgetsDemo.h"

namespace {

// Renders the widget offscreen and converts it to RGB32 so that pixelColor comparisons below see
// opaque colours whatever format the grab came back in.
QImage Grab(QWidget& w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Bounding box of the pixels that satisfy `hit`; null when there are none.
QRect Box(const QImage& image, const std::function<bool(QColor)>& hit)
{
    // Starts as a null QRect; uniting a null rect with the first 1×1 hit yields that hit, so the
    // result stays null only when no pixel matches.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (hit(image.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}
int Count(const QImage& image, const std::function<bool(QColor)>& hit)
{
    // Each matching pixel adds the bool result, 1 or 0, so the count is the number of pixels for
    // which `hit` returns true.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += hit(image.pixelColor(x, y));
    return n;
}
bool Dark(QColor c)
{
    // QColor lightness runs from 0 to 255, so this treats text ink and dark antialiased edges as
    // dark and white or light backgrounds as not.
    return c.lightness() < 100;
}

// A label with black text on white, sized and without frame.
void Prepare(CLabel& label, int w, int h, DWORD style, const QString& text)
{
    // The style is only added to the existing style bits (nothing is removed), so each case's
    // alignment flags sit on top of the label's defaults.
    label.resize(w, h);
    label.ModifyStyle(0, style);
    // Gradient flag 0 selects a solid white fill, as the gradient test shows; the setters return
    // the label, which lets the calls chain.
    label.SetLabelBkColor(RGB(255, 255, 255), 0, 0)
        .SetLabelTextColor(RGB(0, 0, 0))
        .SetLabelText(text);
}

// ---------------------------------------------------------------------------
// CLabel

TEST(Label, GradientBandsFollowTheLabelWidth)
{
    // One sampled pixel: label width, x position at row 10, and the red value expected there.
    struct Case {
        int width, x, red;
    };
    // 250 px: 100 bands of 2 px (red steps 2.5 per band), the last from x 198 on;
    // 60 px: 60 bands of 1 px (step 1066/256).
    const Case cases[] = {{250, 0, 0},     {250, 1, 0},     {250, 2, 2},     {250, 195, 242},
                          {250, 196, 245}, {250, 197, 245}, {250, 198, 247}, {250, 249, 247},
                          {60, 0, 0},      {60, 1, 4},      {60, 59, 245}};
    // Worked numbers at 250 px: x 195 is band 97 → 97 × 2.5 = 242.5 → 242; x 196 is band 98 → 245;
    // x 198 is band 99 → 247. The last band then runs to x 249. At 60 px, x 59 gives 59 × 1066 /
    // 256 = 245.7 → 245.
    for (const Case& c : cases) {
        CLabel label;
        label.resize(c.width, 20);
        label.SetLabelBkColor(RGB(0, 0, 0), RGB(250, 0, 0), 1);
        // Gradient mode keeps no solid background brush; the check further down shows that
        // returning to solid creates one.
        EXPECT_FALSE(label.HasBackgroundBrush());
        const QColor px = Grab(label).pixelColor(c.x, 10);
        EXPECT_EQ(px, QColor(c.red, 0, 0)) << c.width << " px wide, x " << c.x;
    }
    // Back to solid: a new brush of the colour.
    CLabel label;
    label.resize(60, 20);
    // The second call (flag 0) overrides the gradient set by the first. Pixel 59 would be red 245
    // if the gradient still applied.
    label.SetLabelBkColor(RGB(0, 0, 0), RGB(250, 0, 0), 1).SetLabelBkColor(RGB(10, 20, 30), 0, 0);
    EXPECT_TRUE(label.HasBackgroundBrush());
    EXPECT_EQ(Grab(label).pixelColor(59, 10), QColor(10, 20, 30));
}

// Seven styles, each checked for where the text ink lands horizontally and vertically and for
// whether it spans more than one line.
TEST(Label, StyleDecidesAlignmentAndWrapping)
{
    enum H { Left, Centre, Right };
    enum V { Top, Middle };
    struct Case {
        const char* name;
        DWORD style;
        QString text;
        H h;
        V v;
        // Expected number of text lines, told apart below by whether ink height exceeds 1.3 line
        // heights.
        int lines;  // lines of ink
    };
    // Too wide for 120 px on one line, so it wraps under SS_LEFT and stays one clipped line under
    // SS_LEFTNOWORDWRAP.
    const QString longText = QStringLiteral("word word word word word word");
    // With two lines, SS_CENTERIMAGE still centres horizontally, but the ink is expected at the
    // top rather than centred vertically.
    const Case cases[] = {
        {"left", SS_LEFT, "IIII", Left, Top, 1},
        {"centre", SS_CENTER | SS_SUNKEN, "IIII", Centre, Top, 1},
        {"right", SS_RIGHT, "IIII", Right, Top, 1},
        {"centre image", SS_CENTERIMAGE, "IIII", Centre, Middle, 1},
        {"centre image, two lines", SS_CENTERIMAGE, "IIII\r\nII", Centre, Top, 2},
        {"left wraps", SS_LEFT, longText, Left, Top, 2},
        {"no word wrap", SS_LEFTNOWORDWRAP, longText, Left, Top, 1},
    };
    for (const Case& c : cases) {
        CLabel label;
        Prepare(label, 120, 60, c.style, c.text);
        const QImage image = Grab(label);
        // The sunken edge is drawn in the margin; ink from the text only inside.
        const QRect inner = label.contentsRect();
        const QRect text = Box(image.copy(inner), Dark).translated(inner.topLeft());
        ASSERT_FALSE(text.isNull()) << c.name;
        // The label's own font gives the line height, so the tolerances follow whatever font size
        // the label ends up with.
        const int lineHeight = QFontMetrics(label.LabelFont()).height();
        switch (c.h) {
        case Left: EXPECT_LE(text.left(), inner.left() + 2) << c.name; break;
        case Centre: EXPECT_NEAR(text.center().x(), inner.center().x(), 3) << c.name; break;
        case Right: EXPECT_GE(text.right(), inner.right() - 3) << c.name; break;
        }
        if (c.v == Top)
            EXPECT_LE(text.top(), inner.top() + lineHeight / 2) << c.name;
        else
            EXPECT_NEAR(text.center().y(), inner.center().y(), 3) << c.name;
        // A wrapped or two-line text is at least about two line heights tall, and a single line is
        // under 1.3 line heights, so this splits the two cases.
        EXPECT_EQ(text.height() > lineHeight * 1.3, c.lines > 1)
            << c.name << ": ink " << text.height();
        if (c.style & SS_SUNKEN) {
            // The sunken frame's top-left corner pixel is in the system button-shadow colour, as
            // converted from COLORREF.
            EXPECT_EQ(image.pixelColor(0, 0), ColorFromRef(GetSysColor(COLOR_BTNSHADOW)))
                << c.name << ": sunken edge";
        }
    }
}

TEST(Label, BoldOnAndOffUseWeightsSevenAndFourHundred)
{
    // The parent's font is demi-bold, so AttachFont is expected to give the label a starting
    // weight between normal and bold.
    QWidget parent;
    QFont demi = parent.font();
    demi.setWeight(QFont::DemiBold);
    parent.setFont(demi);
    CLabel label(&parent);
    label.AttachFont();
    Prepare(label, 200, 30, SS_LEFT, QStringLiteral("Korvane Score"));
    const int demiInk = Count(Grab(label), Dark);
    // Turning bold on sets weight Bold; turning it off sets Normal, not back to the demi-bold the
    // label started with.
    label.SetLabelBold(true);
    EXPECT_EQ(label.LabelFont().weight(), QFont::Bold);
    const int boldInk = Count(Grab(label), Dark);
    label.SetLabelBold(false);
    EXPECT_EQ(label.LabelFont().weight(), QFont::Normal);
    const int normalInk = Count(Grab(label), Dark);
    // The rendering has to match the reported weight: bold draws more dark pixels than normal, and
    // demi-bold at least as many as normal.
    EXPECT_GT(boldInk, normalInk);
    EXPECT_GE(demiInk, normalInk);
}

TEST(Label, TransparentLabelDrawsOnlyItsText)
{
    QWidget parent;
    parent.resize(200, 60);
    // Auto-fill with a green Window colour makes it easy to tell, by pixel, whether the parent
    // shows through a child.
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(0, 160, 0));
    parent.setPalette(pal);
    CLabel transparent(&parent);
    transparent.setGeometry(0, 0, 200, 30);
    transparent.SetLabelTransparent(true)
        .SetLabelTextColor(RGB(0, 0, 0))
        .SetLabelText(QStringLiteral("XXXX"));
    CLabel opaque(&parent);
    opaque.setGeometry(0, 30, 200, 30);
    opaque.SetLabelText(QStringLiteral("XXXX"));

    const QImage image = Grab(parent);
    // x 150 lies to the right of the short "XXXX" text, so a transparent label leaves the parent's
    // green there.
    EXPECT_EQ(image.pixelColor(150, 15), QColor(0, 160, 0)) << "the parent shows around the text";
    // A stricter threshold of lightness < 40 counts only the black text, not the green background,
    // whose lightness is above it.
    EXPECT_GT(Count(image.copy(0, 0, 200, 30), [](QColor c) { return c.lightness() < 40; }), 10);
    // The opaque label was given no colour, so it fills with the system button-face colour.
    EXPECT_EQ(image.pixelColor(150, 45), ColorFromRef(GetSysColor(COLOR_BTNFACE)))
        << "default background";
}

TEST(Label, EmbossedPassSitsOnePixelOffTheText)
{
    // Emboss type 0 and type 1 put the highlight on opposite sides of the text.
    for (int type : {0, 1}) {
        QWidget parent;
        QFont crisp = parent.font();
        // Without antialiasing the text and highlight are drawn in exact colours, so equality
        // tests can find them.
        crisp.setStyleStrategy(QFont::NoAntialias);
        crisp.setPointSize(14);
        parent.setFont(crisp);
        CLabel label(&parent);
        label.AttachFont();
        Prepare(label, 80, 40, SS_CENTER, QStringLiteral("I"));
        label.SetLabel3DHighlight(RGB(255, 0, 0)).SetLabel3DText(true, type);
        const QImage image = Grab(label);
        const QRect red = Box(image, [](QColor c) { return c == QColor(255, 0, 0); });
        const QRect black = Box(image, [](QColor c) { return c == QColor(0, 0, 0); });
        ASSERT_FALSE(red.isNull());
        ASSERT_FALSE(black.isNull());
        // The red highlight is drawn one pixel up-left, so the black text extends one pixel beyond
        // it at the right and bottom. Type 1 mirrors this toward the top-left.
        if (type == 0) {  // up and left: the text's own pixels show at its bottom right
            EXPECT_EQ(black.right(), red.right() + 1);
            EXPECT_EQ(black.bottom(), red.bottom() + 1);
        } else {
            EXPECT_EQ(black.left(), red.left() - 1);
            EXPECT_EQ(black.top(), red.top() - 1);
        }
    }
}

TEST(Label, RotatedTextRunsUpFromTheCentre)
{
    CLabel label;
    Prepare(label, 100, 100, SS_LEFT, QStringLiteral("Upward"));
    // Rotation 90 is stored as escapement 900, i.e. ten times the degrees.
    label.SetLabelRotation(90, true);
    EXPECT_EQ(label.Escapement(), 900);
    const QRect ink = Box(Grab(label), Dark);
    ASSERT_FALSE(ink.isNull());
    // In a 100 px square the upward text starts at about the vertical centre, so its lowest ink is
    // near row 50. It climbs to above row 25 and stays near the horizontal middle, in a box taller
    // than it is wide.
    EXPECT_LE(ink.bottom(), 51);
    EXPECT_LT(ink.top(), 25);
    EXPECT_GT(ink.height(), ink.width());
    EXPECT_LE(ink.right(), 54);
    EXPECT_GE(ink.left(), 30);
}

TEST(Label, FlashingTextHidesItUntilTheFirstTick)
{
    CLabel label;
    Prepare(label, 120, 30, SS_LEFT, QStringLiteral("Flash"));
    label.show();
    // Flash mode 1 starts with the text hidden, so the first grab has no dark pixels at all.
    label.FlashLabelText(true);
    EXPECT_EQ(label.FlashMode(), 1);
    EXPECT_FALSE(label.FlashPhaseShown());
    EXPECT_EQ(Count(Grab(label), Dark), 0);
    // Waits long enough for at least one flash tick, which turns the text phase on.
    QTest::qWait(650);
    EXPECT_TRUE(label.FlashPhaseShown());
    EXPECT_GT(Count(Grab(label), Dark), 0);
    label.FlashLabelText(false);
    EXPECT_EQ(label.FlashMode(), 0);
}

TEST(Label, LinkClicksOpenTheTextOrNotifyTheParent)
{
    QStringList opened;
    // The opener is replaced so that clicks record the target instead of opening it; it captures
    // `opened` by reference and is reset after the clicks so it is not called once the list is
    // gone.
    SetUrlOpener([&](const QString& target) {
        opened << target;
        return true;
    });
    CLabel label;
    // The notification carries the label's object name read as an integer, so naming it "1029"
    // sets the id the parent receives.
    label.setObjectName(QStringLiteral("1029"));
    Prepare(label, 120, 30, SS_LEFT, QStringLiteral("https://korvane.invalid/"));
    label.show();
    QSignalSpy notified(&label, &CLabel::LabelNotify);

    // Three clicks at the label's centre: one with no link, then one under each of the two link
    // settings. Taken together they must give exactly one open of the label's text and exactly one
    // notification.
    QTest::mouseClick(&label, Qt::LeftButton);  // not a link
    label.SetLabelLink(true, false);
    QTest::mouseClick(&label, Qt::LeftButton);
    label.SetLabelLink(true, true);
    QTest::mouseClick(&label, Qt::LeftButton);
    SetUrlOpener({});

    EXPECT_EQ(opened, QStringList{QStringLiteral("https://korvane.invalid/")});
    ASSERT_EQ(notified.count(), 1);
    EXPECT_EQ(notified[0][0].toInt(), 1029);
    EXPECT_EQ(notified[0][1].toInt(), CLabel::NM_LINKCLICK);
}

// ---------------------------------------------------------------------------
// CBitmapDialog

QImage Filled(int w, int h, QColor c, QImage::Format f = QImage::Format_RGB888)
{
    // RGB888 by default; the stretch test converts to Indexed8 to reach the palette path.
    QImage image(w, h, f);
    image.fill(c);
    return image;
}

void SetImage(CBitmapDialog& dlg, const QImage& image, int mode, QSize client)
{
    // Loads the QImage into the dialog's background bitmap, then sets the mode, signals the change
    // and fixes the client size before the grab.
    ASSERT_TRUE(dlg.BackgroundBitmap().CreateFromHBitmap(image));
    dlg.SetBackgroundMode(mode);
    dlg.BackgroundChanged();
    dlg.setFixedSize(client);
}

TEST(BitmapDialog, TilesFromTheTopLeftAndClipsTheLastTiles)
{
    // Distinct corner pixels mark each tile copy: red at its top-left, green at its bottom-right.
    QImage tile = Filled(100, 50, Qt::blue);
    tile.setPixelColor(0, 0, Qt::red);
    tile.setPixelColor(99, 49, Qt::green);
    CBitmapDialog dlg;
    SetImage(dlg, tile, CBitmapDialog::BITMAP_TILE, {250, 120});
    const QImage image = Grab(dlg);
    // With a 250×120 client and 100×50 tiles, tiles start at x 0, 100, 200 and y 0, 50, 100,
    // giving 3 × 3 = 9 red corners.
    EXPECT_EQ(Count(image, [](QColor c) { return c == Qt::red; }),
              9);  // x 0, 100, 200 by y 0, 50, 100
    for (int y : {0, 50, 100})
        for (int x : {0, 100, 200})
            EXPECT_EQ(image.pixelColor(x, y), QColor(Qt::red)) << x << "," << y;
    // Only the 2 × 2 tiles that fit whole keep their green corner. Tiles starting at x 200 are 50
    // wide and tiles starting at y 100 are 20 tall, so their corner at (99, 49) is cut off.
    EXPECT_EQ(Count(image, [](QColor c) { return c == Qt::green; }),
              4);  // the clipped tiles lose theirs
    // (249, 119) is local pixel (49, 19) of the last clipped tile, which is plain blue.
    EXPECT_EQ(image.pixelColor(249, 119), QColor(Qt::blue));
}

TEST(BitmapDialog, StretchesOverTheWholeClientArea)
{
    // The same four-colour image is tried indexed and true-colour; only the indexed one is
    // expected to carry a palette.
    for (QImage::Format format : {QImage::Format_Indexed8, QImage::Format_RGB888}) {
        QImage quad(2, 2, QImage::Format_RGB888);
        quad.setPixelColor(0, 0, Qt::red);
        quad.setPixelColor(1, 0, Qt::green);
        quad.setPixelColor(0, 1, Qt::blue);
        quad.setPixelColor(1, 1, Qt::white);
        CBitmapDialog dlg;
        SetImage(dlg, quad.convertToFormat(format), CBitmapDialog::BITMAP_STRETCH, {200, 100});
        EXPECT_EQ(dlg.BackgroundBitmap().GetPalette() != nullptr,
                  format == QImage::Format_Indexed8);
        const QImage image = Grab(dlg);
        // Stretched 2×2 → 200×100, each source pixel covers a 100×50 quadrant, so the quadrant
        // centres and the far corner show their source colours.
        EXPECT_EQ(image.pixelColor(50, 25), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(150, 25), QColor(Qt::green));
        EXPECT_EQ(image.pixelColor(50, 75), QColor(Qt::blue));
        EXPECT_EQ(image.pixelColor(199, 99), QColor(Qt::white));
    }
}

TEST(BitmapDialog, CentresTheSplashOverThePlainBackground)
{
    // The real splash resource, 510×187, serves as a known picture to compare pixels against.
    const QImage splash = ResourceRegistry::Bitmap(IDB_SPLASH);
    ASSERT_EQ(splash.size(), QSize(510, 187));
    struct Case {
        QSize client;
        QPoint offset;
    };
    // Larger than the bitmap, and smaller: a negative offset clips both sides.
    for (const Case& c : {Case{{600, 250}, {45, 31}}, Case{{300, 101}, {-105, -43}}}) {
        CBitmapDialog dlg;
        dlg.setFixedSize(c.client);
        ASSERT_TRUE(dlg.SetBackground(IDB_SPLASH, CBitmapDialog::BITMAP_CENTER));
        const QImage image = Grab(dlg);
        for (QPoint p : {QPoint(0, 0), QPoint(299, 100), QPoint(150, 60), QPoint(120, 20)}) {
            // Maps a dialog pixel to its splash pixel; points that fall outside the bitmap must
            // show the plain window colour.
            const QPoint src = p - c.offset;
            if (!splash.rect().contains(src)) {
                EXPECT_EQ(image.pixelColor(p), dlg.palette().color(QPalette::Window));
                continue;
            }
            EXPECT_EQ(image.pixelColor(p), splash.pixelColor(src)) << p.x() << "," << p.y();
        }
        // Pixel (10, 10) is outside the bitmap only when the left margin exceeds 10 px. That holds
        // for offset 45, while at −105 the splash covers it.
        EXPECT_EQ(image.pixelColor(10, 10) == dlg.palette().color(QPalette::Window),
                  c.offset.x() > 10);
    }
}

TEST(BitmapDialog, WithoutABitmapItLooksPlainInEveryMode)
{
    CBitmapDialog dlg;
    dlg.setFixedSize(80, 40);
    // Id 999 has no bitmap, so the load fails, yet the requested mode is still recorded and there
    // is no background.
    EXPECT_FALSE(dlg.SetBackground(999, CBitmapDialog::BITMAP_STRETCH));
    EXPECT_EQ(dlg.BackgroundMode(), CBitmapDialog::BITMAP_STRETCH);
    EXPECT_FALSE(dlg.HasBackground());
    for (int mode : {int{CBitmapDialog::BITMAP_TILE}, int{CBitmapDialog::BITMAP_STRETCH},
                     int{CBitmapDialog::BITMAP_CENTER}, 7}) {
        dlg.SetBackgroundMode(mode);
        EXPECT_EQ(Grab(dlg).pixelColor(40, 20), dlg.palette().color(QPalette::Window)) << mode;
    }
    // A failed conversion leaves nothing to tile either.
    EXPECT_FALSE(dlg.BackgroundBitmap().CreateFromHBitmap(QImage()));
    dlg.SetBackgroundMode(CBitmapDialog::BITMAP_TILE);
    EXPECT_EQ(Grab(dlg).pixelColor(79, 39), dlg.palette().color(QPalette::Window));
}

TEST(BitmapDialog, StaticsAndButtonsAreTransparentOthersKeepTheirColours)
{
    using C = CBitmapDialog::CtlColor;
    CBitmapDialog dlg;
    struct Row {
        QWidget* control;
        C withBackground;
    };
    // Each row gives a control and the colour mode expected once a background exists. Labels,
    // buttons and group boxes turn transparent; edits, sliders, lists and combo boxes keep their
    // base colour.
    const std::vector<Row> rows = {
        {new QLabel(&dlg), C::Transparent},      {new CLabel(&dlg), C::Transparent},
        {new QPushButton(&dlg), C::Transparent}, {new QGroupBox(&dlg), C::Transparent},
        {new QLineEdit(&dlg), C::Base},          {new QSlider(Qt::Horizontal, &dlg), C::Base},
        {new CListCtrlEx(&dlg), C::Base},        {new QComboBox(&dlg), C::Base},
    };
    // Without a background bitmap every control keeps its base colour.
    for (const Row& r : rows)
        EXPECT_EQ(dlg.OnCtlColor(r.control), C::Base);
    ASSERT_TRUE(dlg.SetBackground(IDB_SPLASH, CBitmapDialog::BITMAP_CENTER));
    for (const Row& r : rows) {
        EXPECT_EQ(dlg.OnCtlColor(r.control), r.withBackground)
            << r.control->metaObject()->className();
        // Controls in base mode paint their own background, while transparent ones leave the
        // bitmap visible, as their auto-fill flag shows.
        EXPECT_EQ(r.control->autoFillBackground(), r.withBackground == C::Base)
            << r.control->metaObject()->className();
    }
    // Controls added later get the same treatment once polished.
    auto* later = new QSlider(Qt::Horizontal, &dlg);
    dlg.show();
    // Polishing of the newly added slider happens through posted events, which are delivered here
    // before its auto-fill flag is checked.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(later->autoFillBackground());
}

// ---------------------------------------------------------------------------
// CListCtrlEx

TEST(ListCtrlEx, AddRowFillsAWholeRow)
{
    // `existing` is the number of rows already present; `texts` holds the three column texts
    // expected in the new row.
    struct Case {
        const char* name;
        int existing;
        std::function<int(CListCtrlEx&)> add;
        int index;  // -1: the insertion fails
        QStringList texts;
    };
    // Worked cases: "beyond the end" asks for row 10 with 2 rows, so the row is appended at 2.
    // "one column" takes only the first text, so the second is dropped. A null pointer leaves its
    // column empty, and a negative row fails.
    const Case cases[] = {
        {"first row",
         0,
         [](CListCtrlEx& l) { return l.AddRow(0, 2, "Test", "123"); },
         0,
         {"Test", "123", ""}},
        {"null column",
         5,
         [](CListCtrlEx& l) { return l.AddRow(5, 3, "a", nullptr, "c"); },
         5,
         {"a", "", "c"}},
        {"one column",
         3,
         [](CListCtrlEx& l) { return l.AddRow(1, 1, "only", "ignored"); },
         1,
         {"only", "", ""}},
        {"beyond the end",
         2,
         [](CListCtrlEx& l) { return l.AddRow(10, 2, "x", "y"); },
         2,
         {"x", "y", ""}},
        {"in between",
         3,
         [](CListCtrlEx& l) { return l.AddRow(1, 3, "m", "n", "o"); },
         1,
         {"m", "n", "o"}},
        {"unicode",
         0,
         [](CListCtrlEx& l) { return l.AddRow(0, 2, QStringLiteral("Größe"), "1 KB"); },
         0,
         {"Größe", "1 KB", ""}},
        {"negative row", 2, [](CListCtrlEx& l) { return l.AddRow(-1, 2, "n", "o"); }, -1, {}},
    };
    for (const Case& c : cases) {
        CListCtrlEx list;
        list.InsertColumn(0, QStringLiteral("Test"));
        list.InsertColumn(1, QStringLiteral("Score"));
        list.InsertColumn(2, QStringLiteral("Extra"));
        // White is set first so the check after AddRow shows that AddRow itself switches the text
        // colour, even when the insertion fails.
        list.SetTextColor(RGB(255, 255, 255));
        for (int i = 0; i < c.existing; ++i)
            list.InsertItem(i, QStringLiteral("old %1").arg(i));

        const int index = c.add(list);
        // 0x00FF0000 has blue in the high byte, which is the blue channel given the red-low-byte
        // order checked in the colour test.
        EXPECT_EQ(list.GetTextColor(), 0x00FF0000u) << c.name << ": all text blue";
        if (c.index < 0) {
            EXPECT_LT(index, 0) << c.name;
            EXPECT_EQ(list.GetItemCount(), c.existing) << c.name;
            continue;
        }
        ASSERT_EQ(index, c.index) << c.name;
        EXPECT_EQ(list.GetItemCount(), c.existing + 1) << c.name;
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(list.GetItemText(index, col), c.texts[col]) << c.name << " " << col;
        // Inserting at `index` pushes the old row that was there down by one. In "in between", for
        // example, row 2 afterwards reads "old 1".
        if (index + 1 < list.GetItemCount()) {
            EXPECT_EQ(list.GetItemText(index + 1, 0), QStringLiteral("old %1").arg(index))
                << c.name;
        }
    }
}

// A cell's colours: its background, the colour most of the cell is painted
// in, and its text's, the pixel that stands out most from it, with how clearly
// it does. The cell's edges, where grid lines run, are left out.
struct CellColours {
    // The colour that occurs most often inside the cell.
    QColor background;
    QColor text;
    // Starts at 1 so a cell of one colour keeps text equal to the background.
    double contrast = 1;
};
CellColours ColoursOf(const QImage& image, const QRect& cell)
{
    // Drops one pixel at the top and left and two at the right and bottom, so grid lines on the
    // cell's edges are not counted.
    const QRect inner = cell.adjusted(1, 1, -2, -2);
    std::map<QRgb, int> counts;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            ++counts[image.pixel(x, y)];
    CellColours c;
    // max_element returns the first of equal counts, and the map iterates in ascending QRgb order,
    // so a tie picks the lowest pixel value.
    c.background = QColor(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                              return a.second < b.second;
                          })->first);
    c.text = c.background;
    // Only a pixel with a strictly higher ratio replaces the current one, so the first maximum in
    // QRgb order wins.
    for (const auto& [pixel, n] : counts) {
        if (const double contrast = ContrastRatio(QColor(pixel), c.background);
            contrast > c.contrast) {
            c.contrast = contrast;
            c.text = QColor(pixel);
        }
    }
    return c;
}

// How far apart two colours are: the largest difference of a channel.
int Distance(const QColor& a, const QColor& b)
{
    // For example, (10, 20, 30) against (0, 50, 30) differ by 10, 30 and 0, giving 30.
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// A selected row's text stands out from the selection as clearly as the blue
// text of the other rows from the list's background, in the Results page's
// list (grid lines) and the About page's (none), whether the list has the
// focus, another control of its window has it, or the window is not active;
// the row is painted in the selection colour and its text in the selection's
// text colour, not the other way round.
TEST(ListCtrlEx, SelectedRowIsAsReadableAsTheOthers)
{
    // Two extended styles times three focus states gives six runs, each labelled by SCOPED_TRACE
    // in failure messages.
    for (const DWORD exStyle : {LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES, LVS_EX_FULLROWSELECT}) {
        for (const char* focus : {"list", "other control", "other window"}) {
            SCOPED_TRACE(std::string(exStyle & LVS_EX_GRIDLINES ? "grid lines, " : "") + focus);
            QWidget window;
            window.resize(260, 120);
            CListCtrlEx list(&window);
            list.setGeometry(0, 0, 260, 90);
            QPushButton other(QStringLiteral("Other"), &window);
            other.setGeometry(0, 92, 80, 24);
            list.SetBkColor(RGB(250, 250, 255));
            list.InsertColumn(0, QStringLiteral("Test"));
            list.InsertColumn(1, QStringLiteral("Score"));
            list.SetColumnWidth(0, 150);
            list.SetColumnWidth(1, 100);
            list.SetExtendedStyle(exStyle);
            list.AddRow(0, 2, "Pellix to MHz ratio", "1.73");
            list.AddRow(1, 2, "Integer Instructions", "1,201 M Instructions/s");
            ASSERT_TRUE(ShowActive(window));
            const QRect row0 = list.visualItemRect(list.topLevelItem(0));
            // Clicking the centre of row 0 selects it; row 1 stays unselected and serves as the
            // reference.
            QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, row0.center());
            ASSERT_TRUE(list.topLevelItem(0)->isSelected());
            // Declared outside the branch so that, when it is shown, it stays alive and active
            // until after the grab.
            QWidget elsewhere;
            if (focus == std::string("other control")) {
                other.setFocus();
            } else if (focus == std::string("other window")) {
                ASSERT_TRUE(ShowActive(elsewhere));
            }
            QApplication::processEvents();
            const QImage image =
                list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // The active-group colours are used as the reference even when the list lost focus or
            // its window is inactive, so the selection is expected to keep its active look.
            const QColor highlight = list.palette().color(QPalette::Active, QPalette::Highlight);
            const QColor highlightedText =
                list.palette().color(QPalette::Active, QPalette::HighlightedText);
            for (int column = 0; column < 2; ++column) {
                const CellColours selected =
                    ColoursOf(image, list.visualRect(list.model()->index(0, column)));
                const CellColours unselected =
                    ColoursOf(image, list.visualRect(list.model()->index(1, column)));
                // Unselected blue text must reach a contrast ratio above 7 against the list
                // background, and the selected cell must do at least as well.
                EXPECT_GT(unselected.contrast, 7) << column;
                EXPECT_GE(selected.contrast, unselected.contrast) << column;
                // The selection is drawn with a slight gradient and its text
                // smoothed: each is told by which of the two it is nearer.
                EXPECT_LT(Distance(selected.background, highlight),
                          Distance(selected.background, highlightedText))
                    << column << ": the row in the selection colour";
                // The selected cell's most-contrasting pixel is closer to the highlighted-text
                // colour than to the highlight itself, so the two colours are not swapped.
                EXPECT_LT(Distance(selected.text, highlightedText),
                          Distance(selected.text, highlight))
                    << column << ": its text in the selection's text colour";
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The program's style

// Fusion marks a focused push button or drop-down list only by the blue
// outline of a default button; the program's style adds the dotted focus
// rectangle once Tab has moved the focus there.
TEST(AppStyle, TabMarksAFocusedButtonAndDropDownList)
{
    // The style is declared before the widgets that use it, so it is destroyed after them.
    AppStyle style;
    QWidget window;
    window.resize(240, 40);
    QLineEdit start(&window);
    start.setGeometry(0, 0, 40, 24);
    QPushButton button(QStringLiteral("&Run Test"), &window);
    button.setGeometry(50, 4, 90, 24);
    QComboBox list(&window);
    list.addItem(QStringLiteral("Korvane Score"));
    list.setGeometry(145, 4, 90, 24);
    for (QWidget* w : {static_cast<QWidget*>(&start), static_cast<QWidget*>(&button),
                       static_cast<QWidget*>(&list)})
        w->setStyle(&style);
    ASSERT_TRUE(ShowActive(window));
    start.setFocus();
    // Counts near-black pixels (lightness < 40); a dotted focus rectangle adds many of them.
    const auto black = [](QWidget& w) {
        return Count(Grab(w), [](QColor c) { return c.lightness() < 40; });
    };
    // Baselines are taken while the line edit has the focus, before any Tab.
    const int buttonAway = black(button), listAway = black(list);
    QTest::keyClick(&start, Qt::Key_Tab);
    ASSERT_TRUE(button.hasFocus());
    EXPECT_GT(black(button), buttonAway + 40) << "a dotted rectangle inside the button";
    QTest::keyClick(&button, Qt::Key_Tab);
    ASSERT_TRUE(list.hasFocus());
    // Once the focus moves on, the button's black pixel count returns exactly to its unfocused
    // value.
    EXPECT_EQ(black(button), buttonAway);
    EXPECT_GT(black(list), listAway + 40) << "a dotted rectangle round the choice";
}

// ---------------------------------------------------------------------------
// Resources, strings, colours, fonts

TEST(Resources, EveryIconBitmapAndCursorThePagesNameExists)
{
    // Each icon must exist at 16, 32 and 48 px, with more than a quarter of its pixels mostly
    // opaque (alpha > 200).
    for (int id : {IDR_MAINFRAME, IDI_PAGE_MAIN, IDI_PAGE_RESULTS, IDI_PAGE_GRAPH, IDI_PAGE_OPTIONS,
                   IDI_MAIL_HOVER, IDI_MAIL, IDI_WEB_HOVER, IDI_WEB}) {
        ASSERT_TRUE(ResourceRegistry::HasIcon(id)) << id;
        for (int size : {16, 32, 48}) {
            const QImage icon = ResourceRegistry::IconPixmap(id, size).toImage();
            ASSERT_EQ(icon.size(), QSize(size, size)) << id;
            EXPECT_GT(Count(icon, [](QColor c) { return c.alpha() > 200; }), size * size / 4)
                << id << "@" << size;
        }
    }
    // An unknown id reports no icon and yields a null icon rather than failing.
    EXPECT_FALSE(ResourceRegistry::HasIcon(999));
    EXPECT_TRUE(ResourceRegistry::Icon(999).isNull());

    // The splash is an 8-bit image with a full colour table; bitmaps from the
    // resources arrive padded, with a palette for indexed images only.
    CDIBitmap splash;
    ASSERT_TRUE(splash.LoadFromResource(IDB_SPLASH));
    // The loaded splash keeps its 510×187 size and 8 bits per pixel, with a 256-entry palette.
    EXPECT_EQ(QSize(splash.GetWidth(), splash.GetHeight()), QSize(510, 187));
    EXPECT_EQ(splash.GetBitCount(), 8);
    ASSERT_NE(splash.GetPalette(), nullptr);
    EXPECT_EQ(splash.GetPalette()->GetEntryCount(), 256);
    EXPECT_TRUE(splash.RowsPadded());

    // The digit strip: 12 cells of 26 x 34; the blank lights nothing, the minus
    // less than the eight.
    CDIBitmap digits;
    // 312 px wide strip divided into 12 cells gives 26 px per cell; as a 24-bit image it carries
    // no palette.
    ASSERT_TRUE(digits.LoadFromResource(IDB_DIGITS));
    EXPECT_EQ(QSize(digits.GetWidth(), digits.GetHeight()), QSize(312, 34));
    EXPECT_EQ(digits.GetBitCount(), 24);
    EXPECT_EQ(digits.GetPalette(), nullptr);
    const QImage strip = digits.ToImage();
    // Counts bright-green pixels in one 26×34 cell of the strip.
    const auto lit = [&](int cell) {
        return Count(strip.copy(cell * 26, 0, 26, 34), [](QColor c) { return c.green() > 200; });
    };
    // Cell 10 lights nothing; cells 11 and 1 light fewer pixels than cell 8.
    EXPECT_EQ(lit(10), 0);
    EXPECT_GT(lit(11), 0);
    EXPECT_LT(lit(11), lit(8));
    EXPECT_LT(lit(1), lit(8));

    ASSERT_TRUE(ResourceRegistry::HasCursor(IDC_LINK_HAND));
    const QCursor hand = ResourceRegistry::Cursor(IDC_LINK_HAND);
    const QImage shape = hand.pixmap().toImage();
    EXPECT_EQ(shape.size(), QSize(32, 32));
    // The pixel two rows below the hot spot must be opaque, so the hot spot lies on the cursor's
    // drawn shape.
    EXPECT_GT(shape.pixelColor(hand.hotSpot() + QPoint(0, 2)).alpha(), 0)
        << "the hot spot is the finger's tip";
    // An unknown cursor id falls back to the standard arrow.
    EXPECT_EQ(ResourceRegistry::Cursor(999).shape(), Qt::ArrowCursor);
}

TEST(Resources, StringTable)
{
    EXPECT_EQ(LoadResString(IDS_ABOUTBOX), QStringLiteral("&About Korvane..."));
    EXPECT_EQ(ResourceRegistry::String(4001), QStringLiteral("Korvane Score"));
    EXPECT_EQ(LoadResString(4010), QStringLiteral("Memory fillrate C++ "));
    // Ids 4018 and 4019 are expected to hold the same text.
    EXPECT_EQ(LoadResString(4018), LoadResString(4019));
    EXPECT_EQ(LoadResString(4038), QStringLiteral("Multi-threaded Fast Fourier Transforms"));
    EXPECT_EQ(LoadResString(3001), QStringLiteral("Test %1 of %2 is completed"));
    // Every id from the first to the last metric string resolves to a non-empty string.
    for (int id = IDS_METRIC_FIRST; id <= IDS_METRIC_LAST; ++id)
        EXPECT_FALSE(LoadResString(id).isEmpty()) << id;
    // Unknown ids give an empty string rather than an error.
    for (int missing : {0, 100, 4000, 4039, 0xF045})
        EXPECT_TRUE(LoadResString(missing).isEmpty()) << missing;
}

TEST(Resources, ColorRefKeepsRedInTheLowByte)
{
    // Red in the low byte: 0x00FA6400 splits into red 0x00 = 0, green 0x64 = 100 and blue 0xFA =
    // 250.
    EXPECT_EQ(ColorFromRef(0x00FA6400), QColor(0, 100, 250));
    EXPECT_EQ(ColorFromRef(0x7D877D), QColor(125, 135, 125));
    // The top byte 0xFF is dropped, leaving red 0xFF and blue 0x00.
    EXPECT_EQ(ColorFromRef(0xFF0000FF), QColor(255, 0, 0)) << "high byte ignored";
    EXPECT_EQ(RefFromColor(QColor(255, 251, 240)), 0xF0FBFFu);
    EXPECT_EQ(RGB(255, 150, 150), 0x9696FFu);
    // The system button-face colour comes from the application palette's Window colour.
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE),
              RefFromColor(QGuiApplication::palette().color(QPalette::Window)));
}

TEST(Resources, FontFacesResolveToTheirStandIns)
{
    // MakeFont maps each requested face to the family QFontInfo reports here.
    EXPECT_EQ(QFontInfo(MakeFont(QStringLiteral("Arial"), 10)).family(),
              QStringLiteral("Liberation Sans"));
    EXPECT_EQ(QFontInfo(MakeFont(QStringLiteral("Times New Roman"), 10)).family(),
              QStringLiteral("Liberation Serif"));
    // The requested point size is kept even when the face is mapped to another family.
    const QFont dialog = MakeFont(QStringLiteral("MS Shell Dlg"), 8);
    EXPECT_EQ(dialog.pointSize(), 8);
    EXPECT_EQ(QFontInfo(dialog).family(), QStringLiteral("Liberation Sans"));
}

// ---------------------------------------------------------------------------
// Template builder

TEST(DialogTemplate, BuildsTheTableInDialogUnits)
{
    // Fields are id, width, height, title, window style, extended style and the controls. Each
    // control lists an id, kind, text and x, y, w, h in dialog units; further fields are style,
    // icon id, a hidden flag and an optional factory.
    const DlgTemplate t = {900,
                           200,
                           120,
                           QStringLiteral("Test dialog"),
                           WS_POPUP | WS_CAPTION | WS_SYSMENU,
                           0,
                           {
                               {IDC_STATIC, Ctl::GroupBox, "Frame", 3, 3, 194, 60},
                               {1011, Ctl::Static, "N/A", 7, 14, 80, 10, SS_CENTER | SS_SUNKEN},
                               {1058, Ctl::Label, "Label", 7, 28, 80, 8, SS_CENTERIMAGE},
                               {1009, Ctl::Static, "", 0, 0, 200, 14, 0, 0, true},
                               {IDOK, Ctl::DefButton, "OK", 140, 100, 50, 14},
                               {1042, Ctl::Edit, "text", 100, 14, 90, 12, ES_READONLY},
                               {1015, Ctl::List, "", 7, 66, 120, 30},
                               {1039, Ctl::DropList, "", 130, 66, 60, 80},
                               {1013, Ctl::Progress, "", 7, 100, 120, 10},
                               {IDC_STATIC, Ctl::Icon, "", 100, 30, 20, 20, 0, IDR_MAINFRAME},
                               {1010, Ctl::Static, "digits", 100, 40, 40, 10, 0, 0, false,
                                [](QWidget* parent) { return new QProgressBar(parent); }},
                           }};
    QDialog dlg;
    // Base units follow the dialog font: BaseY ≈ line height and BaseX ≈ average character width.
    const DialogUnits units = BuildDialog(&dlg, t);
    EXPECT_NEAR(units.BaseY(), QFontMetrics(dlg.font()).height(), 1);
    EXPECT_NEAR(units.BaseX(), QFontMetrics(dlg.font()).averageCharWidth(), 2);
    // X units are a quarter of BaseX (8 → 2 BaseX) and Y units an eighth of BaseY (16 → 2 BaseY).
    EXPECT_EQ(units.ToPixelsX(8), 2 * units.BaseX());
    EXPECT_EQ(units.ToPixelsY(16), 2 * units.BaseY());
    EXPECT_EQ(dlg.size(), QSize(units.ToPixelsX(200), units.ToPixelsY(120)));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Test dialog"));
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowTitleHint);
    // The template id becomes the object name, which GetDlgItem looks items up by.
    EXPECT_EQ(dlg.objectName(), QStringLiteral("900"));

    auto* value = GetDlgItem<QLabel>(&dlg, 1011);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->geometry(), units.ToPixels(7, 14, 80, 10));
    EXPECT_EQ(value->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // A Static with SS_CENTER becomes a QLabel that is centred and word-wrapped, and SS_SUNKEN
    // gives it a frame.
    EXPECT_TRUE(value->wordWrap());
    EXPECT_NE(value->frameStyle(), 0);
    auto* label = GetDlgItem<CLabel>(&dlg, 1058);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetStyle(), SS_CENTERIMAGE);
    // A Label control gets the dialog's font and keeps its style bits unchanged.
    EXPECT_EQ(label->LabelFont(), dlg.font());
    // The control flagged hidden in the template is built but not visible.
    EXPECT_FALSE(GetDlgItem(&dlg, 1009)->isVisibleTo(&dlg));
    EXPECT_TRUE(GetDlgItem(&dlg, 1011)->isVisibleTo(&dlg));
    EXPECT_TRUE(GetDlgItem<QPushButton>(&dlg, IDOK)->isDefault());
    EXPECT_TRUE(GetDlgItem<QLineEdit>(&dlg, 1042)->isReadOnly());
    EXPECT_NE(GetDlgItem<CListCtrlEx>(&dlg, 1015), nullptr);
    EXPECT_NE(GetDlgItem<QComboBox>(&dlg, 1039), nullptr);
    // The 80-unit height of the drop list is not applied to the closed combo box.
    EXPECT_LT(GetDlgItem(&dlg, 1039)->height(), units.ToPixelsY(80))
        << "the closed box keeps its own height";
    EXPECT_NE(GetDlgItem<QProgressBar>(&dlg, 1013), nullptr);
    // A factory overrides the class a control's kind would give it, so this Static is a progress
    // bar.
    EXPECT_NE(GetDlgItem<QProgressBar>(&dlg, 1010), nullptr) << "made by the template's factory";
    // The typed lookup returns null when the item exists but is of another class.
    EXPECT_EQ(GetDlgItem<QLabel>(&dlg, 1013), nullptr) << "wrong class";
    // The group box lies beneath the controls inside it.
    dlg.show();
    const QPoint inside = GetDlgItem(&dlg, 1011)->geometry().center();
    // Controls are added after the group box, so the label at its own centre is the topmost child
    // there.
    EXPECT_EQ(dlg.childAt(inside), GetDlgItem(&dlg, 1011));

    // A page inside the dialog keeps its own controls to itself.
    QWidget page(&dlg);
    BuildDialog(&page, {901,
                        100,
                        50,
                        {},
                        WS_CHILD,
                        0,
                        {{1009, Ctl::Static, "page", 0, 0, 50, 10},
                         {1077, Ctl::Static, "page only", 0, 12, 50, 10}}});
    // The dialog's own 1009 still has empty text, so lookup from the dialog does not find the
    // page's 1009. Likewise, 1077 exists only on the page.
    EXPECT_EQ(GetDlgItem<QLabel>(&dlg, 1009)->text(), QString());
    EXPECT_EQ(GetDlgItem<QLabel>(&page, 1009)->text(), QStringLiteral("page"));
    EXPECT_EQ(GetDlgItem(&dlg, 1077), nullptr);
    // WS_CHILD builds into the page without turning it into a window.
    EXPECT_FALSE(page.isWindow());

    QDialog popup;
    BuildDialog(&popup, {155, 335, 115, {}, WS_POPUP | WS_BORDER, 0, {}});
    // A popup with a border but no caption becomes frameless.
    EXPECT_TRUE(popup.windowFlags() & Qt::FramelessWindowHint);
}

// ---------------------------------------------------------------------------
// A dialog as a user sees it: a bitmap background, labels and a list.

TEST(Demo, BitmapDialogWithLabelsAndAList)
{
    CBitmapDialog dlg;
    // Build fills the dialog; the items used below are looked up by the ids it exports.
    ASSERT_TRUE(widgetsdemo::Build(dlg));
    auto* status = GetDlgItem<CLabel>(&dlg, widgetsdemo::kStatus);
    auto* list = GetDlgItem<CListCtrlEx>(&dlg, widgetsdemo::kList);
    dlg.show();
    // Lets pending layout and polish events run before the grab.
    QCoreApplication::processEvents();

    const QImage image = Grab(dlg);

    // Around the status text the splash shows through the transparent label.
    const QImage splash = ResourceRegistry::Bitmap(IDB_SPLASH);
    // Same integer centring as BITMAP_CENTER, using the splash's 510×187 size.
    const QPoint offset((dlg.width() - 510) / 2, (dlg.height() - 187) / 2);
    // topRight() is (right, top), so the probe lies two pixels left of and two pixels below the
    // label's top-right corner.
    const QPoint probe = status->geometry().topRight() - QPoint(2, -2);
    EXPECT_EQ(image.pixelColor(probe), splash.pixelColor(probe - offset));
    EXPECT_GT(Count(image.copy(status->geometry()), [](QColor c) { return c.lightness() < 60; }),
              20);
    // The list draws its items in blue.
    const QRect items = list->geometry().adjusted(4, 30, -4, -4);
    EXPECT_GT(Count(image.copy(items),
                    [](QColor c) { return c.blue() > 150 && c.red() < 90 && c.green() < 90; }),
              20);
}

}  // namespace
