#include "ui/widgets/CBalloonHelp.h"

#include <algorithm>
#include <climits>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int kMargin = 8;
constexpr int kTail = 14;        // height of the tail
constexpr int kTailOffset = 18;  // from the body's edge to the tail
constexpr int kIconSize = 16;
constexpr int kCloseSize = 12;
constexpr int kRadius = 8;

}  // namespace

CBalloonHelp* CBalloonHelp::LaunchBalloon(const QString& title, const QString& content,
                                          QPoint anchor, const QIcon& icon, unsigned options,
                                          QWidget* owner, int timeoutMs)
{
    auto* balloon = new CBalloonHelp(title, content, anchor, icon, options, owner);
    balloon->show();
    if (timeoutMs > 0)
        QTimer::singleShot(timeoutMs, balloon, &QWidget::close);
    return balloon;
}

CBalloonHelp::CBalloonHelp(const QString& title, const QString& content, QPoint anchor,
                           const QIcon& icon, unsigned options, QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint)
    , m_title(title)
    , m_content(content)
    , m_anchor(anchor)
    , m_icon(icon)
    , m_options(options)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (owner)
        setFont(owner->font());
    m_titleFont = font();
    m_titleFont.setBold(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    Layout();
    if (m_options & (unCLOSE_ON_ANY_CLICK | unCLOSE_ON_KEYPRESS))
        qApp->installEventFilter(this);
}

int CBalloonHelp::TabWidth() const
{
    return std::max(1, 8 * fontMetrics().averageCharWidth());
}

void CBalloonHelp::ChooseTabStops(const QStringList& lines)
{
    // Each line with a tab: the width of its caption (the text before the
    // first tab) and the number of tabs that follow it.
    struct Caption {
        int width;
        int tabs;
    };
    std::vector<Caption> captions;
    const QFontMetrics fm = fontMetrics();
    for (const QString& line : lines) {
        const qsizetype first = line.indexOf(QLatin1Char('\t'));
        if (first < 0)
            continue;
        qsizetype end = first;
        while (end < line.size() && line[end] == QLatin1Char('\t'))
            ++end;
        captions.push_back({fm.horizontalAdvance(line.left(first)), static_cast<int>(end - first)});
    }
    m_tabStops.clear();
    if (captions.empty())
        return;

    // With `most` the largest number of tabs, every caption's tabs are to end
    // on stop number `most`: a caption followed by n tabs must pass most - n
    // stops and stop short of the next. So stop j lies to the right of every
    // caption with at least most - j + 1 tabs and not to the right of any
    // caption with fewer. Each stop is put as far left as that allows; the
    // last, the values' column, is kept a little away from the widest caption.
    int most = 0;
    for (const Caption& c : captions)
        most = std::max(most, c.tabs);
    const int gap = 2 * std::max(1, fm.averageCharWidth());
    std::vector<int> stops;
    int previous = -1;
    for (int j = 1; j <= most; ++j) {
        int passed = -1;        // the widest caption that must end before stop j
        int reached = INT_MAX;  // the narrowest caption that must reach past it
        for (const Caption& c : captions) {
            if (c.tabs >= most - j + 1)
                passed = std::max(passed, c.width);
            else
                reached = std::min(reached, c.width);
        }
        int stop = std::max(passed + 1, previous + 1);
        if (j == most)
            stop = std::max(stop, passed + gap);
        if (stop > reached)
            return;  // the captions do not line up in any stops: even ones
        stops.push_back(stop);
        previous = stop;
    }
    m_tabStops = std::move(stops);
}

int CBalloonHelp::NextTabStop(int x) const
{
    for (const int stop : m_tabStops)
        if (stop > x)
            return stop;
    const int tab = TabWidth();
    const int from = m_tabStops.empty() ? 0 : m_tabStops.back();
    return from + ((x - from) / tab + 1) * tab;
}

int CBalloonHelp::ForEachTabPart(const QString& line,
                                 const std::function<void(int x, const QString& part)>& each) const
{
    const QFontMetrics fm = fontMetrics();
    int x = 0;
    const QStringList parts = line.split(QLatin1Char('\t'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            x = NextTabStop(x);
        if (each)
            each(x, parts[i]);
        x += fm.horizontalAdvance(parts[i]);
    }
    return x;
}

void CBalloonHelp::Layout()
{
    const QFontMetrics fm = fontMetrics();
    const QFontMetrics tfm(m_titleFont);
    const QStringList lines = m_content.split(QLatin1Char('\n'));
    ChooseTabStops(lines);
    int textWidth = 0;
    for (const QString& line : lines)
        textWidth = std::max(textWidth, ForEachTabPart(line, {}));
    const int closeSpace = (m_options & unSHOW_CLOSE_BUTTON) ? kCloseSize + kMargin : 0;
    const int headerWidth = kIconSize + 6 + tfm.horizontalAdvance(m_title) + closeSpace;
    const int headerHeight = std::max(kIconSize, tfm.height());
    const int bodyWidth = std::max({textWidth, headerWidth, 3 * kTailOffset}) + 2 * kMargin;
    const int bodyHeight =
        kMargin + headerHeight + 6 + static_cast<int>(lines.size()) * fm.lineSpacing() + kMargin;

    // Below and to the right of the anchor; above it or to its left where the
    // screen ends.
    QRect screen(0, 0, 1 << 15, 1 << 15);
    if (QScreen* s = QGuiApplication::screenAt(m_anchor))
        screen = s->availableGeometry();
    else if (QScreen* primary = QGuiApplication::primaryScreen())
        screen = primary->availableGeometry();
    const int totalHeight = bodyHeight + kTail;
    m_tailUp =
        m_anchor.y() + totalHeight <= screen.bottom() || m_anchor.y() - totalHeight < screen.top();
    int left = m_anchor.x() - kTailOffset;
    if (left + bodyWidth > screen.right())
        left = std::max(screen.left(), m_anchor.x() - bodyWidth + kTailOffset);
    left = std::max(left, screen.left());
    const int top = m_tailUp ? m_anchor.y() : m_anchor.y() - totalHeight;
    setGeometry(left, top, bodyWidth + 1, totalHeight + 1);
    m_tailX = std::clamp(m_anchor.x() - left, kRadius, bodyWidth - kRadius);
    m_body = m_tailUp ? QRect(0, kTail, bodyWidth, bodyHeight) : QRect(0, 0, bodyWidth, bodyHeight);
    m_textRect = QRect(m_body.left() + kMargin, m_body.top() + kMargin + headerHeight + 6,
                       textWidth, static_cast<int>(lines.size()) * fm.lineSpacing());
    m_closeRect = (m_options & unSHOW_CLOSE_BUTTON)
                      ? QRect(m_body.right() - kMargin - kCloseSize + 1, m_body.top() + kMargin,
                              kCloseSize, kCloseSize)
                      : QRect();
    // Only the balloon's shape is part of the window.
    setMask(QRegion(Shape().toFillPolygon().toPolygon())
                .united(QRegion(m_body.adjusted(2, 2, -2, -2))));
}

bool CBalloonHelp::eventFilter(QObject*, QEvent* event)
{
    const bool click = (m_options & unCLOSE_ON_ANY_CLICK) &&
                       (event->type() == QEvent::MouseButtonPress ||
                        event->type() == QEvent::NonClientAreaMouseButtonPress);
    const bool key = (m_options & unCLOSE_ON_KEYPRESS) && event->type() == QEvent::KeyPress;
    if (click || key) {
        // Closing deletes the balloon later; the event goes on to its target.
        QTimer::singleShot(0, this, &QWidget::close);
    }
    return false;
}

void CBalloonHelp::mousePressEvent(QMouseEvent* event)
{
    if (!m_closeRect.isEmpty() && m_closeRect.contains(event->position().toPoint()))
        close();
}

QPainterPath CBalloonHelp::Shape() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(m_body).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    QPolygonF tail;
    if (m_tailUp)
        tail << QPointF(m_tailX, 0.5) << QPointF(m_tailX + 4, m_body.top() + 1)
             << QPointF(m_tailX + 16, m_body.top() + 1);
    else
        tail << QPointF(m_tailX, height() - 0.5) << QPointF(m_tailX + 4, m_body.bottom() - 1)
             << QPointF(m_tailX + 16, m_body.bottom() - 1);
    QPainterPath tailPath;
    tailPath.addPolygon(tail);
    tailPath.closeSubpath();
    return path.united(tailPath);
}

void CBalloonHelp::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = Shape();
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(palette().color(QPalette::Window));
    p.drawPath(path);
    p.setRenderHint(QPainter::Antialiasing, false);

    const int left = m_body.left() + kMargin;
    const int top = m_body.top() + kMargin;
    const QFontMetrics tfm(m_titleFont);
    const int headerHeight = std::max(kIconSize, tfm.height());
    if (!m_icon.isNull())
        m_icon.paint(&p, QRect(left, top + (headerHeight - kIconSize) / 2, kIconSize, kIconSize));
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(m_titleFont);
    p.drawText(QRect(left + kIconSize + 6, top, m_body.width(), headerHeight),
               Qt::AlignLeft | Qt::AlignVCenter, m_title);
    if (!m_closeRect.isEmpty()) {
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1.5));
        const QRect c = m_closeRect.adjusted(2, 2, -2, -2);
        p.drawLine(c.topLeft(), c.bottomRight());
        p.drawLine(c.topRight(), c.bottomLeft());
        p.setPen(palette().color(QPalette::WindowText));
    }

    p.setFont(font());
    const QFontMetrics fm = fontMetrics();
    int y = m_textRect.top();
    for (const QString& line : m_content.split(QLatin1Char('\n'))) {
        ForEachTabPart(line, [&](int x, const QString& part) {
            p.drawText(m_textRect.left() + x, y + fm.ascent(), part);
        });
        y += fm.lineSpacing();
    }
}
