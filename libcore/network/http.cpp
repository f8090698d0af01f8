#include "libcore/network/http.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/identity.h"
#include "libcore/network/curl_trace.h"
#include "libcore/network/timeouts.h"

#include <QString>
#include <QTextStream>
#include <QUrl>

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>

namespace core::network {

namespace {

// Where libcurl's chunks of a body or of a header block go: at most `limit` bytes of them.
struct Sink
{
    explicit Sink(std::size_t maxBytes, CURL* handle = nullptr) : limit(maxBytes), curl(handle) {}

    std::vector<char> bytes;
    std::size_t limit;
    // Set for a body: the handle its announced length is read from.
    CURL* curl;
    bool overLimit = false;
};

// One routine fills the body and the header block alike: libcurl hands over each chunk as it arrives.
size_t appendBytes(char* data, size_t size, size_t count, void* target)
{
    size_t const n = size * count;
    auto* sink = static_cast<Sink*>(target);
    try {
        if (n > sink->limit - sink->bytes.size()) {
            sink->overLimit = true;
            return 0;
        }
        if (sink->bytes.empty() && sink->curl) {
            // Room for the whole announced body at once, so that it is not copied as it grows. An announced
            // length above the limit never gets here (CURLOPT_MAXFILESIZE_LARGE refuses it).
            curl_off_t length = -1;
            if (curl_easy_getinfo(sink->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0 &&
                static_cast<std::uint64_t>(length) <= sink->limit)
                sink->bytes.reserve(static_cast<size_t>(length));
        }
        sink->bytes.insert(sink->bytes.end(), data, data + n);
    } catch (...) {
        // A short count makes libcurl end the transfer with a write error.
        return 0;
    }
    return n;
}

void limitBody(CURL* curl, Sink& body)
{
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &appendBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    // An announced length above the limit ends the transfer before any of the body arrives.
    curl_easy_setopt(
        curl, CURLOPT_MAXFILESIZE_LARGE,
        static_cast<curl_off_t>(std::min<std::uint64_t>(body.limit, std::numeric_limits<curl_off_t>::max())));
}

bool aboveLimit(CURLcode result, Sink const& sink)
{
    return sink.overLimit || result == CURLE_FILESIZE_EXCEEDED;
}

void logAboveLimit(std::size_t limit)
{
    P7::LogWrapper(P7::Error, vz::log::Channel::Network, __LINE__, __FILE__, __func__).textStream()
        << QString::fromStdString(bodyLimitError(limit));
}

} // namespace

std::string bodyLimitError(std::size_t maxBodyBytes)
{
    return "Answer body above the limit of " + std::to_string(maxBodyBytes) + " bytes";
}

std::string encodeURL(QString const& url)
{
    return QUrl(url, QUrl::TolerantMode).toEncoded(QUrl::FullyEncoded).toStdString();
}

std::vector<char> loadDataFromUrl(QString const& url, std::size_t maxBodyBytes)
{
    CURL* curl = static_cast<CURL*>(curl_easy_init_http_only());
    if (!curl)
        throw std::runtime_error("Did not initialize curl");
    OPENSSL_init_ssl(0, nullptr);

    Sink data(maxBodyBytes, curl);
    std::string const address = encodeURL(url);
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    limitBody(curl, data);
    setRedactedVerboseTrace(curl);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, misc::commonUserAgent().toUtf8().constData());
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 0L);
    applyRequestTimeouts(curl);
    StallWatch const watch(curl);

    CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (aboveLimit(result, data)) {
        logAboveLimit(maxBodyBytes);
        throw std::runtime_error(bodyLimitError(maxBodyBytes));
    }
    if (result != CURLE_OK) {
        // A stall is the time-out, whichever of libcurl's check and the watch saw it first.
        if (watch.stalled())
            result = CURLE_OPERATION_TIMEDOUT;
        P7::LogWrapper(P7::Error, vz::log::Channel::Network, __LINE__, __FILE__, __func__).textStream()
            << "Curl error: " << static_cast<int>(result);
        throw std::runtime_error("Connection error");
    }
    return std::move(data.bytes);
}

namespace http {

namespace {

class Response : public IResponse
{
public:
    Response(std::vector<char> header, std::vector<char> body, std::int64_t status)
        : m_header(std::move(header)), m_body(std::move(body)), m_status(status)
    {}

    bool isOk() const override { return m_status == 200; }
    std::string text() const override { return std::string(m_body.begin(), m_body.end()); }
    std::vector<char> data() const override { return m_body; }
    std::vector<char> const& body() const override { return m_body; }
    std::string headerText() const override { return std::string(m_header.begin(), m_header.end()); }
    std::vector<char> headerData() const override { return m_header; }

private:
    std::vector<char> m_header;
    std::vector<char> m_body;
    std::int64_t m_status;
};

float fraction(curl_off_t now, curl_off_t total)
{
    if (total <= 0)
        return 0.f;
    return std::min(1.f, static_cast<float>(now) / static_cast<float>(total));
}

// Chained into the stall watch; true stops the transfer.
bool reportProgress(void* callback, std::int64_t downloadTotal, std::int64_t downloaded, std::int64_t uploadTotal,
                    std::int64_t uploaded)
{
    auto* progress = static_cast<ICurlProgressCallback*>(callback);
    try {
        progress->reportProgress(fraction(downloaded, downloadTotal), fraction(uploaded, uploadTotal));
        return progress->isCanceled();
    } catch (...) {
        // The callback's fault cannot travel through libcurl; stopping is the safe reading of it.
        return true;
    }
}

struct Upload
{
    std::vector<char> const* bytes = nullptr;
    size_t offset = 0;
};

// Like every callback given to libcurl, the upload's never lets an exception into libcurl's C code.
size_t readUpload(char* buffer, size_t size, size_t count, void* source)
{
    try {
        auto* upload = static_cast<Upload*>(source);
        size_t const n = std::min(size * count, upload->bytes->size() - upload->offset);
        if (n > 0)
            std::memcpy(buffer, upload->bytes->data() + upload->offset, n);
        upload->offset += n;
        return n;
    } catch (...) {
        return CURL_READFUNC_ABORT;
    }
}

// libcurl rewinds the upload when it must send it again (a retried connection, an authentication round).
int seekUpload(void* source, curl_off_t offset, int origin)
{
    try {
        auto* upload = static_cast<Upload*>(source);
        if (origin != SEEK_SET || offset < 0 || static_cast<size_t>(offset) > upload->bytes->size())
            return CURL_SEEKFUNC_CANTSEEK;
        upload->offset = static_cast<size_t>(offset);
        return CURL_SEEKFUNC_OK;
    } catch (...) {
        return CURL_SEEKFUNC_FAIL;
    }
}

bool startsWithNoCase(std::string const& text, std::string const& prefix)
{
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

struct Origin
{
    std::string scheme;
    std::string host;
    std::string port;
    bool valid = false;
};

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

Origin originOf(std::string const& url)
{
    Origin origin;
    CURLU* parsed = curl_url();
    if (!parsed)
        return origin;
    // Without a scheme libcurl guesses one for the request, so the origin is guessed the same way.
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_GUESS_SCHEME) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        char* port = nullptr;
        if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
            origin.scheme = lowered(scheme);
            origin.host = lowered(host);
            origin.port = port;
            origin.valid = true;
        }
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(parsed);
    return origin;
}

bool sameOrigin(Origin const& a, Origin const& b)
{
    return a.valid && b.valid && a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

bool isRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One request: the handle from curl_easy_init_ex with the sinks, the header list and the form it owns.
class Transfer
{
public:
    Transfer(std::string const& url, std::size_t maxBodyBytes)
        : m_curl(static_cast<CURL*>(curl_easy_init_ex())), m_header(std::numeric_limits<std::size_t>::max()),
          m_body(maxBodyBytes, m_curl)
    {
        if (!m_curl)
            return;
        m_watch.emplace(m_curl);
        curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
        limitBody(m_curl, m_body);
        curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, &appendBytes);
        curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, &m_header);
        curl_easy_setopt(m_curl, CURLOPT_USERAGENT, misc::commonUserAgent().toUtf8().constData());
        curl_easy_setopt(m_curl, CURLOPT_FAILONERROR, 0L);
        m_url = url;
    }

    ~Transfer()
    {
        m_watch.reset();
        if (m_curl)
            curl_easy_cleanup(m_curl);
        curl_slist_free_all(m_headerList);
        curl_mime_free(m_form);
    }

    Transfer(Transfer const&) = delete;
    Transfer& operator=(Transfer const&) = delete;

    CURL* handle() const { return m_curl; }

    // Nothing could be sent.
    static ResponsePtr noHandle() { return std::make_shared<Response>(std::vector<char>(), std::vector<char>(), -1); }

    void setHeaderLines(std::vector<std::string> lines)
    {
        m_lines = std::move(lines);
        applyHeaderLines(false);
    }

    void setProgress(ICurlProgressCallback* progress)
    {
        if (progress)
            m_watch->setChained(&reportProgress, progress);
    }

    curl_mime* form()
    {
        if (!m_form)
            m_form = curl_mime_init(m_curl);
        return m_form;
    }

    // libcurl follows the redirects itself.
    ResponsePtr perform()
    {
        CURLcode const result = curl_easy_perform(m_curl);
        if (aboveLimit(result, m_body))
            return refuse();
        // Too many redirects still leaves the last answer, a whole one.
        return finish(result == CURLE_OK || result == CURLE_TOO_MANY_REDIRECTS ? responseCode() : 0);
    }

    // For the requests that carry a body: libcurl would send it wherever a 307 or 308 points, so the redirects
    // are followed here. 301, 302 and 303 go on as a GET without the body; 307 and 308 keep method and body
    // within the origin only, and one that leaves it is not followed: its answer is the result. `rewind` puts
    // the body back to its start before it is sent again.
    ResponsePtr performSendingBody(void (*rewind)(void*), void* rewindContext)
    {
        curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 0L);
        Origin origin = originOf(m_url);
        bool withBody = true;
        for (int redirects = 0;; ++redirects) {
            CURLcode const result = curl_easy_perform(m_curl);
            if (aboveLimit(result, m_body))
                return refuse();
            if (result != CURLE_OK)
                return finish(0);
            long const status = responseCode();
            char* location = nullptr;
            if (!isRedirect(status) || redirects == kMaxRedirects ||
                curl_easy_getinfo(m_curl, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location)
                return finish(status);
            std::string const next = location;
            Origin const nextOrigin = originOf(next);
            if (!nextOrigin.valid || (nextOrigin.scheme != "http" && nextOrigin.scheme != "https"))
                return finish(status);
            bool const keepsMethod = status == 307 || status == 308;
            if (keepsMethod && withBody && !sameOrigin(origin, nextOrigin))
                return finish(status);
            if (!keepsMethod && withBody) {
                curl_easy_setopt(m_curl, CURLOPT_HTTPGET, 1L);
                withBody = false;
            }
            if (!sameOrigin(origin, nextOrigin))
                applyHeaderLines(true);
            if (withBody && rewind)
                rewind(rewindContext);
            // Only the last answer's body is the result, as when libcurl follows; the header blocks all stay.
            m_body.bytes.clear();
            curl_easy_setopt(m_curl, CURLOPT_URL, next.c_str());
            m_url = next;
            origin = nextOrigin;
        }
    }

private:
    static constexpr int kMaxRedirects = 10;

    long responseCode() const
    {
        long status = 0;
        curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

    // The transfer is over: the bytes move into the answer.
    ResponsePtr finish(long status)
    {
        return std::make_shared<Response>(std::move(m_header.bytes), std::move(m_body.bytes), status);
    }

    // A body above the limit: none of the answer is kept.
    ResponsePtr refuse()
    {
        logAboveLimit(m_body.limit);
        m_header.bytes = std::vector<char>();
        m_body.bytes = std::vector<char>();
        return finish(0);
    }

    // Like libcurl on the redirects it follows itself, credentials the caller put into the header map stay with
    // the origin they were meant for.
    void applyHeaderLines(bool withoutCredentials)
    {
        curl_slist* list = nullptr;
        for (std::string const& line : m_lines) {
            if (withoutCredentials && (startsWithNoCase(line, "authorization:") || startsWithNoCase(line, "cookie:")))
                continue;
            curl_slist* longer = curl_slist_append(list, line.c_str());
            if (!longer) {
                curl_slist_free_all(list);
                throw std::bad_alloc();
            }
            list = longer;
        }
        curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, list);
        curl_slist_free_all(m_headerList);
        m_headerList = list;
    }

    CURL* m_curl = nullptr;
    curl_slist* m_headerList = nullptr;
    curl_mime* m_form = nullptr;
    std::string m_url;
    std::vector<std::string> m_lines;
    // Not limited here: libcurl refuses an answer's header block above 300 KiB, and at most 11 answers come.
    Sink m_header;
    Sink m_body;
    std::optional<StallWatch> m_watch;
};

std::vector<std::string> headerLines(Headers const& headers, bool sendsBody)
{
    std::vector<std::string> lines;
    // Without it libcurl asks the server for a 100-continue answer before a larger body and waits for it.
    if (sendsBody)
        lines.emplace_back("Expect:");
    for (auto const& [key, value] : headers)
        lines.push_back(key + ": " + value);
    return lines;
}

void rewindUpload(void* upload)
{
    static_cast<Upload*>(upload)->offset = 0;
}

} // namespace

ResponsePtr get(std::string const& url, ICurlProgressCallback* progress, std::size_t maxBodyBytes)
{
    Transfer transfer(url, maxBodyBytes);
    if (!transfer.handle())
        return Transfer::noHandle();
    curl_easy_setopt(transfer.handle(), CURLOPT_FOLLOWLOCATION, 1L);
    transfer.setProgress(progress);
    return transfer.perform();
}

ResponsePtr get(std::string const& url, Headers const& headers, std::size_t maxBodyBytes)
{
    Transfer transfer(url, maxBodyBytes);
    if (!transfer.handle())
        return Transfer::noHandle();
    transfer.setHeaderLines(headerLines(headers, false));
    return transfer.perform();
}

ResponsePtr post(std::string const& url, std::string const& body, std::size_t maxBodyBytes)
{
    Transfer transfer(url, maxBodyBytes);
    if (!transfer.handle())
        return Transfer::noHandle();
    // Sent as text: it ends at its first zero byte, with libcurl's content type for posted fields.
    curl_easy_setopt(transfer.handle(), CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(transfer.handle(), CURLOPT_HEADER, 0L);
    return transfer.performSendingBody(nullptr, nullptr);
}

ResponsePtr post(std::string const& url, std::string const& body, Headers const& headers,
                 ICurlProgressCallback* progress, std::size_t maxBodyBytes)
{
    Transfer transfer(url, maxBodyBytes);
    if (!transfer.handle())
        return Transfer::noHandle();
    std::vector<std::string> lines = headerLines(headers, true);
    if (body.empty()) {
        // A POST with nothing in it: no length and no type announced.
        lines.emplace_back("Content-Length:");
        lines.emplace_back("Content-Type:");
        curl_easy_setopt(transfer.handle(), CURLOPT_POSTFIELDSIZE, 0L);
        curl_easy_setopt(transfer.handle(), CURLOPT_POSTFIELDS, "");
    } else {
        curl_easy_setopt(transfer.handle(), CURLOPT_POSTFIELDS, body.c_str());
    }
    curl_easy_setopt(transfer.handle(), CURLOPT_HEADER, 0L);
    transfer.setHeaderLines(std::move(lines));
    transfer.setProgress(progress);
    return transfer.performSendingBody(nullptr, nullptr);
}

ResponsePtr postForm(std::string const& url, Headers const& fields, Headers const& files, Headers const& headers,
                     ICurlProgressCallback* progress, std::size_t maxBodyBytes)
{
    Transfer transfer(url, maxBodyBytes);
    if (!transfer.handle())
        return Transfer::noHandle();
    curl_mime* form = transfer.form();
    if (!form)
        return Transfer::noHandle();
    for (auto const& [name, value] : fields) {
        curl_mimepart* part = curl_mime_addpart(form);
        curl_mime_name(part, name.c_str());
        curl_mime_data(part, value.data(), value.size());
    }
    for (auto const& [name, path] : files) {
        curl_mimepart* part = curl_mime_addpart(form);
        curl_mime_name(part, name.c_str());
        curl_mime_filedata(part, path.c_str());
    }
    curl_easy_setopt(transfer.handle(), CURLOPT_MIMEPOST, form);
    transfer.setHeaderLines(headerLines(headers, true));
    transfer.setProgress(progress);
    return transfer.performSendingBody(nullptr, nullptr);
}

ResponsePtr put(std::string const& url, std::vector<char> const& body, Headers const& headers,
                ICurlProgressCallback* progress, std::size_t maxBodyBytes)
{
    Transfer transfer(url, maxBodyBytes);
    if (!transfer.handle())
        return Transfer::noHandle();
    Upload upload{&body, 0};
    curl_easy_setopt(transfer.handle(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(transfer.handle(), CURLOPT_READFUNCTION, &readUpload);
    curl_easy_setopt(transfer.handle(), CURLOPT_READDATA, &upload);
    curl_easy_setopt(transfer.handle(), CURLOPT_SEEKFUNCTION, &seekUpload);
    curl_easy_setopt(transfer.handle(), CURLOPT_SEEKDATA, &upload);
    curl_easy_setopt(transfer.handle(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(body.size()));
    transfer.setHeaderLines(headerLines(headers, true));
    transfer.setProgress(progress);
    return transfer.performSendingBody(&rewindUpload, &upload);
}

} // namespace http

} // namespace core::network
