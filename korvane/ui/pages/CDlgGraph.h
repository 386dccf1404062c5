#pragma once
// The "Graph" page: the user's system beside up to five reference systems of
// the reference database, one metric at a time, as six gradient bars with
// value texts and percentages of the user's value. Creating the page loads
// "results.xml"; every show and hide copies the results record into the
// database's slot 0 and redraws the bars.

#include <array>

#include <QFont>
#include <QPointer>

#include "ui/pages/CPropertyPage.h"
#include "ui/widgets/CBalloonHelp.h"

class CGraphData;
class COptions;
class CProgressCtrlX;
class CResults;
class QComboBox;

class CDlgGraph : public CPropertyPage {
    Q_OBJECT

public:
    enum {
        IDC_INFO_SYSTEM1 = 1007,
        IDC_INFO_SYSTEM2 = 1008,
        IDC_INFO_SYSTEM3 = 1010,
        IDC_INFO_SYSTEM4 = 1011,
        IDC_INFO_SYSTEM5 = 1012,
        IDC_BAR1 = 1034,
        IDC_BAR2 = 1035,
        IDC_BAR3 = 1036,
        IDC_BAR4 = 1037,
        IDC_BAR5 = 1038,
        IDC_GRAPH_TYPE = 1039,
        IDC_BAR6 = 1041,
        IDC_SYSTEM1 = 1042,
        IDC_SYSTEM2 = 1043,
        IDC_SYSTEM3 = 1044,
        IDC_SYSTEM4 = 1045,
        IDC_SYSTEM5 = 1046,
        IDC_ADD = 1055,
    };
    static constexpr int kBars = 6;
    static constexpr int kSystemLists = 5;
    // Bar ids from the top; bar 1 is the user's system.
    static constexpr std::array<int, kBars> kBarIds = {IDC_BAR1, IDC_BAR2, IDC_BAR3,
                                                       IDC_BAR4, IDC_BAR5, IDC_BAR6};
    static constexpr std::array<int, kSystemLists> kSystemListIds = {
        IDC_SYSTEM1, IDC_SYSTEM2, IDC_SYSTEM3, IDC_SYSTEM4, IDC_SYSTEM5};
    static constexpr std::array<int, kSystemLists> kInfoButtonIds = {
        IDC_INFO_SYSTEM1, IDC_INFO_SYSTEM2, IDC_INFO_SYSTEM3, IDC_INFO_SYSTEM4, IDC_INFO_SYSTEM5};
    // The database file, relative to the current directory.
    static constexpr const char* kDatabaseFile = "results.xml";

    // The page compares `results` with the systems of `database`; "&Add..."
    // describes the system from `options`.
    CDlgGraph(CGraphData& database, const CResults& results, const COptions& options,
              QWidget* parent = nullptr);
    // The program's records and reference database.
    explicit CDlgGraph(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    static const DlgTemplate& Template();

    // Recomputes and redraws the six bars from the metric and the slots shown.
    void UpdateBars();
    // Shows the balloon with the description of one database slot.
    void ShowSystemInfo(int slot);
    // The balloon's text for a slot.
    QString SystemInfoText(int slot) const;
    // "&Add...": the Add-system dialog, modal.
    void OnAdd();
    // When the database file exists but could not be read whole, or a write
    // of it that was ended part-way left a copy of its old content beside it,
    // the text that tells the user so (naming the file, the reason and the
    // copy); else empty.
    QString DatabaseProblem() const;

    CProgressCtrlX* Bar(int index) const { return m_bars[static_cast<std::size_t>(index)]; }
    QComboBox* SystemList(int index) const { return m_cbSystem[static_cast<std::size_t>(index)]; }
    QComboBox* GraphTypeList() const { return m_cbGraphType; }
    int Metric() const { return m_nMetric; }
    int Slot(int bar) const { return m_nSlot[static_cast<std::size_t>(bar)]; }
    int RangeMax() const { return m_nRangeMax; }
    // The bars' font, which they keep while all their texts fit it.
    const QFont& BarsFont() const { return m_fontBars; }
    // The balloon shown last, while it is open.
    CBalloonHelp* Balloon() const { return m_balloon; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void OnShowWindow();
    void OnSelchangeGraphType();
    void OnSelchangeSystem(int list);
    void OnInfoSystem(int list);

    CGraphData& m_database;
    const CResults& m_results;
    const COptions& m_options;

    QFont m_fontBars;
    std::array<CProgressCtrlX*, kBars> m_bars{};
    std::array<QComboBox*, kSystemLists> m_cbSystem{};
    QComboBox* m_cbGraphType = nullptr;
    std::array<int, kBars> m_nBarValue{};
    std::array<int, kBars> m_nSlot{0, 1, 1, 1, 1, 1};
    int m_nMetric = 0;
    int m_nRangeMax = 0;
    QString m_strUnit;
    QPointer<CBalloonHelp> m_balloon;
};
