#include "print/QtPrintDevice.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPrinter>

#include "core/RegularFile.h"
#include "core/ReplaceFile.h"

namespace {

// A report of some pages takes some hundred kilobytes; this is far beyond.
constexpr std::size_t kMaxPrintFileBytes = std::size_t{1} << 30;

// Whether the bytes are a whole PDF file as Qt writes it: the trailer's
// "startxref" offset points at the cross-reference table, and "%%EOF" ends
// the file. A write cut short by a full disk loses the end first.
bool IsCompletePdf(const std::string& pdf)
{
    if (pdf.compare(0, 5, "%PDF-") != 0)
        return false;
    std::size_t end = pdf.size();
    while (end > 0 && (pdf[end - 1] == '\n' || pdf[end - 1] == '\r' || pdf[end - 1] == ' '))
        --end;
    if (end < 5 || pdf.compare(end - 5, 5, "%%EOF") != 0)
        return false;
    const std::size_t startxref = pdf.rfind("startxref");
    if (startxref == std::string::npos)
        return false;
    const unsigned long long offset = std::strtoull(pdf.c_str() + startxref + 9, nullptr, 10);
    return offset < startxref && pdf.compare(offset, 4, "xref") == 0;
}

// Writes the file's data to the disk: a full disk may show only here.
bool SyncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

}  // namespace

QtPrintDevice::QtPrintDevice(QPrinter* printer)
    : m_printer(printer)
{}

QtPrintDevice::~QtPrintDevice()
{
    if (m_painter.isActive())
        m_painter.end();
    DiscardTemporary();
}

void QtPrintDevice::DiscardTemporary()
{
    if (!m_temporary.isEmpty())
        QFile::remove(m_temporary);
    m_temporary.clear();
    if (!m_target.isEmpty())
        m_printer->setOutputFileName(m_target);
    m_target.clear();
}

int QtPrintDevice::GetDeviceCaps(int index) const
{
    switch (index) {
    case HORZRES: return m_printer->width();
    case VERTRES: return m_printer->height();
    case LOGPIXELSX: return m_printer->logicalDpiX();
    case LOGPIXELSY: return m_printer->logicalDpiY();
    default: return 0;
    }
}

int QtPrintDevice::StartDoc(const DocInfo& info)
{
    m_failure.clear();
    if (m_painter.isActive())
        return SP_ERROR;
    if (info.lpszDocName)
        m_printer->setDocName(*info.lpszDocName);
    DiscardTemporary();
    if (info.lpszOutput) {
        if (m_printer->outputFormat() != QPrinter::PdfFormat)
            m_printer->setOutputFormat(QPrinter::PdfFormat);
        // The temporary file is made here, in the target's directory, so that
        // its name is ours; Qt then writes into it.
        m_target = *info.lpszOutput;
        const QFileInfo target(m_target);
        // Named after the target, or shorter where that name would be too
        // long for the directory; a target's name that is itself too long
        // is refused before anything is printed.
        const std::string dir = QFile::encodeName(target.absolutePath()).toStdString();
        const std::string stem =
            TemporaryStem(dir, QFile::encodeName(target.fileName()).toStdString(), 7);
        if (stem.empty()) {
            m_failure = QStringLiteral("Cannot write \"%1\": %2")
                            .arg(m_target, QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)));
            m_target.clear();
            return SP_ERROR;
        }
        QByteArray name = QByteArray::fromStdString(dir + "/" + stem + ".XXXXXX");
        const int fd = ::mkstemp(name.data());
        if (fd < 0) {
            m_failure =
                QStringLiteral("No file can be created in \"%1\": %2")
                    .arg(target.absolutePath(), QString::fromLocal8Bit(std::strerror(errno)));
            m_target.clear();
            return SP_ERROR;
        }
        ::close(fd);
        m_temporary = QFile::decodeName(name);
        m_printer->setOutputFileName(m_temporary);
    }
    // QPainter opens the first page; StartPage opens the ones after it.
    m_pagesStarted = 0;
    if (m_painter.begin(m_printer))
        return 1;
    m_failure = QStringLiteral("The printer did not start the document.");
    DiscardTemporary();
    return SP_ERROR;
}

int QtPrintDevice::EndDoc()
{
    m_failure.clear();
    m_note.clear();
    if (!m_painter.isActive())
        return SP_ERROR;
    bool ok = m_painter.end();
    if (!m_temporary.isEmpty()) {
        // Qt does not report a failed write of the file: the file itself
        // tells whether it is whole.
        const std::string path = QFile::encodeName(m_temporary).toStdString();
        const RegularFileRead written = ReadRegularFile(path, kMaxPrintFileBytes);
        ok = ok && written.ok() && IsCompletePdf(written.bytes) && SyncFile(m_temporary);
        if (!ok)
            m_failure = QStringLiteral("\"%1\" could not be written whole (is the disk full?); "
                                       "a file of that name is left as it was.")
                            .arg(m_target);
        // The finished file takes the target's place as a whole; the target
        // keeps its owner, permissions, attributes and links, and one the
        // user cannot write is refused.
        if (ok) {
            const FileWriteResult replaced =
                ReplaceFileContents(QFile::encodeName(m_target).toStdString(), written.bytes);
            ok = replaced.ok;
            m_failure = QString::fromStdString(replaced.error);
            m_note = QString::fromStdString(replaced.note);
        }
        DiscardTemporary();
    } else if (!ok) {
        m_failure = QStringLiteral("The printer did not finish the document.");
    }
    return ok ? 1 : SP_ERROR;
}

int QtPrintDevice::AbortDoc()
{
    if (!m_painter.isActive())
        return SP_ERROR;
    m_printer->abort();
    m_painter.end();
    DiscardTemporary();
    return 1;
}

int QtPrintDevice::StartPage()
{
    if (!m_painter.isActive())
        return SP_ERROR;
    if (m_pagesStarted++ > 0 && !m_printer->newPage())
        return SP_ERROR;
    return 1;
}

int QtPrintDevice::EndPage()
{
    return m_painter.isActive() ? 1 : SP_ERROR;
}

QFont QtPrintDevice::LayoutFont(const LogFont& lf) const
{
    QFont font = PrintDevice::LayoutFont(lf);
    if (lf.lfHeight > 0) {
        // A positive height is the cell (ascent + descent): scale the em to it.
        const QFontMetricsF fm(font, m_printer);
        const double cell = fm.ascent() + fm.descent();
        if (cell > 0)
            font.setPixelSize(std::max(1, qRound(lf.lfHeight * lf.lfHeight / cell)));
    } else if (lf.lfHeight == 0) {
        font.setPixelSize(std::max(1, 12 * m_printer->logicalDpiY() / 72));
    }
    return font;
}

TextMetric QtPrintDevice::GetTextMetrics(const LogFont& font) const
{
    const QFontMetrics fm(LayoutFont(font), m_printer);
    TextMetric tm;
    tm.tmAscent = fm.ascent();
    tm.tmDescent = fm.descent();
    tm.tmHeight = fm.ascent() + fm.descent();
    tm.tmAveCharWidth = fm.averageCharWidth();
    return tm;
}

QSize QtPrintDevice::GetTextExtent(const LogFont& font, const QString& text) const
{
    const QFontMetrics fm(LayoutFont(font), m_printer);
    return QSize(fm.horizontalAdvance(text), fm.ascent() + fm.descent());
}

int QtPrintDevice::DrawText(const LogFont& lf, const QString& text, const PrintRect& rect,
                            unsigned format)
{
    if (!m_painter.isActive())
        return 0;
    int flags = Qt::AlignTop;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        if (format & DT_BOTTOM)
            flags = (flags & ~Qt::AlignTop) | Qt::AlignBottom;
        else if (format & DT_VCENTER)
            flags = (flags & ~Qt::AlignTop) | Qt::AlignVCenter;
    }
    if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    if (format & DT_NOCLIP)
        flags |= Qt::TextDontClip;
    if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    const QFont font = LayoutFont(lf);
    m_painter.setFont(font);
    m_painter.setPen(Qt::black);
    QRect bounds;
    m_painter.drawText(QRect(rect.left, rect.top, rect.Width(), rect.Height()), flags, text,
                       &bounds);
    return bounds.height();
}

void QtPrintDevice::DrawLine(QPoint from, QPoint to)
{
    if (!m_painter.isActive())
        return;
    m_painter.setPen(QPen(Qt::black, 1));
    m_painter.drawLine(from, to);
}

QPaintDevice* QtPrintDevice::PaintDevice() const
{
    return m_printer;
}
