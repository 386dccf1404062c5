#include "mail/SMTP.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace {

CURL* Curl(void* p)
{
    return static_cast<CURL*>(p);
}
CURLU* Url(void* p)
{
    return static_cast<CURLU*>(p);
}
CURLM* Multi(void* p)
{
    return static_cast<CURLM*>(p);
}

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::string LocalHostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "localhost";
    return name;
}

std::string RfcDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const long offset = tm.tm_gmtoff / 60;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[tm.tm_wday],
                  tm.tm_mday, months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                  tm.tm_sec, offset < 0 ? '-' : '+', std::labs(offset) / 60,
                  std::labs(offset) % 60);
    return buf;
}

// The upload source of one message.
struct Upload {
    std::string_view text;
    size_t sent = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* userdata)
{
    auto* up = static_cast<Upload*>(userdata);
    const size_t n = std::min(size * count, up->text.size() - up->sent);
    std::memcpy(buffer, up->text.data() + up->sent, n);
    up->sent += n;
    return n;
}

}  // namespace

struct CSMTPConnection::Hooks {
    // The connection's sockets are opened and closed here, so that Disconnect
    // and a QUIT of libcurl's own can shut them while libcurl still holds them.
    static curl_socket_t Open(void* self, curlsocktype, curl_sockaddr* address)
    {
        const int fd =
            ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (fd < 0)
            return CURL_SOCKET_BAD;
        static_cast<CSMTPConnection*>(self)->m_sockets.push_back(fd);
        return fd;
    }

    static int Close(void* self, curl_socket_t fd)
    {
        std::vector<int>& open = static_cast<CSMTPConnection*>(self)->m_sockets;
        open.erase(std::remove(open.begin(), open.end(), fd), open.end());
        return ::close(fd);
    }

    static int Debug(CURL*, curl_infotype type, char* data, size_t size, void* self)
    {
        auto* c = static_cast<CSMTPConnection*>(self);
        if (type == CURLINFO_HEADER_IN) {  // SMTP replies arrive as header data
            c->m_log.Add(data, size);
        } else if (type == CURLINFO_HEADER_OUT && size >= 4 && std::memcmp(data, "QUIT", 4) == 0) {
            // Only the command's name is looked at; it has gone out.
            c->m_log.quitting = true;
            // libcurl sends QUIT itself when it closes a connection after a
            // failure, and then waits for the reply as long as for any other
            // (30 s), past the deadline and Cancel: the connection is dropped
            // instead. Quit's own QUIT waits within its limits.
            if (c->m_bOwnQuit)
                c->m_bOwnQuit = false;
            else
                c->DropConnection();
        }
        return 0;
    }
};

int CSMTPMessage::AddMultipleRecipients(std::string_view list)
{
    int added = 0;
    while (true) {
        const size_t cut = list.find_first_of(",;");
        const std::string_view one = Trim(list.substr(0, cut));
        if (!one.empty()) {
            m_To.emplace_back(one);
            ++added;
        }
        if (cut == std::string_view::npos)
            break;
        list.remove_prefix(cut + 1);
    }
    return added;
}

bool CSMTPMessage::IsUsableAddress(std::string_view address)
{
    if (address.empty())
        return false;
    for (unsigned char c : address)
        if (c < 0x21 || c == 0x7F || c == '<' || c == '>')
            return false;
    return true;
}

std::string CSMTPMessage::ToCrlf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string CSMTPMessage::QuotedPrintable(std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    size_t column = 0;
    const auto put = [&](std::string_view piece) {
        // A soft line break keeps every line within 76 characters.
        if (column + piece.size() > 75) {
            out += "=\r\n";
            column = 0;
        }
        out += piece;
        column += piece.size();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\r\n";
            column = 0;
            ++i;
            continue;
        }
        const bool lineEnd = i + 1 == text.size() || text[i + 1] == '\r';
        // Spaces and tabs at a line's end are encoded, since transport may drop them.
        const bool plain =
            (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEnd);
        if (plain) {
            const char ch = static_cast<char>(c);
            put(std::string_view(&ch, 1));
        } else {
            const char enc[3] = {'=', hex[c >> 4], hex[c & 15]};
            put(std::string_view(enc, 3));
        }
    }
    return out;
}

std::string CSMTPMessage::GetMessageText(const std::string& date) const
{
    std::string h;
    const auto header = [&](std::string_view name, std::string_view value) {
        h.append(name).append(": ").append(value).append("\r\n");
    };
    header("Date", date.empty() ? RfcDate() : date);
    header("From", m_From);
    std::string to;
    for (const std::string& a : m_To)
        to += (to.empty() ? "" : ", ") + a;
    header("To", to);
    header("Subject", m_sSubject);
    for (const std::string& line : m_CustomHeaders)
        h.append(line).append("\r\n");
    const std::string body = QuotedPrintable(ToCrlf(m_sBody));
    const std::string partHeaders = "Content-Type: text/plain; charset=\"" + m_sCharset +
                                    "\"\r\nContent-Transfer-Encoding: quoted-printable\r\n";
    if (!m_bMime)
        return h + "MIME-Version: 1.0\r\n" + partHeaders + "\r\n" + body + "\r\n";
    // Quoted-printable text never holds "=_", so the boundary cannot occur in it.
    const std::string boundary = "=_Korvane_Part_0";
    header("MIME-Version", "1.0");
    header("Content-Type", "multipart/mixed; boundary=\"" + boundary + "\"");
    return h + "\r\nThis is a multi-part message in MIME format.\r\n\r\n--" + boundary + "\r\n" +
           partHeaders + "\r\n" + body + "\r\n--" + boundary + "--\r\n";
}

void CSMTPConnection::ResponseLog::Add(const char* data, size_t size)
{
    if (quitting)
        return;
    pending.append(data, size);
    size_t eol;
    while ((eol = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, eol);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            last = std::move(line);
        pending.erase(0, eol + 1);
    }
}

void SendCancel::Cancel()
{
    std::lock_guard lock(m_mutex);
    m_bCancelled = true;
    if (m_multi)
        curl_multi_wakeup(Multi(m_multi));
    m_wake.notify_all();
}

bool SendCancel::IsCancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_bCancelled;
}

bool SendCancel::Pause(std::chrono::milliseconds pause)
{
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_for(lock, pause, [this] { return m_bCancelled; });
}

void SendCancel::Watch(void* multi)
{
    // Under the lock, so that Cancel never wakes a transfer that has ended.
    std::lock_guard lock(m_mutex);
    m_multi = multi;
}

CSMTPConnection::CSMTPConnection()
{
    GlobalInit();
}

CSMTPConnection::~CSMTPConnection()
{
    Disconnect();
}

bool CSMTPConnection::Connect(const std::string& host, int port, LoginMethod method,
                              const std::string& user, const std::string& password)
{
    Disconnect();
    m_log = {};
    m_failure = Failure::None;
    CURLU* url = curl_url();
    CURL* curl = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (!url || !curl || !multi) {
        curl_url_cleanup(url);
        curl_easy_cleanup(curl);
        curl_multi_cleanup(multi);
        m_log.last = "out of memory";
        m_failure = Failure::Connection;
        return false;
    }
    m_curl = curl;
    m_multi = multi;
    m_url = url;
    // The URL is put together from its parts, so that nothing in the host
    // name can turn into a user name, a port or another scheme. Its path is
    // the name that EHLO gives. An IPv6 address goes into the URL in
    // brackets, whether given with them or bare ("::1").
    const std::string portText = std::to_string(port);
    const bool bareIpv6 = host.find(':') != std::string::npos && host.front() != '[';
    const std::string urlHost = bareIpv6 ? "[" + host + "]" : host;
    if (curl_url_set(url, CURLUPART_SCHEME, "smtp", 0) != CURLUE_OK ||
        curl_url_set(url, CURLUPART_HOST, urlHost.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url, CURLUPART_PORT, portText.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url, CURLUPART_PATH, ("/" + LocalHostName()).c_str(), CURLU_URLENCODE) !=
            CURLUE_OK) {
        Disconnect();
        m_log.last = "invalid server name";
        m_failure = Failure::UnknownHost;
        return false;
    }
    curl_easy_setopt(curl, CURLOPT_CURLU, url);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (!m_sCaFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_sCaFile.c_str());
    const bool login = method == AUTH_LOGIN && !user.empty();
    // STARTTLS when offered; when a password is to be sent, or when told so,
    // only over TLS.
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     login || m_bRequireTls ? static_cast<long>(CURLUSESSL_ALL)
                                            : static_cast<long>(CURLUSESSL_TRY));
    if (login) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
        curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, Hooks::Open);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, Hooks::Close);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, this);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, Hooks::Debug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    // Greeting, EHLO, STARTTLS and login, then a NOOP and no transfer; the
    // connection stays open for SendMessage.
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "NOOP");
    if (!Perform()) {
        const std::string why = m_log.last;
        Disconnect();
        m_log.last = why;
        return false;
    }
    return true;
}

int CSMTPConnection::RunTransfer()
{
    // The multi interface rather than curl_easy_perform, so that Cancel can
    // wake the wait for the server at once.
    CURL* curl = Curl(m_curl);
    CURLM* multi = Multi(m_multi);
    if (curl_multi_add_handle(multi, curl) != CURLM_OK)
        return CURLE_OUT_OF_MEMORY;
    if (m_pCancel)
        m_pCancel->Watch(multi);
    CURLcode rc = CURLE_OK;
    bool cancelled = false;
    while (true) {
        if (m_pCancel && m_pCancel->IsCancelled()) {
            cancelled = true;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            rc = CURLE_OUT_OF_MEMORY;
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left))
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == curl)
                    rc = msg->data.result;
            break;
        }
        // libcurl's own timeouts end the wait; the second is only a ceiling.
        if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
            rc = CURLE_OUT_OF_MEMORY;
            break;
        }
    }
    if (m_pCancel)
        m_pCancel->Watch(nullptr);
    // Taking an unfinished transfer away closes its connection without
    // another word to the server, so a message cut off stays incomplete.
    curl_multi_remove_handle(multi, curl);
    m_bLive = !cancelled && rc == CURLE_OK;
    return cancelled ? CURLE_ABORTED_BY_CALLBACK : rc;
}

bool CSMTPConnection::Perform()
{
    using namespace std::chrono;
    CURL* curl = Curl(m_curl);
    m_log.quitting = false;
    m_failure = Failure::None;
    // Every limit is cut to what is left before the deadline.
    milliseconds left = milliseconds::max();
    if (m_deadline != steady_clock::time_point::max()) {
        left = duration_cast<milliseconds>(m_deadline - steady_clock::now());
        if (left <= milliseconds(0)) {
            m_log.last = "The time for sending ran out.";
            m_failure = Failure::TimedOut;
            return false;
        }
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::min(m_connectTimeout, left).count()));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     static_cast<long>((std::min(m_responseTimeout, left).count() + 999) / 1000));

    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    const auto rc = static_cast<CURLcode>(RunTransfer());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (rc == CURLE_OK)
        return true;

    switch (rc) {
    case CURLE_ABORTED_BY_CALLBACK:
        m_failure = Failure::Cancelled;
        m_log.last = "cancelled";
        return false;
    case CURLE_OPERATION_TIMEDOUT: m_failure = Failure::TimedOut; break;
    case CURLE_COULDNT_RESOLVE_HOST: m_failure = Failure::UnknownHost; break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR: m_failure = Failure::UntrustedCertificate; break;
    case CURLE_USE_SSL_FAILED: m_failure = Failure::NoEncryption; break;
    case CURLE_LOGIN_DENIED: m_failure = Failure::LoginRefused; break;
    default: m_failure = Failure::Connection; break;
    }
    // The server's reply explains the failure only when it refused
    // something (4xx, 5xx); after a positive one, such as "354" to DATA, the
    // connection failed on its own, and libcurl says how.
    const bool refusal = !m_log.last.empty() && (m_log.last[0] == '4' || m_log.last[0] == '5');
    if (!refusal || m_failure == Failure::TimedOut || m_failure == Failure::NoEncryption ||
        m_failure == Failure::UntrustedCertificate)
        m_log.last = error[0] ? error : curl_easy_strerror(rc);
    return false;
}

void CSMTPConnection::DropConnection()
{
    for (const int fd : m_sockets)
        ::shutdown(fd, SHUT_RDWR);
}

void CSMTPConnection::Quit()
{
    using namespace std::chrono;
    if (!m_bLive || m_sockets.empty() || (m_pCancel && m_pCancel->IsCancelled()))
        return;
    milliseconds limit = kQuitTimeout;
    if (m_deadline != steady_clock::time_point::max())
        limit = std::min(limit, duration_cast<milliseconds>(m_deadline - steady_clock::now()));
    if (limit <= milliseconds(0))
        return;
    CURL* curl = Curl(m_curl);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "QUIT");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limit.count()));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     static_cast<long>((limit.count() + 999) / 1000));
    m_bOwnQuit = true;
    RunTransfer();  // the reply changes nothing: the message is in or not
    m_bOwnQuit = false;
}

void CSMTPConnection::Disconnect()
{
    // The connection lives in the multi handle's cache, where cleaning it up
    // would send QUIT and wait for the reply outside every limit: QUIT goes
    // first as an exchange of its own, and then the connection is shut, so
    // that libcurl's own QUIT finds nothing to say it on.
    if (m_multi) {
        Quit();
        DropConnection();
        curl_multi_cleanup(Multi(m_multi));
    }
    if (m_curl)
        curl_easy_cleanup(Curl(m_curl));
    if (m_url)
        curl_url_cleanup(Url(m_url));
    m_multi = nullptr;
    m_curl = nullptr;
    m_url = nullptr;
    m_bLive = false;
}

bool CSMTPConnection::SendMessage(const CSMTPMessage& message)
{
    m_failure = Failure::Connection;
    if (!m_curl) {
        m_log.last = "not connected";
        return false;
    }
    if (!CSMTPMessage::IsUsableAddress(message.m_From)) {
        m_log.last = "invalid sender address";
        return false;
    }
    if (message.m_To.empty()) {
        m_log.last = "no recipient";
        return false;
    }
    curl_slist* rcpt = nullptr;
    for (const std::string& to : message.m_To) {
        if (!CSMTPMessage::IsUsableAddress(to)) {
            curl_slist_free_all(rcpt);
            m_log.last = "invalid recipient address";
            return false;
        }
        rcpt = curl_slist_append(rcpt, ("<" + to + ">").c_str());
    }
    const std::string text = message.GetMessageText();
    Upload upload{text};
    CURL* curl = Curl(m_curl);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, ("<" + message.m_From + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(text.size()));
    const bool ok = Perform();
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(curl, CURLOPT_READDATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_slist_free_all(rcpt);
    return ok;
}
