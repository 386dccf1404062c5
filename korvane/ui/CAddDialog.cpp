#include "ui/CAddDialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "core/refdb/GraphData.h"
#include "core/Globals.h"
#include "ui/MessageBox.h"
#include "ui/pages/CDlgGraph.h"

namespace {

// The ten rows from the top: caption and edit id.
struct FieldRow {
    const char* caption;
    int id;
};
constexpr FieldRow kRows[] = {
    {"System Description", CAddDialog::IDC_DESCRIPTION},
    {"Product Name", CAddDialog::IDC_PRODUCT_NAME},
    {"CPU", CAddDialog::IDC_CPU},
    {"L1 Cache", CAddDialog::IDC_L1},
    {"L2 Cache", CAddDialog::IDC_L2},
    {"Motherboard", CAddDialog::IDC_MOTHERBOARD},
    {"Chipset", CAddDialog::IDC_CHIPSET},
    {"Memory Size/Type", CAddDialog::IDC_MEMORY},
    {"Operating System", CAddDialog::IDC_OS},
    {"Additional Comments", CAddDialog::IDC_COMMENTS},
};

DlgTemplate MakeTemplate()
{
    DlgTemplate t;
    t.id = IDD_ADDDIALOG;
    t.cx = 231;
    t.cy = 187;
    t.caption = QStringLiteral("Please enter your system information...");
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    int y = 7;
    for (const FieldRow& row : kRows) {
        t.controls.push_back(
            {IDC_STATIC, Ctl::Static, QString::fromUtf8(row.caption), 7, y + 2, 72, 8});
        t.controls.push_back({row.id, Ctl::Edit, QString(), 82, y, 142, 12, WS_BORDER});
        y += 15;
    }
    t.controls.push_back({IDCANCEL, Ctl::Button, QStringLiteral("Cancel"), 120, 166, 50, 14});
    t.controls.push_back(
        {CAddDialog::IDC_ADD, Ctl::DefButton, QStringLiteral("&Add"), 174, 166, 50, 14});
    return t;
}

QString Text(const std::string& s)
{
    return QString::fromStdString(s);
}

}  // namespace

const DlgTemplate& CAddDialog::Template()
{
    static const DlgTemplate t = MakeTemplate();
    return t;
}

CAddDialog::CAddDialog(const COptions& options, CGraphData& database, const CResults& results,
                       QWidget* parent)
    : QDialog(parent)
    , m_strDescription(Text(options.m_strManufacturer))
    , m_strProductName(Text(options.m_strProductName))
    , m_strCPU(Text(options.m_strCPUName))
    , m_strMotherboard(Text(options.m_strMotherboard))
    , m_strOS(Text(options.m_strOS))
    , m_options(options)
    , m_database(database)
    , m_results(results)
{
    BuildDialog(this, Template());
    if (auto* add = GetDlgItem<QPushButton>(this, IDC_ADD))
        connect(add, &QPushButton::clicked, this, &CAddDialog::OnAdd);
    if (auto* cancel = GetDlgItem<QPushButton>(this, IDCANCEL))
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    OnInitDialog();
}

CAddDialog::CAddDialog(QWidget* parent)
    : CAddDialog(g_Options, g_GraphData, g_Results, parent)
{}

bool CAddDialog::OnInitDialog()
{
    // Whole mebibytes of the physical memory, from the 64-bit byte count.
    m_strMemory =
        QStringLiteral("%1 MB").arg(static_cast<qulonglong>(m_options.m_dwTotalPhys / 1048576));
    DoDataExchange(false);
    return true;
}

void CAddDialog::DoDataExchange(bool save)
{
    QString* const members[] = {&m_strDescription, &m_strProductName, &m_strCPU,     &m_strL1,
                                &m_strL2,          &m_strMotherboard, &m_strChipset, &m_strMemory,
                                &m_strOS,          &m_strComments};
    static_assert(std::size(members) == std::size(kRows));
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        auto* edit = GetDlgItem<QLineEdit>(this, kRows[i].id);
        if (!edit)
            continue;
        if (save) {
            *members[i] = edit->text();
        } else {
            edit->setText(*members[i]);
            edit->setCursorPosition(0);  // a long text shows its beginning
        }
    }
}

void CAddDialog::OnAdd()
{
    DoDataExchange(true);
    if (!m_database.CanAddSystem()) {
        // A file whose count is above the systems in it fills the database
        // with fewer: the message gives both as they are.
        const int held = m_database.SystemsHeld();
        AfxMessageBox(
            held == kGraphSlots - 1
                ? QStringLiteral("The reference database is full: it holds %1 systems, "
                                 "and no more can be added.")
                      .arg(held)
                : QStringLiteral("The reference database is full: \"%1\" gives a "
                                 "count of %2 but holds %3 %4, and no more can be "
                                 "added.")
                      .arg(QString::fromUtf8(CDlgGraph::kDatabaseFile))
                      .arg(m_database.CountGiven())
                      .arg(held)
                      .arg(held == 1 ? QStringLiteral("system") : QStringLiteral("systems")),
            MB_ICONWARNING, this);
        return;
    }
    const int slot = m_database.m_nNumber;
    m_database.m_strLongDes[slot] = m_strDescription.toStdString();
    m_database.m_strShortDes[slot] = m_strProductName.toStdString();
    m_database.m_strCPU[slot] = m_strCPU.toStdString();
    m_database.m_strL1[slot] = m_strL1.toStdString();
    m_database.m_strL2[slot] = m_strL2.toStdString();
    m_database.m_strMotherboard[slot] = m_strMotherboard.toStdString();
    m_database.m_strChipset[slot] = m_strChipset.toStdString();
    m_database.m_strMemorySize[slot] = m_strMemory.toStdString();
    m_database.m_strMemoryType[slot].clear();
    m_database.m_strOS[slot] = m_strOS.toStdString();
    m_database.m_strMisc[slot] = m_strComments.toStdString();
    m_database.StoreResults(slot, m_results);
    // The reason goes on a line of its own below the usual message.
    const FileWriteResult saved = m_database.SaveDatabase(CDlgGraph::kDatabaseFile);
    if (!saved.ok)
        AfxMessageBox(QStringLiteral("File could not be opened \n") +
                          QString::fromStdString(saved.error),
                      MB_OK, this);
    else if (!saved.note.empty())
        AfxMessageBox(QString::fromStdString(saved.note), MB_ICONINFORMATION, this);
    accept();
}
