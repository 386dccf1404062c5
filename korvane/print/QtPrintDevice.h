#pragma once
// The print device on a Qt printer: pages go through a QPainter, text sizes
// are the printer's pixels. Printing to a file writes PDF: into a temporary
// file beside the chosen one, whose bytes replace the chosen file's
// (ReplaceFileContents) only when the document is complete, so that a full
// disk or a failed write leaves an existing file as it was and is reported by
// EndDoc.

#include <QPainter>

#include "print/PrintDevice.h"

class QFont;
class QPrinter;

class QtPrintDevice : public PrintDevice {
public:
    // `printer` belongs to the device mode and outlives the device.
    explicit QtPrintDevice(QPrinter* printer);
    ~QtPrintDevice() override;

    int GetDeviceCaps(int index) const override;
    int StartDoc(const DocInfo& info) override;
    int EndDoc() override;
    int AbortDoc() override;
    int StartPage() override;
    int EndPage() override;
    QString FailureReason() const override { return m_failure; }
    QString Note() const override { return m_note; }
    TextMetric GetTextMetrics(const LogFont& font) const override;
    QSize GetTextExtent(const LogFont& font, const QString& text) const override;
    int DrawText(const LogFont& font, const QString& text, const PrintRect& rect,
                 unsigned format) override;
    void DrawLine(QPoint from, QPoint to) override;
    QPaintDevice* PaintDevice() const override;
    QFont LayoutFont(const LogFont& font) const override;

private:
    // Removes the temporary file of a document that did not end well.
    void DiscardTemporary();

    QPrinter* m_printer;
    QString m_target;     // the file the document goes to, empty for a printer
    QString m_temporary;  // where Qt writes it meanwhile
    QPainter m_painter;
    int m_pagesStarted = 0;
    QString m_failure;  // why the last StartDoc or EndDoc failed
    QString m_note;     // what the replace of the print file said besides
};
