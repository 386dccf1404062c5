#include "print/GPrintJob.h"

#include <QCoreApplication>
#include <QPrinter>

#include "print/GBogusPrintDialog.h"
#include "print/GPrintIndexTree.h"
#include "print/GPrintInfo.h"
#include "print/PrintDC.h"
#include "print/PrintPlatform.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"

GPrintJob::GPrintJob() = default;

GPrintJob::~GPrintJob()
{
    PrintDevice* ownDevice = nullptr;
    if ((m_dwFlags & kOwnSetup) && m_pSetup) {
        ownDevice = m_pSetup->hDC;
        delete m_pSetup->hDC;
        delete m_pSetup;
    }
    if (m_pDialog && !UsesOwnPrintDialog()) {
        // A dialog of the job's own keeps its device in its own record.
        if (m_pDialog->m_pd.hDC != ownDevice)
            delete m_pDialog->m_pd.hDC;
        delete m_pDialog;
    }
    delete m_pDC;
    delete m_pInfo;
}

int GPrintJob::RunJob()
{
    m_pInfo = new GPrintInfo;
    m_pDialog = QueryPrintDialog();
    if (m_pDialog) {
        if (!SetupPrintDialog())
            return 2;
        if (ShowPrintDialog() != IDOK)
            return 1;
    }
    if (!AskOutputFile(&m_strOutput))
        return 3;
    m_pDC = MakePrinterDC();
    if (!m_pDC || !m_pDC->GetSafeHdc())
        return 2;
    if (!m_pSetup || !m_pSetup->hDevMode || !m_pSetup->hDevNames)
        return 2;
    PrepareDevice();
    MeasurePage();
    DocInfo info;
    FillDocInfo(&info);
    OnJobStart();
    if (!OpenDocument(&info))
        return 2;
    PrintContent();
    m_bDocumentFailed = false;
    m_strNote.clear();
    CloseDocument(false);
    OnJobEnd(false);
    // A document that could not be finished (a print file that could not be
    // written whole) was not printed.
    return m_bDocumentFailed ? 2 : 0;
}

bool GPrintJob::UsesOwnPrintDialog() const
{
    return m_pDialog && m_pInfo && m_pDialog == m_pInfo->m_pPD;
}

PrintDialog* GPrintJob::QueryPrintDialog()
{
    return m_pInfo ? m_pInfo->m_pPD : nullptr;
}

bool GPrintJob::SetupPrintDialog()
{
    if (UsesOwnPrintDialog()) {
        PrintSetup& pd = m_pDialog->m_pd;
        if (pd.nMinPage > pd.nMaxPage)
            pd.nMaxPage = pd.nMinPage;
        pd.nFromPage = pd.nMinPage;
        pd.nToPage = pd.nMaxPage;
        m_pSetup = &pd;
    }
    return true;
}

int GPrintJob::ShowPrintDialog()
{
    if (!m_pDialog)
        return IDCANCEL;
    if (!m_pDialog->m_pParentWnd)
        m_pDialog->m_pParentWnd = m_pParentWnd;
    return UsesOwnPrintDialog() ? DoPrintDialog(m_pDialog) : m_pDialog->DoModal();
}

bool GPrintJob::AskOutputFile(QString* outputPath)
{
    if (!m_pSetup || !(m_pSetup->Flags & PD_PRINTTOFILE))
        return true;
    // Qt's print dialog asks for the file itself: a file it named is taken
    // without asking a second time.
    if (m_pSetup->hDevNames && !m_pSetup->hDevNames->output.isEmpty()) {
        *outputPath = m_pSetup->hDevNames->output;
        return true;
    }
    PrintFileRequest request;
    request.defaultExt = LoadResString(IDS_PRINT_FILE_EXT);
    request.fileName = LoadResString(IDS_PRINT_FILE_NAME);
    request.filter = LoadResString(IDS_PRINT_FILE_FILTER);
    request.title = LoadResString(IDS_PRINT_FILE_TITLE);
    request.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    if (GetPrintPlatform().ShowSaveFileDialog(m_pParentWnd, request) != IDOK)
        return false;
    *outputPath = request.path;
    return true;
}

PrintDC* GPrintJob::MakePrinterDC()
{
    if (!m_pSetup)
        return nullptr;
    auto* dc = new PrintDC;
    dc->Attach(m_pSetup->hDC);
    return dc;
}

void GPrintJob::OnJobStart() {}

void GPrintJob::OnJobEnd(bool aborted)
{
    if (aborted || !m_pSetup || !m_pSetup->hDevMode)
        return;
    // The device mode is the one the program remembers: the next print dialog
    // starts again with one copy.
    m_pSetup->hDevMode->dmCopies = 1;
    if (m_pSetup->hDevMode->printer)
        m_pSetup->hDevMode->printer->setCopyCount(1);
}

bool GPrintJob::OpenDocument(DocInfo* info)
{
    if (m_pDC && m_pDC->StartDoc(*info) != SP_ERROR)
        return true;
    if (m_pDC && m_pDC->GetSafeHdc())
        m_strFailure = m_pDC->GetSafeHdc()->FailureReason();
    OnJobEnd(true);
    CloseDocument(true);
    return false;
}

void GPrintJob::CloseDocument(bool aborted)
{
    if (!m_pDC)
        return;
    if (aborted)
        m_pDC->AbortDoc();
    else if (m_pDC->EndDoc() == SP_ERROR) {
        m_bDocumentFailed = true;
        if (m_pDC->GetSafeHdc())
            m_strFailure = m_pDC->GetSafeHdc()->FailureReason();
    } else if (m_pDC->GetSafeHdc()) {
        m_strNote = m_pDC->GetSafeHdc()->Note();
    }
    m_pDC->Detach();
}

void GPrintJob::PrepareDevice()
{
    if (!m_pDC)
        return;
    m_pDC->m_bPrinting = true;
    m_pDC->SetMapMode(MM_TEXT);
}

void GPrintJob::MeasurePage()
{
    if (!m_pInfo || !m_pDC)
        return;
    PrintRect& draw = m_pInfo->m_rectDraw;
    draw = {0, 0, m_pDC->GetDeviceCaps(HORZRES), m_pDC->GetDeviceCaps(VERTRES)};
    m_rectPage = draw;
    PrintRect margins;
    if (GetPageMargins(&margins)) {
        draw.left += margins.left;
        draw.top += margins.top;
        draw.right -= margins.right;
        draw.bottom -= margins.bottom;
        draw.Normalize();
    }
    m_rectArea = draw;
    m_pDC->DPtoLP(&draw);
}

bool GPrintJob::GetPageMargins(PrintRect*)
{
    return false;
}

void GPrintJob::FillDocInfo(DocInfo* info)
{
    *info = DocInfo{};
    info->cbSize = 20;
    if (!m_strOutput.isEmpty())
        info->lpszOutput = m_strOutput;
}

void GPrintJob::PrintContent() {}

void GPrintJob::TakeDefaultPrinter()
{
    if ((m_dwFlags & kOwnSetup) && m_pSetup) {
        delete m_pSetup->hDC;
        delete m_pSetup;
    }
    m_dwFlags |= kOwnSetup;
    m_pSetup = new PrintSetup;
    if (QCoreApplication::instance()) {
        GBogusPrintDialog dialog;
        DoPrintDialog(&dialog);
        *m_pSetup = dialog.m_pd;  // the device moves to the job's copy with the record
    }
}

void GPrintJob::GetDeviceNames(QString* driver, QString* device, QString* output) const
{
    if (!m_pSetup || !m_pSetup->hDevNames)
        return;
    *driver = m_pSetup->hDevNames->driver;
    *device = m_pSetup->hDevNames->device;
    *output = m_pSetup->hDevNames->output;
}

int GPrintJob::AddIndexItem(const GIndexItem& item)
{
    if (!m_ppIndexSlot)
        return 0;
    if (!*m_ppIndexSlot)
        *m_ppIndexSlot = new GPrintIndexTree;
    (*m_ppIndexSlot)->push_back(item);
    return static_cast<int>((*m_ppIndexSlot)->size()) - 1;
}

void GPrintJob::SetInPage(bool inPage)
{
    if (inPage)
        m_dwFlags |= kInPage;
    else
        m_dwFlags &= ~kInPage;
}

bool GPrintJob::IsInPage() const
{
    return (m_dwFlags & kInPage) != 0;
}
