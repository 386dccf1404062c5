#pragma once
// A recording print device with simple fixed text metrics, and a print
// platform whose dialogs answer as a test tells them. Fake metrics: a font's
// em is |height| (100 for height 0), its text height the em, and every
// character as wide as half the em (or the font's width when it has one).

#include <memory>
#include <vector>

#include "print/PrintDevice.h"
#include "print/PrintPlatform.h"
#include "res/ResourceIds.h"

struct FakeOp {
    enum Kind { StartDoc, EndDoc, AbortDoc, StartPage, EndPage, Text, Line };
    FakeOp(Kind k = Text)
        : kind(k)
    {}
    FakeOp(Kind k, const DocInfo& d)
        : kind(k)
        , doc(d)
    {}
    Kind kind;
    int page = 0;  // pages started so far
    QString text;
    PrintRect rect;
    unsigned format = 0;
    LogFont font;
    QPoint from, to;
    DocInfo doc;
};

struct FakeRecording {
    std::vector<FakeOp> ops;
    int pages = 0;
    int devicesAlive = 0;

    int Count(FakeOp::Kind kind) const
    {
        int n = 0;
        for (const FakeOp& op : ops)
            n += op.kind == kind;
        return n;
    }
    std::vector<FakeOp> Texts() const
    {
        std::vector<FakeOp> texts;
        for (const FakeOp& op : ops)
            if (op.kind == FakeOp::Text)
                texts.push_back(op);
        return texts;
    }
    // Texts that are not dot leaders.
    std::vector<FakeOp> Words() const
    {
        std::vector<FakeOp> words;
        for (const FakeOp& op : Texts())
            if (op.text.count(QLatin1Char('.')) != op.text.size())
                words.push_back(op);
        return words;
    }
    const FakeOp* Find(const QString& text) const
    {
        for (const FakeOp& op : ops)
            if (op.kind == FakeOp::Text && op.text == text)
                return &op;
        return nullptr;
    }
};

struct FakeDeviceSetup {
    int width = 4960;
    int height = 7016;
    int dpi = 600;
    bool failStartDoc = false;
    bool failEndDoc = false;  // the document cannot be finished (a print file cut short)
};

inline int FakeEm(const LogFont& f)
{
    return f.lfHeight == 0 ? 100 : std::abs(f.lfHeight);
}
inline int FakeCharWidth(const LogFont& f)
{
    return f.lfWidth > 0 ? f.lfWidth : std::max(1, FakeEm(f) / 2);
}

class FakePrintDevice : public PrintDevice {
public:
    FakePrintDevice(FakeRecording* recording, FakeDeviceSetup setup = {})
        : m_rec(recording)
        , m_setup(setup)
    {
        ++m_rec->devicesAlive;
    }
    ~FakePrintDevice() override { --m_rec->devicesAlive; }

    int GetDeviceCaps(int index) const override
    {
        switch (index) {
        case HORZRES: return m_setup.width;
        case VERTRES: return m_setup.height;
        case LOGPIXELSX:
        case LOGPIXELSY: return m_setup.dpi;
        default: return 0;
        }
    }
    int StartDoc(const DocInfo& info) override
    {
        Record(FakeOp(FakeOp::StartDoc, info));
        return m_setup.failStartDoc ? SP_ERROR : 1;
    }
    int EndDoc() override
    {
        Record({FakeOp::EndDoc});
        return m_setup.failEndDoc ? SP_ERROR : 1;
    }
    int AbortDoc() override { return Record({FakeOp::AbortDoc}); }
    int StartPage() override
    {
        ++m_rec->pages;
        return Record({FakeOp::StartPage});
    }
    int EndPage() override { return Record({FakeOp::EndPage}); }
    TextMetric GetTextMetrics(const LogFont& font) const override
    {
        TextMetric tm;
        tm.tmHeight = FakeEm(font);
        tm.tmAscent = tm.tmHeight * 4 / 5;
        tm.tmDescent = tm.tmHeight - tm.tmAscent;
        tm.tmAveCharWidth = FakeCharWidth(font);
        return tm;
    }
    QSize GetTextExtent(const LogFont& font, const QString& text) const override
    {
        return QSize(static_cast<int>(text.size()) * FakeCharWidth(font), FakeEm(font));
    }
    int DrawText(const LogFont& font, const QString& text, const PrintRect& rect,
                 unsigned format) override
    {
        FakeOp op{FakeOp::Text};
        op.text = text;
        op.rect = rect;
        op.format = format;
        op.font = font;
        Record(op);
        const int lines =
            (format & DT_SINGLELINE) ? 1 : 1 + static_cast<int>(text.count(QLatin1Char('\n')));
        return lines * FakeEm(font);
    }
    void DrawLine(QPoint from, QPoint to) override
    {
        FakeOp op{FakeOp::Line};
        op.from = from;
        op.to = to;
        Record(op);
    }

private:
    int Record(FakeOp op)
    {
        op.page = m_rec->pages;
        m_rec->ops.push_back(op);
        return 1;
    }
    FakeRecording* m_rec;
    FakeDeviceSetup m_setup;
};

// Installs itself as the print platform for its lifetime and forgets the
// remembered printer before and after.
class FakePrintPlatform : public PrintPlatform {
public:
    FakePrintPlatform()
    {
        AppPrinterSelection() = {};
        SetPrintPlatform(this);
    }
    ~FakePrintPlatform() override
    {
        SetPrintPlatform(nullptr);
        AppPrinterSelection() = {};
    }

    bool GetDefaultPrinter(PrinterSelection* printer) override
    {
        ++defaultPrinterCalls;
        if (!hasPrinter)
            return false;
        printer->devMode = std::make_shared<PrinterDevMode>();
        printer->devNames =
            std::make_shared<PrinterDevNames>(PrinterDevNames{"fake", "Fake Printer", ""});
        return true;
    }
    int ShowPrintDialog(QWidget*, PrintSetup& setup) override
    {
        ++printDialogCalls;
        dialogFlagsSeen = setup.Flags;
        if (printDialogAnswer != IDOK)
            return printDialogAnswer;
        if (!setup.hDevMode) {
            PrinterSelection chosen;
            if (!GetDefaultPrinter(&chosen))
                return IDCANCEL;
            setup.hDevMode = chosen.devMode;
            setup.hDevNames = chosen.devNames;
        }
        setup.hDevMode->dmCopies = copies;
        if (printToFile)
            setup.Flags |= PD_PRINTTOFILE;
        if (printToFile && !dialogNamesFile.isEmpty())
            setup.hDevNames = std::make_shared<PrinterDevNames>(
                PrinterDevNames{"PDF", QString(), dialogNamesFile});
        if (!printToFile)
            setup.Flags &= ~PD_PRINTTOFILE;
        return IDOK;
    }
    int ShowSaveFileDialog(QWidget*, PrintFileRequest& request) override
    {
        ++fileDialogCalls;
        lastFileRequest = request;
        if (fileDialogAnswer != IDOK)
            return fileDialogAnswer;
        request.path = filePath;
        return IDOK;
    }
    std::unique_ptr<PrintDevice> CreateDevice(const PrinterDevMode&,
                                              const PrinterDevNames&) override
    {
        ++devicesCreated;
        return std::make_unique<FakePrintDevice>(&recording, device);
    }

    FakeRecording recording;
    FakeDeviceSetup device;
    bool hasPrinter = true;
    int printDialogAnswer = IDOK;
    bool printToFile = false;
    QString dialogNamesFile;  // the file the print dialog itself names, as Qt's does
    int copies = 1;
    int fileDialogAnswer = IDOK;
    QString filePath = QStringLiteral("/tmp/report.pdf");

    int defaultPrinterCalls = 0;
    int printDialogCalls = 0;
    unsigned dialogFlagsSeen = 0;
    int fileDialogCalls = 0;
    PrintFileRequest lastFileRequest;
    int devicesCreated = 0;
};
