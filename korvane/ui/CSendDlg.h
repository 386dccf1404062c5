#pragma once
// The results mail: the question after a run, and the dialog that collects a
// few lines about the user and the machine and sends them with the results.
//
// Six of the dialog's fields are the system record's own texts; what the user
// types there replaces the detected values for the rest of the program's run.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QString>

#include "ui/DialogBuilder.h"

class COptions;
class CResults;
class CSendResults;
class QThread;

// Asks whether to submit the results and, on Yes, shows the mail dialog and
// returns when it has closed. Called on the GUI thread when a run has
// completed; `owner` (the main window) owns the question and the dialog. The
// question takes all input; the dialog leaves the main window working, and
// closes (ending a send under way) when the main window closes.
void AskAndSendResults(QWidget* owner);
// Whether AskAndSendResults has not yet returned (no new run meanwhile).
bool ResultsMailOpen();

class CSendDlg : public QDialog {
    Q_OBJECT

public:
    enum {
        IDC_NAME = 1042,
        IDC_EMAIL = 1043,
        IDC_CPU = 1044,
        IDC_MOTHERBOARD = 1045,
        IDC_CHIPSET = 1046,
        IDC_MEMORY = 1047,
        IDC_OS = 1048,
        IDC_COMMENTS = 1049,
        IDC_BIOS = 1050,
        IDC_SEND = 1051,
        IDC_MANUFACTURER = 1053,
        IDC_PRODUCTNAME = 1054,
    };

    // The fields show and edit `options` (the program's g_Options); the mail
    // carries `results`.
    explicit CSendDlg(QWidget* parent = nullptr);
    CSendDlg(QWidget* parent, COptions& options, const CResults& results);
    ~CSendDlg() override;

    static const DlgTemplate& Template();

    // Moves the texts between the members and the fields: to the fields when
    // `save` is false, from them when it is true.
    void UpdateData(bool save);

    QString m_strName;
    QString m_strEmail;
    QString m_strChipset;
    QString m_strMemory;
    QString m_strComments;

    // The pause between connection attempts, and the time the whole send
    // may take.
    std::chrono::milliseconds m_retryPause{50};
    std::chrono::milliseconds m_sendDeadline;
    bool IsSending() const { return m_pWorker != nullptr; }

    // What the sending thread runs; CSendResults::SendMail unless a test
    // puts another in place.
    using Sender = std::function<void(CSendResults& mail,
                                      const std::function<void(const std::string&)>& report)>;
    Sender m_sender;
    // How long Cancel waits for the sending thread before it leaves it to
    // end on its own.
    static constexpr std::chrono::milliseconds kWindDown{500};

public slots:
    // Cancel and closing the dialog: a send under way ends at once, and
    // nothing is reported.
    void reject() override;

private:
    bool OnInitDialog();
    // Builds the mail and sends it on a thread of its own; the dialog stays
    // responsive, and only Cancel takes input.
    void OnSend();
    // Back on the GUI thread when the send is over: its messages, then close.
    void OnSendDone();
    // Ends the dialog's part in the send. With `cancel` the send is
    // cancelled and waited for no longer than kWindDown; a thread still
    // winding down then finishes on its own and reports nothing.
    void EndSend(bool cancel);

    // What the sending thread uses; the thread holds a share of it, so that
    // nothing it touches goes away under it when the dialog does.
    struct Job;

    COptions& m_options;
    const CResults& m_results;
    std::shared_ptr<Job> m_pJob;
    QThread* m_pWorker = nullptr;
};
