#pragma once
// A list control in report view: rows of items with texts in columns under a
// header, addressed by row index and column number as the program's pages use
// them.
//
// With the keyboard focus the list shows where it is: the current row in the
// style's focus rectangle, or, while no row is current (after the rows are
// filled anew, or a click on the header gave it the focus), the rows' whole
// area in one, as the style shows the focus on other controls.

#include <vector>

#include <QTreeWidget>

#include "res/ColorRef.h"
#include "res/WindowStyles.h"

inline constexpr int LVCFMT_LEFT = 0;
inline constexpr int LVCFMT_RIGHT = 1;
inline constexpr int LVCFMT_CENTER = 2;
inline constexpr DWORD LVS_EX_GRIDLINES = 0x01;
inline constexpr DWORD LVS_EX_FULLROWSELECT = 0x20;

class CListCtrl : public QTreeWidget {
    Q_OBJECT

public:
    explicit CListCtrl(QWidget* parent = nullptr);

    // Adds a column at position `column` (or at the end); returns its index.
    int InsertColumn(int column, const QString& heading, int format = LVCFMT_LEFT, int width = -1);
    void SetColumnWidth(int column, int width);
    // Makes a two-column list of labels and values, `column` being the values'
    // one. The widths set with SetColumnWidth stay while every text fits in
    // them and both columns fit the list. Otherwise the values' column is as
    // wide as its widest text, heading included, so that no value is ever cut,
    // and the labels' column takes the rest of the list, never less than its
    // shortest label needs: a label that does not fit ends in "…" and shows its
    // whole text as a tooltip. Only when the list cannot hold even the values
    // does it scroll sideways. A line of full stops after a label is a leader
    // that the column may cut.
    void SetValueColumn(int column);
    int GetColumnCount() const { return columnCount(); }

    // Inserts an item at `row` with its text in column 0; a row beyond the end
    // appends. Returns the row where the item went, or -1 for a negative row.
    int InsertItem(int row, const QString& text);
    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    int GetItemCount() const { return topLevelItemCount(); }
    bool DeleteItem(int row);
    void DeleteAllItems();

    // The colours of every item's text and of the list's background.
    void SetTextColor(COLORREF color);
    void SetBkColor(COLORREF color);
    COLORREF GetTextColor() const;
    COLORREF GetBkColor() const;

    // LVS_EX_FULLROWSELECT and LVS_EX_GRIDLINES.
    void SetExtendedStyle(DWORD style);
    DWORD GetExtendedStyle() const { return m_dwExStyle; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    DWORD m_dwExStyle = 0;
    std::vector<int> m_setWidths;  // per column: the width the program set, or -1
    int m_nValueColumn = -1;       // the values' column of a list of labels and values
    bool m_bFitting = false;

    // The width the view gives the cell of `item` in `column` to show its text
    // whole; without the line of full stops that may end a label, if asked.
    int CellWidth(QTreeWidgetItem* item, int column, bool withLeader = true) const;
    // Applies the widths set, or the rule of SetValueColumn, to the columns.
    void FitColumns();
    // Gives every cell that cuts its text that text as its tooltip.
    void UpdateCutTextTips();
};
