/*
 * Builds the results mail's text and sends it through CSMTPConnection. BuildResultsReport and
 * BuildSystemEntryXml make pieces that a caller joins with BuildBody into m_strBody. SendMail
 * checks the settings and builds a MIME message in code page 1252. It then connects first with the
 * account, and again without it while the failure is a connection failure, the deadline has not
 * passed and no cancel came. The m_cancel member lets another thread end the pauses and transfers,
 * and every outcome reaches the user only through the report callback.
 */
#include "mail/SendResults.h"

#include <memory>

#include "Cp1252.h"
#include "Format.h"
#include "refdb/GraphData.h"
#include "Options.h"
#include "Results.h"
#include "Settings.h"
#include "mail/SMTP.h"
#include "xml/XmlLineWriter.h"

namespace {

// Attempts after the first, so one SendMail makes at most 51; the deadline and a cancel can end
// the loop sooner.
constexpr int kConnectRetries = 50;

}  // namespace

std::int64_t MemoryMegabytes(std::uint64_t bytes)
{
    // Integer division truncates: 1572864 bytes (1.5 MiB) gives 1.
    return static_cast<std::int64_t>(bytes / 1048576u);
}

std::string BuildResultsReport(const UserData& user, const COptions& o)
{
    // Each label is followed by its value, and the rule lines carry an empty value, so the text
    // begins with a line feed and no line feed follows the last rule.
    const struct {
        const char* literal;
        std::string value;
    } pieces[] = {
        {"\n===== USER DATA ===============", {}},
        {"\n Name: ", user.name},
        {"\n email: ", user.email},
        {"\n Manufacturer: ", o.m_strManufacturer},
        {"\n Model: ", o.m_strModelID},
        {"\n CPU: ", o.m_strCPUName},
        {"\n Motherboard: ", o.m_strMotherboard},
        {"\n Chipset: ", user.chipset},
        {"\n BIOS: ", o.m_strBIOS},
        {"\n Memory: ", user.memory},
        {"\n OS: ", o.m_strOS},
        {"\n Comments: ", user.comments},
        {"\n=========================================", {}},
        {"\n============ PROGRAM DATA ===============", {}},
        {"\n CPU: ", o.m_strCPUName},
        {"\n Total Processors: ", FormatInt(static_cast<std::int64_t>(o.m_nProcessors))},
        {"\n CPU Speed: ", FormatDouble(o.m_dCPUSpeed)},
        {"\n L1 Cache: ", o.m_strL1Cache},
        {"\n L2 Cache: ", o.m_strL2Cache},
        {"\n OS: ", o.m_strOS},
        {"\n Total Ram: ", FormatInt(MemoryMegabytes(o.m_dwTotalPhys))},
        {"\n=================================", {}},
    };
    std::string text;
    for (const auto& p : pieces)
        text.append(p.literal).append(p.value);
    return text;
}

std::string BuildSystemEntryXml(const CResults& results)
{
    // Slot 0 of a fresh database, filled as the Graph page fills it.
    const auto db = std::make_unique<CGraphData>();
    db->StoreResults(0, results);
    XmlLineWriter w;
    db->WriteSystem(w, 0, 0);
    return w.Text();
}

CSendResults::CSendResults()
    : CSendResults(Settings::Current())
{}

CSendResults::CSendResults(const Settings& s)
    : m_strServer(s.Get(Settings::kMailServer))
    , m_strTo(s.Get(Settings::kMailTo))
    , m_strFrom(s.Get(Settings::kMailFrom))
    , m_strSubject("Korvane Results")
    , m_nPort(s.MailPort())
    , m_strUser(s.Get(Settings::kMailUser))
    , m_strPassword(s.Get(Settings::kMailPassword))
    , m_strCaFile(s.Get(Settings::kMailCaFile))
    , m_bServerSet(s.IsSet(Settings::kMailServer))
    , m_bToSet(s.IsSet(Settings::kMailTo))
{}

void CSendResults::BuildBody(const std::string& text, const CResults& results)
{
    // The text and the XML are split by an empty line, and the closing rule ends in a line feed.
    m_strBody = text + "\n\n" + BuildSystemEntryXml(results) + "\n-----------------------------\n";
}

std::vector<std::string> CSendResults::MissingSettings() const
{
    std::vector<std::string> missing;
    // A throwaway message, used only to count the addresses AddMultipleRecipients accepts: "  ; ,"
    // adds none, so mail.to counts as missing.
    CSMTPMessage recipients;
    // A server of only spaces and tabs counts as missing, as does one never set.
    const bool noServer = m_strServer.find_first_not_of(" \t") == std::string::npos;
    if (!m_bServerSet || noServer)
        missing.emplace_back(Settings::kMailServer);
    if (!m_bToSet || recipients.AddMultipleRecipients(m_strTo) == 0)
        missing.emplace_back(Settings::kMailTo);
    return missing;
}

namespace {

// Whether the server setting is "host:port" or "[address]:port". A bare IPv6
// address holds two colons or more, a host name or IPv4 address none.
bool ServerNamesAPort(const std::string& server)
{
    // "[::1]:25" finds the bracket at 4 and a colon at 5, so true; "[::1]" has nothing after the
    // bracket, so false.
    if (!server.empty() && server[0] == '[') {
        const std::size_t close = server.find(']');
        return close != std::string::npos && close + 1 < server.size() && server[close + 1] == ':';
    }
    // Exactly one colon names a port: "smtp.x:25" is true, while "::1" has two and is taken as a
    // bare IPv6 address.
    const std::size_t colon = server.find(':');
    return colon != std::string::npos && server.find(':', colon + 1) == std::string::npos;
}

// Whether another attempt may get through where this one failed.
bool WorthRetrying(CSMTPConnection::Failure failure)
{
    // Every other failure, Cancelled included, ends the attempts.
    return failure == CSMTPConnection::Failure::Connection;
}

// The connection message: the server's name, and on a second line why, when
// the attempts stopped for a reason a retry cannot mend.
std::string ConnectFailureText(const std::string& server, const CSMTPConnection& c)
{
    using F = CSMTPConnection::Failure;
    std::string text = "Couldn't connect to server!  " + server;
    const std::string& detail = c.GetLastCommandResponse();
    // Connection, Cancelled and None fall to the default and give only the server line;
    // NoEncryption leaves out the reply text.
    switch (c.GetLastFailure()) {
    case F::TimedOut: return text + "\nThe server did not answer in time (" + detail + ").";
    case F::UnknownHost: return text + "\nThe server name is not known (" + detail + ").";
    case F::UntrustedCertificate:
        return text + "\nThe server's certificate is not trusted (" + detail + ").";
    case F::NoEncryption:
        return text + "\nThe server offers no encryption; the results were not sent.";
    case F::LoginRefused:
        return text + "\nThe server refused the login of mail.user (" + detail + ").";
    default: return text;
    }
}

}  // namespace

bool CSendResults::SendMail(const ErrorReport& report)
{
    const auto tell = [&](const std::string& text) {
        if (report)
            report(text);
    };
    m_nAttempts = 0;
    // The keys are joined with " and ", for example "mail.server and mail.to"; nothing is sent,
    // yet the call still succeeds.
    if (const std::vector<std::string> missing = MissingSettings(); !missing.empty()) {
        std::string keys = missing[0];
        for (size_t i = 1; i < missing.size(); ++i)
            keys += " and " + missing[i];
        tell("The results mail has nowhere to go yet: set " + keys +
             " (see Settings in README.md).");
        return true;
    }
    if (ServerNamesAPort(m_strServer)) {
        tell("The results mail was not sent: mail.server gives a port; put the host name alone "
             "in mail.server and the port in mail.port (see Settings in README.md).");
        return true;
    }
    // The constructor's MailPort gives 0 for a value that is no port number.
    if (m_nPort == 0) {
        tell("The results mail was not sent: mail.port is not a port number from 1 to 65535 "
             "(see Settings in README.md).");
        return true;
    }
    // Fixed before the first attempt, so the retries and the send share one budget.
    const auto deadline = std::chrono::steady_clock::now() + m_deadline;

    CSMTPMessage message;
    message.SetMime(true);
    message.SetCharset("iso-8859-1");
    message.AddMultipleRecipients(m_strTo);
    // The body is converted from UTF-8 with Utf8ToCp1252, to match the iso-8859-1 charset the
    // message declares.
    message.AddTextBody(Utf8ToCp1252(m_strBody));
    message.m_From = m_strFrom;
    message.m_sSubject = m_strSubject;
    message.AddCustomHeader("X-Program: Korvane");

    CSMTPConnection connection;
    connection.SetCaFile(m_strCaFile);
    connection.SetDeadline(deadline);
    connection.SetCancel(&m_cancel);
    // Once an account is set, the mail goes out over TLS or not at all, on
    // the attempts without the account too.
    connection.RequireTls(!m_strUser.empty());
    m_nAttempts = 1;
    // Only this first attempt logs in with the account.
    bool connected = connection.Connect(m_strServer, m_nPort, CSMTPConnection::AUTH_LOGIN,
                                        m_strUser, m_strPassword);
    // Further attempts go without the account.
    for (int i = 0;
         !connected && i < kConnectRetries && WorthRetrying(connection.GetLastFailure()) &&
         std::chrono::steady_clock::now() < deadline;
         ++i) {
        // Closes what the failed Connect left before the next attempt; Disconnect is harmless on a
        // closed connection.
        connection.Disconnect();
        // Pause returns false once cancelled, so a cancel during the wait stops the retries.
        if (!m_cancel.Pause(m_retryPause))
            break;
        ++m_nAttempts;
        connected = connection.Connect(m_strServer, m_nPort, CSMTPConnection::AUTH_PLAIN);
    }
    // Checked first, so a cancel during Connect or SendMessage is never reported as a failure.
    if (m_cancel.IsCancelled()) {
        // The user's choice: nothing more to say.
    } else if (!connected) {
        tell(ConnectFailureText(m_strServer, connection));
    } else if (!connection.SendMessage(message) && !m_cancel.IsCancelled()) {
        tell("Couldn't send message!\nResponse:" + connection.GetLastCommandResponse());
    }
    // Reached on every path; after a cancel Disconnect drops the connection without QUIT.
    connection.Disconnect();
    return true;
}
