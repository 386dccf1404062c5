#include "ui/widgets/CListCtrl.h"

#include <algorithm>
#include <climits>

#include <QAbstractItemDelegate>
#include <QColor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPalette>
#include <QStyleOptionFocusRect>
#include <QStyleOptionViewItem>

namespace {

// A selected row: its background and its text.
constexpr QColor kSelectionColor{0x0A, 0x24, 0x6A};
constexpr QColor kSelectionTextColor{0xFF, 0xFF, 0xFF};

}  // namespace

CListCtrl::CListCtrl(QWidget* parent)
    : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setColumnCount(0);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    // A selected row is drawn as highlight text on the highlight colour, white
    // on a dark blue, whether the list has the focus or not: it stands out
    // from its background as the blue text of the other rows does from theirs.
    QPalette pal = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, kSelectionColor);
        pal.setColor(group, QPalette::HighlightedText, kSelectionTextColor);
    }
    setPalette(pal);
}

int CListCtrl::InsertColumn(int column, const QString& heading, int format, int width)
{
    const int count = columnCount();
    const int at = (column < 0 || column > count) ? count : column;
    QStringList labels;
    for (int i = 0; i < count; ++i)
        labels << headerItem()->text(i);
    labels.insert(at, heading);
    setColumnCount(count + 1);
    setHeaderLabels(labels);
    // Existing items move their texts one column to the right of the new one.
    for (int r = 0; r < topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = topLevelItem(r);
        for (int c = count; c > at; --c)
            item->setText(c, item->text(c - 1));
        item->setText(at, QString());
    }
    const Qt::Alignment align = format == LVCFMT_RIGHT    ? Qt::AlignRight
                                : format == LVCFMT_CENTER ? Qt::AlignHCenter
                                                          : Qt::AlignLeft;
    headerItem()->setTextAlignment(at, align | Qt::AlignVCenter);
    m_setWidths.insert(m_setWidths.begin() + std::min<size_t>(at, m_setWidths.size()), width);
    m_setWidths.resize(columnCount(), -1);
    if (m_nValueColumn >= at)
        ++m_nValueColumn;
    FitColumns();
    return at;
}

void CListCtrl::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= columnCount())
        return;
    m_setWidths[column] = width;
    FitColumns();
}

void CListCtrl::SetValueColumn(int column)
{
    m_nValueColumn = column;
    FitColumns();
}

int CListCtrl::CellWidth(QTreeWidgetItem* item, int column, bool withLeader) const
{
    // The view's own measure: the text, the item's margins and its grid line.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex index = indexFromItem(item, column);
    const int width = itemDelegateForIndex(index)->sizeHint(option, index).width();
    if (withLeader)
        return width;
    // A line of full stops after a label only leads the eye to its value; a
    // column may cut it without cutting the label.
    const QString text = item->text(column);
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char('.'))
        --end;
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    if (end == text.size())
        return width;
    const QFontMetrics metrics(option.font);
    return width - metrics.horizontalAdvance(text) + metrics.horizontalAdvance(text.left(end));
}

void CListCtrl::FitColumns()
{
    const int count = columnCount();
    // (A column being added resizes the view before its width is recorded.)
    if (m_bFitting || count == 0 || m_setWidths.size() != static_cast<size_t>(count))
        return;
    m_bFitting = true;
    std::vector<int> widths(count);
    for (int c = 0; c < count; ++c)
        widths[c] = m_setWidths[c] >= 0 ? m_setWidths[c] : columnWidth(c);

    if (count == 2 && (m_nValueColumn == 0 || m_nValueColumn == 1)) {
        const int value = m_nValueColumn;
        const int label = 1 - value;
        int valueNeed = header()->sectionSizeHint(value);
        int longestLabel = header()->sectionSizeHint(label);
        int shortestLabel = INT_MAX;
        for (int r = 0; r < topLevelItemCount(); ++r) {
            QTreeWidgetItem* item = topLevelItem(r);
            valueNeed = std::max(valueNeed, CellWidth(item, value));
            longestLabel = std::max(longestLabel, CellWidth(item, label));
            if (!item->text(label).isEmpty())
                shortestLabel = std::min(shortestLabel, CellWidth(item, label, false));
        }
        if (shortestLabel == INT_MAX)
            shortestLabel = 0;
        // Until the list is first shown its viewport keeps the size it was made
        // with; the room is then what the list's own size leaves inside its frame.
        const int room = testAttribute(Qt::WA_PendingResizeEvent) ? maximumViewportSize().width()
                                                                  : viewport()->width();
        const bool setWidthsHold = valueNeed <= widths[value] && longestLabel <= widths[label] &&
                                   widths[value] + widths[label] <= room;
        if (!setWidthsHold) {
            widths[value] = valueNeed;
            widths[label] = std::max(room - valueNeed, shortestLabel);
        }
    }

    for (int c = 0; c < count; ++c)
        if (columnWidth(c) != widths[c])
            setColumnWidth(c, widths[c]);
    UpdateCutTextTips();
    m_bFitting = false;
}

void CListCtrl::UpdateCutTextTips()
{
    for (int r = 0; r < topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = topLevelItem(r);
        for (int c = 0; c < columnCount(); ++c) {
            const bool cut = CellWidth(item, c, false) > columnWidth(c);
            const QString tip = cut ? item->text(c) : QString();
            if (item->toolTip(c) != tip)
                item->setToolTip(c, tip);
        }
    }
}

void CListCtrl::resizeEvent(QResizeEvent* event)
{
    QTreeWidget::resizeEvent(event);
    FitColumns();
}

void CListCtrl::paintEvent(QPaintEvent* event)
{
    QTreeWidget::paintEvent(event);
    // The current row carries the focus rectangle; without one the rows'
    // area does, a pixel inside the viewport's edge: on a display scaled by a
    // fraction the edge's own device pixels may go to the frame around it.
    if (!hasFocus() || currentIndex().isValid())
        return;
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = viewport()->rect().adjusted(1, 1, -1, -1);
    option.backgroundColor = palette().color(QPalette::Base);
    QPainter painter(viewport());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void CListCtrl::focusInEvent(QFocusEvent* event)
{
    QTreeWidget::focusInEvent(event);
    viewport()->update();
}

void CListCtrl::focusOutEvent(QFocusEvent* event)
{
    QTreeWidget::focusOutEvent(event);
    viewport()->update();
}

void CListCtrl::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeWidget::currentChanged(current, previous);
    // The rectangle moves between the rows' area and a row.
    if (current.isValid() != previous.isValid())
        viewport()->update();
}

int CListCtrl::InsertItem(int row, const QString& text)
{
    if (row < 0)
        return -1;
    const int at = std::min(row, topLevelItemCount());
    auto* item = new QTreeWidgetItem;  // owned by the list once inserted
    item->setText(0, text);
    insertTopLevelItem(at, item);
    FitColumns();
    return at;
}

bool CListCtrl::SetItemText(int row, int column, const QString& text)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item || column < 0 || column >= std::max(1, columnCount()))
        return false;
    item->setText(column, text);
    FitColumns();
    return true;
}

QString CListCtrl::GetItemText(int row, int column) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

bool CListCtrl::DeleteItem(int row)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return false;
    delete item;
    FitColumns();
    return true;
}

void CListCtrl::DeleteAllItems()
{
    clear();
    FitColumns();
}

void CListCtrl::SetTextColor(COLORREF color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Text, ColorFromRef(color));
    setPalette(pal);
}

void CListCtrl::SetBkColor(COLORREF color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ColorFromRef(color));
    pal.setColor(QPalette::AlternateBase, ColorFromRef(color));
    setPalette(pal);
}

COLORREF CListCtrl::GetTextColor() const
{
    return RefFromColor(palette().color(QPalette::Text));
}
COLORREF CListCtrl::GetBkColor() const
{
    return RefFromColor(palette().color(QPalette::Base));
}

void CListCtrl::SetExtendedStyle(DWORD style)
{
    m_dwExStyle = style;
    setAllColumnsShowFocus((style & LVS_EX_FULLROWSELECT) != 0);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Grid lines: a thin line under every row and at the right of every cell.
    // A style sheet for the items draws their selection too, and takes its
    // colours from the sheet rather than from the palette: the sheet names the
    // same ones.
    setStyleSheet((style & LVS_EX_GRIDLINES)
                      ? QStringLiteral("QTreeView::item { border-right: 1px solid #d4d4d4;"
                                       " border-bottom: 1px solid #d4d4d4; }"
                                       " QTreeView::item:selected { background: %1; color: %2; }")
                            .arg(kSelectionColor.name(), kSelectionTextColor.name())
                      : QString());
}
