#include "ui/pages/CDlgGraph.h"

#include <algorithm>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QPushButton>
#include <QStyle>

#include "core/Format.h"
#include "core/refdb/GraphData.h"
#include "core/refdb/GraphMetrics.h"
#include "core/Globals.h"
#include "ui/CAddDialog.h"
#include "res/Fonts.h"
#include "res/ResourceIds.h"
#include "res/StringTable.h"
#include "ui/widgets/CBalloonHelp.h"
#include "ui/widgets/CProgressCtrlX.h"

namespace {

// The balloon closes on a click or a key press anywhere and has a close box.
constexpr unsigned kBalloonOptions = 0x841;
// Kept in the bars' style as the page has always set it; it changes nothing
// in the drawing.
constexpr std::uint32_t kBarStyleExtra = 0x2000;
// The metric list holds one string per metric, in metric order.
static_assert(IDS_METRIC_LAST - IDS_METRIC_FIRST + 1 == kGraphMetrics);

DlgTemplate MakeTemplate()
{
    DlgTemplate t = CPropertyPage::PageTemplate(IDD_DLGGRAPH);
    auto& c = t.controls;
    auto bar = [](int id, int y) {
        return DlgControl{id,
                          Ctl::Progress,
                          QString(),
                          104,
                          y,
                          122,
                          14,
                          WS_BORDER,
                          0,
                          false,
                          [](QWidget* parent) { return new CProgressCtrlX(parent); }};
    };
    c.push_back({IDC_STATIC, Ctl::GroupBox, QStringLiteral("Graph"), 5, 17, 228, 175});
    c.push_back({IDC_STATIC, Ctl::Static, QStringLiteral("Add your results to database =>>"), 12,
                 32, 150, 8});
    c.push_back({CDlgGraph::IDC_ADD, Ctl::Button, QStringLiteral("&Add..."), 176, 29, 50, 14});
    c.push_back({IDC_STATIC, Ctl::Static, QStringLiteral("Graph Type"), 12, 52, 44, 8});
    c.push_back({CDlgGraph::IDC_GRAPH_TYPE, Ctl::DropList, QString(), 60, 50, 166, 160});
    constexpr int kFirstRow = 72;
    constexpr int kRowStep = 20;
    c.push_back({IDC_STATIC, Ctl::Static, QStringLiteral("Your system"), 12, kFirstRow + 3, 88, 8});
    c.push_back(bar(CDlgGraph::kBarIds[0], kFirstRow));
    for (int i = 0; i < CDlgGraph::kSystemLists; ++i) {
        const int y = kFirstRow + (i + 1) * kRowStep;
        c.push_back(
            {CDlgGraph::kInfoButtonIds[i], Ctl::Button, QStringLiteral("!"), 12, y, 12, 14});
        c.push_back({CDlgGraph::kSystemListIds[i], Ctl::DropList, QString(), 27, y + 1, 73, 120});
        c.push_back(bar(CDlgGraph::kBarIds[i + 1], y));
    }
    return t;
}

// Widens a drop-down list so that its longest item fits beside a vertical
// scroll bar; the list never gets narrower.
void WidenDropDown(QComboBox* list)
{
    QAbstractItemView* view = list->view();
    const QFontMetrics fm(list->font());
    int extent = 0;
    for (int i = 0; i < list->count(); ++i)
        extent = std::max(extent, fm.horizontalAdvance(list->itemText(i)));
    const int edge = 2;
    const int need = extent + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * edge;
    view->setMinimumWidth(std::max(view->minimumWidth(), need));
}

// The bars' common settings; only the colours differ between the user's bar
// and the reference bars.
void SetUpBar(CProgressCtrlX* bar, const QFont& font, COLORREF dark, COLORREF bright)
{
    bar->SetRange32(0, 100);
    bar->SetStep(1);
    bar->setFont(font);
    bar->SetGradientColors(dark, bright);
    bar->SetTextColor(0xFFFFFF, dark);
    bar->ModifyBarStyle(CProgressCtrlX::PBS_SHOW_MASK, CProgressCtrlX::PBS_SHOW_TEXTONLY);
    bar->SetText(QStringLiteral("N/A"));
    bar->SetPos(100);
    bar->ModifyBarStyle(0, kBarStyleExtra);
}

}  // namespace

const DlgTemplate& CDlgGraph::Template()
{
    static const DlgTemplate t = MakeTemplate();
    return t;
}

CDlgGraph::CDlgGraph(CGraphData& database, const CResults& results, const COptions& options,
                     QWidget* parent)
    : CPropertyPage(parent)
    , m_database(database)
    , m_results(results)
    , m_options(options)
{}

CDlgGraph::CDlgGraph(QWidget* parent)
    : CDlgGraph(g_GraphData, g_Results, g_Options, parent)
{}

bool CDlgGraph::OnInitDialog()
{
    SetupCaptionBar(QStringLiteral("Graph"));
    m_database.LoadDatabase(kDatabaseFile);

    // Arial in a character cell of 16 pixels (an em of 14), a light weight.
    m_fontBars = QFont(ResolveFontFace(QStringLiteral("Arial")));
    m_fontBars.setPixelSize(14);
    m_fontBars.setWeight(static_cast<QFont::Weight>(120));

    for (int i = 0; i < kBars; ++i) {
        m_bars[static_cast<std::size_t>(i)] =
            GetDlgItem<CProgressCtrlX>(this, kBarIds[static_cast<std::size_t>(i)]);
        if (CProgressCtrlX* bar = m_bars[static_cast<std::size_t>(i)]) {
            if (i == 0)
                SetUpBar(bar, m_fontBars, 0x000032, 0x0000FF);  // dark red to red
            else
                SetUpBar(bar, m_fontBars, 0x320000, 0xFF0000);  // dark blue to blue
        }
    }

    m_cbGraphType = GetDlgItem<QComboBox>(this, IDC_GRAPH_TYPE);
    if (m_cbGraphType) {
        for (int metric = 0; metric < kGraphMetrics; ++metric)
            m_cbGraphType->addItem(LoadResString(IDS_METRIC_FIRST + metric));
        WidenDropDown(m_cbGraphType);
        m_cbGraphType->setCurrentIndex(0);
    }

    for (int n = 0; n < kSystemLists; ++n)
        m_cbSystem[static_cast<std::size_t>(n)] =
            GetDlgItem<QComboBox>(this, kSystemListIds[static_cast<std::size_t>(n)]);
    // List item k - 1 is slot k.
    for (QComboBox* list : m_cbSystem) {
        if (!list)
            continue;
        for (int k = 1; k < m_database.m_nNumber; ++k)
            list->addItem(QString::fromStdString(m_database.m_strShortDes[k]));
        if (list->count() > 0) {
            WidenDropDown(list);
            list->setCurrentIndex(0);
        }
    }
    m_nSlot = {0, 1, 1, 1, 1, 1};
    m_nMetric = 0;

    // The lists report the user's choices from here on.
    if (m_cbGraphType)
        connect(m_cbGraphType, &QComboBox::currentIndexChanged, this,
                &CDlgGraph::OnSelchangeGraphType);
    for (int n = 0; n < kSystemLists; ++n) {
        if (QComboBox* list = m_cbSystem[static_cast<std::size_t>(n)])
            connect(list, &QComboBox::currentIndexChanged, this,
                    [this, n] { OnSelchangeSystem(n); });
        if (auto* info = GetDlgItem<QPushButton>(this, kInfoButtonIds[static_cast<std::size_t>(n)]))
            connect(info, &QPushButton::clicked, this, [this, n] { OnInfoSystem(n); });
    }
    if (auto* add = GetDlgItem<QPushButton>(this, IDC_ADD))
        connect(add, &QPushButton::clicked, this, &CDlgGraph::OnAdd);

    // The page is hidden right after it is created, and that hide fills the
    // bars: they are drawn before the page is first shown.
    OnShowWindow();
    return true;
}

QString CDlgGraph::DatabaseProblem() const
{
    const std::vector<std::string>& copies = m_database.LeftOverCopies();
    if (m_database.ReadWhole() && copies.empty())
        return {};
    const QString path = QDir::current().absoluteFilePath(QString::fromUtf8(kDatabaseFile));
    QString text;
    if (!m_database.ReadWhole()) {
        text = QStringLiteral("The reference database \"%1\" could not be read whole: %2.\n")
                   .arg(QDir::toNativeSeparators(path),
                        QString::fromStdString(m_database.ReadProblem()));
        text += QStringLiteral(
                    "The Graph page shows the systems that could be read. When a system is added, "
                    "the file is replaced by these systems and the new one, after its old content "
                    "has been kept in \"%1.bak\"; if that copy cannot be made, the file is left as "
                    "it is and the system is not written to it.")
                    .arg(QString::fromUtf8(kDatabaseFile));
    }
    // A write of the file that did not complete (the program killed, the
    // machine stopped, a failed write whose old content could not be put
    // back), or could not remove its copy, left the file's earlier content
    // beside it, whole; the copy does not say which, the write said so at the
    // time. The file itself may be cut or mixed, and only the user can tell
    // which to keep.
    for (const std::string& copy : copies) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QStringLiteral("A write of \"%1\" did not complete, or could not remove its "
                               "copy; the content the file had before it is kept in \"%2\". "
                               "See whether the file holds all its systems; the program leaves "
                               "the copy as it is, remove it once it is not needed.")
                    .arg(QDir::toNativeSeparators(path),
                         QDir::toNativeSeparators(QDir::cleanPath(
                             QDir::current().absoluteFilePath(QString::fromStdString(copy)))));
    }
    return text;
}

void CDlgGraph::showEvent(QShowEvent* event)
{
    CPropertyPage::showEvent(event);
    OnShowWindow();
}

void CDlgGraph::hideEvent(QHideEvent* event)
{
    CPropertyPage::hideEvent(event);
    OnShowWindow();
}

void CDlgGraph::OnShowWindow()
{
    m_database.StoreResults(0, m_results);
    UpdateBars();
}

void CDlgGraph::OnSelchangeGraphType()
{
    // The list holds exactly the metrics, so its selection is a metric index.
    m_nMetric = std::clamp(m_cbGraphType->currentIndex(), 0, kGraphMetrics - 1);
    UpdateBars();
}

void CDlgGraph::OnSelchangeSystem(int list)
{
    const int selection = m_cbSystem[static_cast<std::size_t>(list)]->currentIndex();
    m_nSlot[static_cast<std::size_t>(list) + 1] = std::clamp(selection + 1, 1, kGraphSlots - 1);
    UpdateBars();
}

void CDlgGraph::OnInfoSystem(int list)
{
    ShowSystemInfo(m_nSlot[static_cast<std::size_t>(list) + 1]);
}

void CDlgGraph::UpdateBars()
{
    for (int i = 0; i < kBars; ++i)
        m_nBarValue[static_cast<std::size_t>(i)] =
            m_database.m_nValue[m_nMetric][m_nSlot[static_cast<std::size_t>(i)]];
    m_nRangeMax = *std::max_element(m_nBarValue.begin(), m_nBarValue.end());
    m_strUnit = QString::fromUtf8(GraphMetricUnit(m_nMetric));

    const int w = m_nBarValue[0];
    for (int i = 0; i < kBars; ++i) {
        CProgressCtrlX* bar = m_bars[static_cast<std::size_t>(i)];
        if (!bar)
            continue;
        const int v = m_nBarValue[static_cast<std::size_t>(i)];
        bar->SetRange32(0, m_nRangeMax);
        bar->SetPos(v);

        QString text;
        bool available = true;
        if (GraphMetricInHundredths(m_nMetric)) {
            // The score per MHz is held in hundredths.
            if (v == 0) {
                text = QStringLiteral("N/A");
                available = false;
            } else {
                text = QString::fromStdString(FormatDouble(v / 100.0)) + m_strUnit;
            }
        } else {
            text = QString::fromStdString(FormatThousands(v)) + m_strUnit;
        }
        if (i > 0 && w != 0 && available)
            text += QStringLiteral(", ") + QString::number(v * 100.0 / w, 'f', 1) +
                    QStringLiteral("%%");
        bar->ModifyBarStyle(CProgressCtrlX::PBS_SHOW_MASK, CProgressCtrlX::PBS_SHOW_TEXTONLY);
        bar->SetText(text);
    }
    // The six texts in one size: the bars' font where all fit it, else the
    // largest smaller size at which the longest fits.
    std::vector<const CProgressCtrlX*> shown;
    for (CProgressCtrlX* bar : m_bars)
        if (bar)
            shown.push_back(bar);
    const QFont font = CProgressCtrlX::FontThatFitsAll(m_fontBars, shown);
    for (CProgressCtrlX* bar : m_bars) {
        if (!bar)
            continue;
        bar->setFont(font);
        bar->repaint();
    }
}

QString CDlgGraph::SystemInfoText(int slot) const
{
    slot = std::clamp(slot, 0, kGraphSlots - 1);
    const CGraphData& d = m_database;
    const std::string text = d.m_strLongDes[slot] + "\n CPU:\t\t\t" + d.m_strCPU[slot] +
                             "\n Motherboard:\t\t" + d.m_strMotherboard[slot] + "\n Chipset:\t\t" +
                             d.m_strChipset[slot] + "\n L1 Cache:\t\t" + d.m_strL1[slot] +
                             "\n L2 Cache:\t\t" + d.m_strL2[slot] + "\n Memory:\t\t" +
                             d.m_strMemorySize[slot] + " " + d.m_strMemoryType[slot] +
                             "\n Operating system:\t" + d.m_strOS[slot] + "\n" + d.m_strMisc[slot];
    return QString::fromStdString(text);
}

void CDlgGraph::ShowSystemInfo(int slot)
{
    slot = std::clamp(slot, 0, kGraphSlots - 1);
    // One balloon at a time.
    if (m_balloon)
        m_balloon->close();
    const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxInformation);
    m_balloon = CBalloonHelp::LaunchBalloon(QString::fromStdString(m_database.m_strShortDes[slot]),
                                            SystemInfoText(slot), QCursor::pos(), icon,
                                            kBalloonOptions, this);
}

void CDlgGraph::OnAdd()
{
    CAddDialog dlg(m_options, m_database, m_results, window());
    dlg.exec();
}
