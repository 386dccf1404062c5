#pragma once
// One print job, from the print dialog to the end of the document. RunJob is
// the fixed driver; every step is virtual so that a derived job changes a step
// by overriding it, and composes its pages in PrintContent. While the content
// is composed the job is the shared state of the print units that print into
// it: device context, print information, page rectangle, print area, current
// position, the in-page flag and the slot that receives index entries.
//
// Result of RunJob:
//   0  the document was printed
//   1  the print dialog was cancelled; nothing was printed
//   2  failure: the dialog set-up refused, no device, no printer settings, the
//      document did not start, or it could not be ended (a print file that
//      could not be written whole)
//   3  printing to a file was chosen and the file dialog was cancelled

#include <QString>

#include "print/PrintDevice.h"

class GIndexItem;
class GPrintIndexTree;
class GPrintInfo;
class PrintDC;
class PrintDialog;
class QWidget;
struct PrintSetup;

class GPrintJob {
public:
    GPrintJob();
    virtual ~GPrintJob();
    GPrintJob(const GPrintJob&) = delete;
    GPrintJob& operator=(const GPrintJob&) = delete;

    virtual PrintDialog* QueryPrintDialog();
    virtual bool SetupPrintDialog();
    virtual int ShowPrintDialog();
    virtual bool AskOutputFile(QString* outputPath);
    virtual PrintDC* MakePrinterDC();
    virtual void OnJobStart();
    virtual void OnJobEnd(bool aborted);
    virtual bool OpenDocument(DocInfo* info);
    virtual void CloseDocument(bool aborted);
    virtual void PrepareDevice();
    virtual void MeasurePage();
    virtual bool GetPageMargins(PrintRect* margins);
    virtual void FillDocInfo(DocInfo* info);
    virtual void PrintContent();
    virtual void TakeDefaultPrinter();

    int RunJob();
    bool UsesOwnPrintDialog() const;
    void GetDeviceNames(QString* driver, QString* device, QString* output) const;
    int AddIndexItem(const GIndexItem& item);
    void SetInPage(bool inPage);
    bool IsInPage() const;

    // The window that the print and file dialogs belong to (null: the active one).
    void SetParentWindow(QWidget* parent) { m_pParentWnd = parent; }
    // Why the document of a job that failed could not be started or
    // finished, as the device says; empty when it does not say.
    const QString& FailureReason() const { return m_strFailure; }
    // What the device had to say besides about a document it finished (a
    // copy that an earlier write left beside the print file); empty when
    // nothing.
    const QString& Note() const { return m_strNote; }
    QWidget* GetParentWindow() const { return m_pParentWnd; }

    static constexpr unsigned kOwnSetup = 1;  // m_dwFlags: the setup record is the job's copy
    static constexpr unsigned kInPage = 2;    // m_dwFlags: a page is open

    PrintDC* m_pDC = nullptr;          // wraps m_pSetup->hDC, never owns it
    PrintDialog* m_pDialog = nullptr;  // the print information's, or the job's own
    GPrintInfo* m_pInfo = nullptr;
    PrintSetup* m_pSetup = nullptr;  // the dialog's record or the job's copy
    PrintRect m_rectArea;            // the part of the page the units fill
    PrintRect m_rectPage;            // the whole printable page, device units
    int m_nCurX = 0;
    int m_nCurY = 0;
    unsigned m_dwFlags = 0;
    GPrintIndexTree** m_ppIndexSlot = nullptr;  // where AddIndexItem puts entries
    QString m_strOutput;                        // the print file, empty for a printer

private:
    QWidget* m_pParentWnd = nullptr;
    // CloseDocument could not end the document (EndDoc failed).
    bool m_bDocumentFailed = false;
    QString m_strFailure;
    QString m_strNote;
};
