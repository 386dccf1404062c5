#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Sending one e-mail through an SMTP server, over libcurl.
//
//   CSMTPMessage m;
//   m.AddMultipleRecipients("a@x.example; b@x.example");
//   m.m_From = "me@x.example";
//   m.m_sSubject = "Hello";
//   m.AddTextBody(text);                 // code page 1252 bytes
//   CSMTPConnection c;
//   if (c.Connect("smtp.x.example", 25, CSMTPConnection::AUTH_LOGIN, user, password))
//       c.SendMessage(m);
//   c.Disconnect();
//
// The connection greets with EHLO and the local host name, switches to TLS
// with STARTTLS when the server offers it (and insists on it before a
// password is sent, or always when told to), and logs in with AUTH LOGIN.
// The server's certificate is always verified.

// One message: recipients, sender, subject, a plain-text body and extra
// header lines. With MIME set the body goes out as the single text part of a
// multipart message.
class CSMTPMessage {
public:
    std::vector<std::string> m_To;  // addresses
    std::string m_From;             // address
    std::string m_sSubject;         // ASCII
    std::string m_sCharset = "iso-8859-1";
    bool m_bMime = false;
    std::vector<std::string> m_CustomHeaders;  // "Name: value"

    // Adds the addresses of a list separated by "," or ";" (spaces around
    // them dropped, empty entries skipped); returns how many it added.
    int AddMultipleRecipients(std::string_view list);
    void AddTextBody(std::string text) { m_sBody = std::move(text); }
    void SetMime(bool mime) { m_bMime = mime; }
    void SetCharset(std::string charset) { m_sCharset = std::move(charset); }
    void AddCustomHeader(std::string line) { m_CustomHeaders.push_back(std::move(line)); }

    // The message as it goes out after DATA: headers, an empty line and the
    // body, every line ending in CR LF. The body is quoted-printable, so any
    // byte and any line length pass every server. `date` is the Date
    // header's value (RFC 5322 form); empty: now.
    std::string GetMessageText(const std::string& date = {}) const;

    // Whether an address can be used on the wire: not empty, no control
    // character, space, "<" or ">".
    static bool IsUsableAddress(std::string_view address);

    // Quoted-printable encoding of text whose lines end in CR LF.
    static std::string QuotedPrintable(std::string_view text);
    // LF and lone CR as CR LF; CR LF stays.
    static std::string ToCrlf(std::string_view text);

private:
    std::string m_sBody;
};

// Lets another thread end a send at once: the transfer under way stops where
// it is (a message cut off before its end mark is dropped by the server, so
// nothing arrives half), and a pause between attempts ends early. One use:
// once cancelled, it stays cancelled.
class SendCancel {
public:
    SendCancel() = default;
    SendCancel(const SendCancel&) = delete;
    SendCancel& operator=(const SendCancel&) = delete;

    void Cancel();  // any thread
    bool IsCancelled() const;
    // Waits `pause`; false when cancelled before or during it.
    bool Pause(std::chrono::milliseconds pause);

private:
    friend class CSMTPConnection;
    // The transfer that Cancel wakes (a CURLM*); nullptr: none.
    void Watch(void* multi);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bCancelled = false;
    void* m_multi = nullptr;
};

class CSMTPConnection {
public:
    enum LoginMethod {
        AUTH_LOGIN,  // AUTH LOGIN with the account given
        AUTH_PLAIN,  // the fallback login: no account, so no AUTH command
    };

    // Why the last Connect or SendMessage failed.
    enum class Failure {
        None,
        Connection,            // refused, dropped, or a reply that ended it
        TimedOut,              // no answer in time, or the deadline passed
        UnknownHost,           // the server name does not resolve
        UntrustedCertificate,  // the TLS certificate failed verification
        NoEncryption,          // TLS required, and the server offers none
        LoginRefused,          // the server turned the account down
        Cancelled,             // SendCancel::Cancel
    };

    CSMTPConnection();
    ~CSMTPConnection();
    CSMTPConnection(const CSMTPConnection&) = delete;
    CSMTPConnection& operator=(const CSMTPConnection&) = delete;

    // Greets, starts TLS and logs in. The host is a name or an address; an
    // IPv6 address may be bare ("::1") or in brackets. On failure the
    // connection is closed and GetLastCommandResponse() and GetLastFailure()
    // say why.
    bool Connect(const std::string& host, int port, LoginMethod method = AUTH_LOGIN,
                 const std::string& user = {}, const std::string& password = {});
    // Sends QUIT when connected and closes; harmless when closed. QUIT gets
    // at most kQuitTimeout and what is left before the deadline; after
    // Cancel it is not sent, and the connection is dropped.
    void Disconnect();
    static constexpr std::chrono::milliseconds kQuitTimeout{2000};
    bool IsConnected() const { return m_curl != nullptr; }

    // MAIL FROM, RCPT TO for each recipient, DATA and the message.
    bool SendMessage(const CSMTPMessage& message);

    // The server's last reply line when it refused something, else what went
    // wrong on the connection (a reply that merely went before the failure,
    // such as the one to DATA, explains nothing).
    const std::string& GetLastCommandResponse() const { return m_log.last; }
    Failure GetLastFailure() const { return m_failure; }

    // Extra CA certificates (PEM file) for the server's certificate.
    void SetCaFile(std::string path) { m_sCaFile = std::move(path); }
    void SetTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds response)
    {
        m_connectTimeout = connect;
        m_responseTimeout = response;
    }
    // No exchange goes on past `deadline`; the default is none.
    void SetDeadline(std::chrono::steady_clock::time_point deadline) { m_deadline = deadline; }
    // Connect and SendMessage end at once when `cancel` is cancelled.
    void SetCancel(SendCancel* cancel) { m_pCancel = cancel; }
    // With TLS required, a server that offers no STARTTLS hears no more than
    // EHLO: no login, no sender, no message. Without, TLS is used when
    // offered, and only a login insists on it.
    void RequireTls(bool require) { m_bRequireTls = require; }

    // The server's replies as they come in; only the last line is kept.
    // Nothing the program sends is recorded, so no password ends up here.
    // The reply to QUIT is not kept: the reply that explains a failure stays.
    struct ResponseLog {
        std::string pending;  // text of a line still incomplete
        std::string last;
        bool quitting = false;
        void Add(const char* data, size_t size);
    };

private:
    struct Hooks;  // libcurl's callbacks
    bool Perform();
    int RunTransfer();  // a CURLcode
    // QUIT as an exchange of its own, within its limits.
    void Quit();
    // Shuts the connection's sockets, so that nothing more is sent or waited for.
    void DropConnection();

    void* m_curl = nullptr;   // CURL*
    void* m_multi = nullptr;  // CURLM*, which keeps the connection between transfers
    void* m_url = nullptr;    // CURLU*
    ResponseLog m_log;
    Failure m_failure = Failure::None;
    std::string m_sCaFile;
    std::chrono::milliseconds m_connectTimeout{10000};
    std::chrono::milliseconds m_responseTimeout{30000};
    std::chrono::steady_clock::time_point m_deadline = std::chrono::steady_clock::time_point::max();
    SendCancel* m_pCancel = nullptr;
    bool m_bRequireTls = false;
    std::vector<int> m_sockets;  // opened for this connection and not yet closed
    bool m_bLive = false;        // the last exchange ended well, with the connection kept
    bool m_bOwnQuit = false;     // the next QUIT is Quit's own
};
