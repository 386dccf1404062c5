#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mail/SMTP.h"

class COptions;
class CResults;
class Settings;

// What the user adds in the results-mail dialog to the detected system
// information.
struct UserData {
    std::string name;
    std::string email;
    std::string chipset;
    std::string memory;
    std::string comments;
};

// Whole megabytes of a byte count.
std::int64_t MemoryMegabytes(std::uint64_t bytes);

// The plain-text report of the results mail: the user's lines, then the
// program's own. It begins with a line feed and ends without one; every line
// break is a single line feed.
std::string BuildResultsReport(const UserData& user, const COptions& options);

// One "System" entry in the layout of the reference database, for slot 0 made
// from `results` (ID "0", empty description elements, the 38 metrics). Lines
// end in CR LF.
std::string BuildSystemEntryXml(const CResults& results);

// The results mail: where it goes and its text. Server, recipients, sender,
// port and the mail account come from the settings.
class CSendResults {
public:
    explicit CSendResults(const Settings& settings);
    CSendResults();  // the program's settings

    std::string m_strServer;   // mail server host
    std::string m_strTo;       // addresses separated by "," or ";"
    std::string m_strFrom;     // sender address
    std::string m_strSubject;  // "Korvane Results"
    std::string m_strBody;     // made by BuildBody (UTF-8)
    int m_nPort = 25;          // 0: mail.port is no port number

    // m_strBody = text, two line feeds, the XML system entry of `results`
    // and a closing rule.
    void BuildBody(const std::string& text, const CResults& results);

    using ErrorReport = std::function<void(const std::string& message)>;
    // Builds the message and sends it. A connection that fails in a way a
    // new try may mend (refused, dropped) gets 50 further attempts without
    // login, each after a pause; a server that does not answer in time, a
    // name that does not resolve, an untrusted certificate, a refused login
    // and a server without TLS although an account is set end the attempts
    // at once. With an account set every attempt insists on TLS. The whole
    // send ends by m_deadline after the call. Failures are handed to `report`
    // as the message for the user (never with the password); a cancelled
    // send reports nothing. Without a server or recipient set, or with a
    // mail.port that is no port number, nothing is tried and the message
    // names the setting. The return value is true in every case, as the mail
    // is optional.
    bool SendMail(const ErrorReport& report);
    // Ends a SendMail running on another thread at once; callable from any
    // thread, and before SendMail too (then it sends nothing).
    void Cancel() { m_cancel.Cancel(); }

    // The settings still holding their built-in placeholder or empty,
    // "mail.server" and "mail.to" in that order; without them there is
    // nowhere to send to.
    std::vector<std::string> MissingSettings() const;

    // Connection attempts made by the last SendMail.
    int ConnectionAttempts() const { return m_nAttempts; }
    // The pause before each further attempt.
    std::chrono::milliseconds m_retryPause{50};
    // From the call of SendMail to its return, whatever the server does.
    std::chrono::milliseconds m_deadline{kSendDeadline};
    static constexpr std::chrono::milliseconds kSendDeadline{60000};

private:
    std::string m_strUser;
    std::string m_strPassword;
    std::string m_strCaFile;
    bool m_bServerSet = false;
    bool m_bToSet = false;
    int m_nAttempts = 0;
    SendCancel m_cancel;
};
