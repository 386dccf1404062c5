// The results mail through a real SMTP server on 127.0.0.1 (aiosmtpd, or a
// scripted one that misbehaves, started by each test; aiosmtpd on ::1 for an
// IPv6 address bare or in brackets): delivery, login over
// STARTTLS only, a refused connection with its retries, failures that end the
// attempts at once, a silent server, a cancelled send, a refused recipient, a
// server that goes mute at QUIT, a connection lost in the message, and
// settings that name no destination, a port that is none, or a server
// setting that carries a port.
#include "LocalSmtpServer.h"

#include "core/Results.h"
#include "core/Settings.h"
#include "core/mail/SendResults.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

Settings MailSettings(int port,
                      const std::string& to = "a@site.example; b@site.example,c@site.example")
{
    Settings s;
    s.Set(Settings::kMailServer, "127.0.0.1");
    s.Set(Settings::kMailPort, std::to_string(port));
    s.Set(Settings::kMailTo, to);
    s.Set(Settings::kMailFrom, "korvane@site.example");
    return s;
}

struct Sent {
    std::vector<std::string> reports;
    int attempts = 0;
};

Sent Send(const Settings& s, const std::string& text = "\n Name: Zo\xC3\xAB\n CPU: XP\xE2\x84\xA2",
          std::chrono::milliseconds deadline = CSendResults::kSendDeadline)
{
    CSendResults mail(s);
    mail.m_retryPause = std::chrono::milliseconds(0);
    mail.m_deadline = deadline;
    CResults r;
    r.m_nScore = 1956;
    mail.BuildBody(text, r);
    Sent sent;
    EXPECT_TRUE(mail.SendMail([&](const std::string& m) { sent.reports.push_back(m); }));
    sent.attempts = mail.ConnectionAttempts();
    return sent;
}

std::string LocalHostName()
{
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

TEST(SmtpSend, MessageArrivesWithItsHeadersAndCodePageText)
{
    LocalSmtpServer server;
    ASSERT_GT(server.Port(), 0) << "aiosmtpd did not start";
    const Sent sent = Send(MailSettings(server.Port()));
    EXPECT_TRUE(sent.reports.empty()) << sent.reports[0];
    EXPECT_EQ(sent.attempts, 1);
    ASSERT_EQ(server.MessageCount(), 1);
    EXPECT_EQ(server.Read("msg-1.env"),
              "korvane@site.example\na@site.example\nb@site.example\nc@site.example\n");
    // One greeting, with the local host name: the login and the message share a connection.
    EXPECT_EQ(server.Read("ehlo"), LocalHostName() + "\n");
    const std::string eml = server.Read("msg-1.eml");
    for (const char* header : {"Subject: Korvane Results\r\n", "X-Program: Korvane\r\n",
                               "From: korvane@site.example\r\n",
                               "To: a@site.example, b@site.example, c@site.example\r\n",
                               "charset=\"iso-8859-1\"", "Content-Type: multipart/mixed"})
        EXPECT_NE(eml.find(header), std::string::npos) << header;
    // The text in code page 1252, quoted-printable; the entry's lines as sent.
    EXPECT_NE(
        eml.find("\r\n Name: Zo=EB\r\n CPU: XP=99\r\n\r\n<System ID=3D\"0\">\r\n<ShortDes/>\r\n"),
        std::string::npos);
    EXPECT_NE(eml.find("<Overall>1956</Overall>\r\n"), std::string::npos);
    EXPECT_NE(eml.find("\r\n-----------------------------\r\n"), std::string::npos);
}

TEST(SmtpSend, RefusedConnectionIsTriedFiftyOneTimesThenReported)
{
    const Sent sent = Send(MailSettings(LocalSmtpServer::UnusedPort()));
    EXPECT_EQ(sent.attempts, 51);
    EXPECT_EQ(sent.reports, std::vector<std::string>{"Couldn't connect to server!  127.0.0.1"});
}

TEST(SmtpSend, RefusedRecipientReportsTheServersReply)
{
    LocalSmtpServer server({"--reject-rcpt", "b@site.example"});
    ASSERT_GT(server.Port(), 0);
    const Sent sent = Send(MailSettings(server.Port()));
    EXPECT_EQ(sent.attempts, 1);  // no retry after a failed send
    ASSERT_EQ(sent.reports.size(), 1u);
    EXPECT_EQ(
        sent.reports[0],
        "Couldn't send message!\nResponse:550 5.1.1 <b@site.example>: Recipient address rejected");
    EXPECT_EQ(server.MessageCount(), 0);
}

TEST(SmtpSend, AccountLogsInAfterStartTls)
{
    LocalSmtpServer server({"--tls", "--auth", "bench:s3cret pass"});
    ASSERT_GT(server.Port(), 0);
    Settings s = MailSettings(server.Port(), "results@site.example");
    s.Set(Settings::kMailUser, "bench");
    s.Set(Settings::kMailPassword, "s3cret pass");
    s.Set(Settings::kMailCaFile, server.Dir() + "/cert.pem");
    const Sent sent = Send(s);
    EXPECT_TRUE(sent.reports.empty()) << sent.reports[0];
    EXPECT_EQ(sent.attempts, 1);
    EXPECT_EQ(server.Read("auth"), "LOGIN bench True\n");
    EXPECT_EQ(server.MessageCount(), 1);
}

// Whether a socket can be bound to the IPv6 loopback address here.
bool HasIpv6Loopback()
{
    const int s = ::socket(AF_INET6, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    const bool bound = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return bound;
}

TEST(SmtpSend, AnIpv6AddressBareOrInBracketsReachesTheServer)
{
    if (!HasIpv6Loopback())
        GTEST_SKIP() << "no IPv6 loopback address (::1) on this machine";
    for (const char* host : {"::1", "[::1]"}) {
        SCOPED_TRACE(host);
        LocalSmtpServer server({"--host", "::1"});
        ASSERT_GT(server.Port(), 0) << "aiosmtpd did not start on ::1";
        Settings s = MailSettings(server.Port(), "results@site.example");
        s.Set(Settings::kMailServer, host);
        const Sent sent = Send(s);
        EXPECT_TRUE(sent.reports.empty()) << sent.reports[0];
        EXPECT_EQ(sent.attempts, 1);
        EXPECT_EQ(server.MessageCount(), 1);
    }
}

TEST(SmtpSend, FailuresARetryCannotMendEndTheAttemptsAndSayWhy)
{
    const struct {
        const char* what;
        std::vector<std::string> serverArgs;
        const char* host;      // nullptr: the server's 127.0.0.1
        const char* password;  // "" for no account
        bool trustCertificate;
        std::string report;  // up to the detail in parentheses
    } cases[] = {
        {"untrusted certificate",
         {"--tls"},
         nullptr,
         "",
         false,
         "Couldn't connect to server!  127.0.0.1\nThe server's certificate is not trusted ("},
        // The server would take the login, but offers no STARTTLS: with an
        // account set nothing goes out in the clear, on no attempt.
        {"account set, no STARTTLS",
         {"--auth", "bench:s3cret"},
         nullptr,
         "s3cret",
         false,
         "Couldn't connect to server!  127.0.0.1\n"
         "The server offers no encryption; the results were not sent."},
        {"refused login",
         {"--tls", "--auth", "bench:right"},
         nullptr,
         "wrong",
         true,
         "Couldn't connect to server!  127.0.0.1\nThe server refused the login of mail.user (535"},
        // The reserved top-level domain never resolves.
        {"unknown name",
         {},
         "mail.korvane.invalid",
         "",
         false,
         "Couldn't connect to server!  mail.korvane.invalid\nThe server name is not known ("},
    };
    for (const auto& c : cases) {
        LocalSmtpServer server(c.serverArgs);
        ASSERT_GT(server.Port(), 0) << c.what;
        Settings s = MailSettings(server.Port(), "results@site.example");
        if (c.host)
            s.Set(Settings::kMailServer, c.host);
        if (*c.password) {
            s.Set(Settings::kMailUser, "bench");
            s.Set(Settings::kMailPassword, c.password);
        }
        if (c.trustCertificate)
            s.Set(Settings::kMailCaFile, server.Dir() + "/cert.pem");
        const Sent sent = Send(s);
        EXPECT_EQ(sent.attempts, 1) << c.what;
        ASSERT_EQ(sent.reports.size(), 1u) << c.what;
        EXPECT_EQ(sent.reports[0].substr(0, c.report.size()), c.report) << sent.reports[0];
        EXPECT_EQ(sent.reports[0].find("s3cret"), std::string::npos);
        EXPECT_EQ(server.MessageCount(), 0) << c.what;
        // The server heard no sender, no recipient and no message.
        const std::string log = server.Read("log");
        for (const char* command : {"MAIL FROM", "RCPT TO", "DATA"})
            EXPECT_EQ(log.find(command), std::string::npos) << c.what << ":\n" << log;
    }
}

TEST(SmtpSend, OnceAnAccountIsSetNoAttemptGoesOutInTheClear)
{
    // The first connection is dropped, so a further attempt is made, without
    // the login, to a server that offers no STARTTLS.
    for (const bool account : {true, false}) {
        LocalSmtpServer server = LocalSmtpServer::Scripted("drop-first");
        ASSERT_GT(server.Port(), 0);
        Settings s = MailSettings(server.Port(), "results@site.example");
        if (account) {
            s.Set(Settings::kMailUser, "bench");
            s.Set(Settings::kMailPassword, "s3cret");
        }
        const Sent sent = Send(s);
        EXPECT_EQ(sent.attempts, 2) << account;
        const std::string log = server.Read("log");
        if (account) {
            EXPECT_EQ(sent.reports,
                      std::vector<std::string>{
                          "Couldn't connect to server!  127.0.0.1\n"
                          "The server offers no encryption; the results were not sent."});
            EXPECT_EQ(log, "connect\nconnect\nEHLO " + LocalHostName() + "\n");
        } else {
            // Without an account plain SMTP is allowed.
            EXPECT_TRUE(sent.reports.empty()) << sent.reports[0];
            EXPECT_NE(log.find("\nMAIL FROM:<korvane@site.example>\n"), std::string::npos) << log;
            EXPECT_NE(log.find("\nmessage received\n"), std::string::npos) << log;
        }
    }
}

TEST(SmtpSend, SilentServerEndsTheSendAtTheDeadline)
{
    // It takes the connection and never answers; libcurl alone would wait 30 s.
    LocalSmtpServer server = LocalSmtpServer::Scripted("silent");
    ASSERT_GT(server.Port(), 0);
    const auto start = Clock::now();
    const Sent sent = Send(MailSettings(server.Port()), "text", std::chrono::milliseconds(1500));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(sent.attempts, 1);  // a timed-out attempt is not tried again
    EXPECT_EQ(server.Read("log"), "connect\n");
    ASSERT_EQ(sent.reports.size(), 1u);
    const std::string head = "Couldn't connect to server!  127.0.0.1\nThe server did not answer";
    EXPECT_EQ(sent.reports[0].substr(0, head.size()), head) << sent.reports[0];
}

TEST(SmtpSend, CancelEndsASendAtOnceAndReportsNothing)
{
    LocalSmtpServer server = LocalSmtpServer::Scripted("silent");
    ASSERT_GT(server.Port(), 0);
    CSendResults mail(MailSettings(server.Port()));
    mail.BuildBody("text", CResults());
    std::vector<std::string> reports;
    std::thread sender([&] { mail.SendMail([&](const std::string& m) { reports.push_back(m); }); });
    // Wait until the server has the connection, so that the send waits for a reply.
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (server.Read("log").empty() && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto cancelled = Clock::now();
    mail.Cancel();
    sender.join();
    EXPECT_LT(Clock::now() - cancelled, std::chrono::seconds(2));
    EXPECT_TRUE(reports.empty()) << reports[0];
    EXPECT_EQ(mail.ConnectionAttempts(), 1);
    EXPECT_EQ(server.Read("log"), "connect\n");
}

TEST(SmtpSend, ServerMuteAtQuitKeepsTheCloseWithinItsBounds)
{
    // The server takes the message and then never answers QUIT; libcurl alone
    // would wait its whole response timeout (30 s) for the reply.
    using std::chrono::milliseconds;
    const struct {
        const char* what;
        milliseconds deadline;
        bool cancelAtQuit;
        milliseconds within;  // from the start of the send, or from Cancel
    } cases[] = {
        {"QUIT gets a few seconds", CSendResults::kSendDeadline, false, milliseconds(3500)},
        // The deadline is shorter than QUIT's own limit: it ends the wait.
        {"QUIT gets what is left of the deadline", milliseconds(1000), false, milliseconds(1800)},
        {"Cancel during QUIT", CSendResults::kSendDeadline, true, milliseconds(1000)},
    };
    for (const auto& c : cases) {
        LocalSmtpServer server = LocalSmtpServer::Scripted("mute-at-quit");
        ASSERT_GT(server.Port(), 0) << c.what;
        CSendResults mail(MailSettings(server.Port(), "results@site.example"));
        mail.m_deadline = c.deadline;
        mail.BuildBody("text", CResults());
        std::vector<std::string> reports;
        const auto start = Clock::now();
        std::thread sender(
            [&] { mail.SendMail([&](const std::string& m) { reports.push_back(m); }); });
        auto from = start;
        if (c.cancelAtQuit) {
            const auto until = Clock::now() + std::chrono::seconds(20);
            while (server.Read("log").find("\nQUIT\n") == std::string::npos && Clock::now() < until)
                std::this_thread::sleep_for(milliseconds(10));
            from = Clock::now();
            mail.Cancel();
        }
        sender.join();
        EXPECT_LT(Clock::now() - from, c.within) << c.what;
        const std::string log = server.Read("log");
        if (c.deadline == CSendResults::kSendDeadline) {
            // The message was accepted: that is success, whatever QUIT got.
            EXPECT_TRUE(reports.empty()) << c.what << ": " << reports[0];
            EXPECT_NE(log.find("\nmessage received\nQUIT\n"), std::string::npos) << log;
        }
    }
}

TEST(SmtpSend, ConnectionLostInTheMessageQuotesTheConnectionsError)
{
    LocalSmtpServer server = LocalSmtpServer::Scripted("drop-in-data");
    ASSERT_GT(server.Port(), 0);
    const Sent sent = Send(MailSettings(server.Port(), "results@site.example"));
    EXPECT_NE(server.Read("log").find("\nDATA\n"), std::string::npos);
    ASSERT_EQ(sent.reports.size(), 1u);
    const std::string head = "Couldn't send message!\nResponse:";
    ASSERT_EQ(sent.reports[0].substr(0, head.size()), head);
    // Not the server's "354 go", which only invited the message.
    const std::string why = sent.reports[0].substr(head.size());
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(why.find("354"), std::string::npos) << why;
}

TEST(SmtpSend, WithoutServerOrRecipientOrWithABadPortNothingIsTried)
{
    // Anything tried would reach the silent server: localhost, its port.
    LocalSmtpServer server = LocalSmtpServer::Scripted("silent");
    ASSERT_GT(server.Port(), 0);
    const std::string port = std::to_string(server.Port());
    const auto nowhere = [](const std::string& keys) {
        return "The results mail has nowhere to go yet: set " + keys +
               " (see Settings in README.md).";
    };
    const std::string badPort = "The results mail was not sent: mail.port is not a port number "
                                "from 1 to 65535 (see Settings in README.md).";
    const std::string hostPort = "The results mail was not sent: mail.server gives a port; put "
                                 "the host name alone in mail.server and the port in mail.port "
                                 "(see Settings in README.md).";
    const struct {
        std::optional<std::string> server;  // none: the built-in placeholder
        const char* to;
        std::string port;
        std::string report;
    } cases[] = {
        {std::nullopt, "results@site.example", port, nowhere("mail.server")},
        {"127.0.0.1", nullptr, port, nowhere("mail.to")},
        {std::nullopt, nullptr, port, nowhere("mail.server and mail.to")},
        {"", "results@site.example", port, nowhere("mail.server")},
        {"127.0.0.1", " ; ,", port, nowhere("mail.to")},
        // A port that is none is not quietly 25: nothing is tried.
        {"127.0.0.1", "results@site.example", "99999", badPort},
        {"127.0.0.1", "results@site.example", "abc", badPort},
        // The port belongs in mail.port; in mail.server it is not tried.
        {"127.0.0.1:" + port, "results@site.example", port, hostPort},
        {"localhost:" + port, "results@site.example", port, hostPort},
        {"[::1]:" + port, "results@site.example", port, hostPort},
    };
    for (const auto& c : cases) {
        Settings s;
        s.Set(Settings::kMailPort, c.port);
        if (c.server)
            s.Set(Settings::kMailServer, *c.server);
        if (c.to)
            s.Set(Settings::kMailTo, c.to);
        const Sent sent = Send(s);
        EXPECT_EQ(sent.attempts, 0) << c.report;
        EXPECT_EQ(sent.reports, std::vector<std::string>{c.report});
    }
    EXPECT_EQ(server.Read("log"), "");
}

}  // namespace
