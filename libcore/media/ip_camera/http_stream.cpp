#include "libcore/media/ip_camera/http_stream.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/ip_camera/http_stream_parser.h"
#include "libcore/network/http.h"

#include <QString>
#include <QTextStream>
#include <QUrl>
#include <mutex>

#include <curl/curl.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <thread>

namespace core::media::ip_camera {

namespace {
constexpr vz::log::Channel kModule = vz::log::Channel::IpCamera;
} // namespace

struct HttpStream::Impl
{
    std::thread thread;
    mutable std::mutex mutex;
    std::string url;
    Callback* callback = nullptr;
    std::string login;
    std::string password;
    bool firstData = false;
    Error error = Error::Unknown; // guarded by mutex
    std::atomic<bool> stop{false};
    std::unique_ptr<HttpStreamParser> parser;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // Made before the thread starts and cleaned up after it ends, so the owner can wake it at any time.
    CURLM* multi = nullptr;
    // The status of the response whose headers and body are arriving; only a 200 body is data.
    long responseStatus = 0;
    // The transfer was ended by a callback for a reason of our own (no boundary), already reported.
    bool gaveUp = false;

    void run();
    // One transfer; its libcurl result, or CURLE_ABORTED_BY_CALLBACK when stopped.
    CURLcode perform(CURL* curl);
    // Waits up to the time, returning early when stopped.
    void pause(std::chrono::milliseconds time);
    void onFailed(long code);
    std::size_t onHeaderReceived(char const* line, std::size_t n);
    std::size_t onDataReceived(char const* data, std::size_t n);

    static int progressChanged(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<Impl*>(self)->stop.load() ? 1 : 0;
    }
    static std::size_t dataReceived(char* data, std::size_t size, std::size_t count, void* self)
    {
        return static_cast<Impl*>(self)->onDataReceived(data, size * count);
    }
    static std::size_t headerReceived(char* line, std::size_t size, std::size_t count, void* self)
    {
        return static_cast<Impl*>(self)->onHeaderReceived(line, size * count);
    }
};

HttpStream::HttpStream(std::string const& url, Callback* callback, std::string const& login,
                       std::string const& password)
    : d(std::make_unique<Impl>())
{
    d->url = url;
    d->callback = callback;
    if (!login.empty() && !password.empty()) {
        d->login = login;
        d->password = password;
    }
    d->multi = curl_multi_init();
    VZ_LOG(P7::Info, kModule) << "Opening: " << QString::fromStdString(maskedUrlForLog(url));
    d->thread = std::thread([impl = d.get()] { impl->run(); });
}

HttpStream::~HttpStream()
{
    d->stop = true;
    if (d->multi)
        curl_multi_wakeup(d->multi);
    if (d->thread.joinable())
        d->thread.join();
    if (d->multi)
        curl_multi_cleanup(d->multi);
}

StreamType HttpStream::type() const
{
    return StreamType::Http;
}

std::string HttpStream::url() const
{
    return d->url;
}

Error HttpStream::error() const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->error;
}

void HttpStream::Impl::run()
{
    CURL* const curl = multi ? static_cast<CURL*>(network::curl_easy_init_ex()) : nullptr;
    if (!curl) {
        VZ_LOG(P7::Error, kModule) << "Error string: no transfer handle";
        onFailed(0);
        parser.reset();
        return;
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 0L);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Impl::progressChanged);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Impl::dataReceived);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Impl::headerReceived);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST));
    errorBuffer[0] = '\0';
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    if (!login.empty() && !password.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, login.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    }

    // None before the first transfer: the time since the clock's earliest point would overflow.
    std::optional<std::chrono::steady_clock::time_point> lastStart;
    while (!stop) {
        // A camera that answers 200 and closes at once would otherwise be asked again in a tight loop.
        if (lastStart) {
            auto const sinceLast = std::chrono::steady_clock::now() - *lastStart;
            if (sinceLast < kMinTransferInterval) {
                pause(std::chrono::duration_cast<std::chrono::milliseconds>(kMinTransferInterval - sinceLast));
                if (stop)
                    break;
            }
        }
        lastStart = std::chrono::steady_clock::now();
        responseStatus = 0;
        errorBuffer[0] = '\0';
        CURLcode const result = perform(curl);
        if (result == CURLE_ABORTED_BY_CALLBACK || stop) {
            VZ_LOG(P7::Info, kModule) << "Curl: aborted by callback";
            break;
        }
        if (gaveUp)
            break;
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        if (code == 200)
            continue;
        VZ_LOG(P7::Error, kModule) << "Error string: " << curl_easy_strerror(result);
        onFailed(code);
        break;
    }
    curl_easy_cleanup(curl);
    parser.reset();
}

CURLcode HttpStream::Impl::perform(CURL* curl)
{
    if (curl_multi_add_handle(multi, curl) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    bool done = false;
    while (!done) {
        if (stop) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* const message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == curl) {
                result = message->data.result;
                done = true;
            }
        }
        if (done || running == 0) {
            done = true;
            break;
        }
        // Woken at once by the owner's curl_multi_wakeup.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    curl_multi_remove_handle(multi, curl);
    return result;
}

void HttpStream::Impl::pause(std::chrono::milliseconds time)
{
    auto const end = std::chrono::steady_clock::now() + time;
    while (!stop) {
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(left.count()), nullptr);
    }
}

void HttpStream::Impl::onFailed(long code)
{
    VZ_LOG(P7::Error, kModule) << "Error code: " << code;
    if (errorBuffer[0] != '\0')
        VZ_LOG(P7::Error, kModule) << QString::fromLocal8Bit(errorBuffer);
    Error const value = code == 401 ? Error::Unauthorized : Error::InvalidUrl;
    {
        std::unique_lock<std::mutex> lock(mutex);
        error = value;
    }
    if (callback)
        callback->failed(value);
}

std::size_t HttpStream::Impl::onHeaderReceived(char const* line, std::size_t n)
{
    QString const text = QString::fromLatin1(line, static_cast<int>(n));
    if (text.startsWith(QLatin1String("HTTP/"))) {
        // A status line begins every response, also the 401 before a digest answer and each redirect.
        QStringList const words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        responseStatus = words.size() > 1 ? words.at(1).toLong() : 0;
    }
    if (parser)
        return n; // later responses keep the first boundary
    int const p = text.indexOf(QLatin1String("boundary="));
    if (p > 0) {
        int const start = p + 9;
        int const end = text.indexOf(QLatin1String("\r\n"), start);
        if (start < end) {
            QString boundary = text.mid(start, end - start);
            boundary.remove(QLatin1Char('"'));
            if (!boundary.isEmpty()) {
                VZ_LOG(P7::Info, kModule) << "Headers: " << text.trimmed();
                VZ_LOG(P7::Info, kModule) << "Boundary: " << boundary;
                parser = std::make_unique<HttpStreamParser>(boundary.toStdString(), callback);
                return n;
            }
        }
    }
    VZ_LOG(P7::Info, kModule) << "Headers: " << text.trimmed();
    if (text == QLatin1String("\r\n") && responseStatus == 200) {
        // The end of a good response's headers, and still no boundary: its body could never give a picture.
        VZ_LOG(P7::Error, kModule) << "Error string: the response names no multipart boundary";
        onFailed(0);
        gaveUp = true;
        return 0;
    }
    return n;
}

std::size_t HttpStream::Impl::onDataReceived(char const* data, std::size_t n)
{
    // The body of a refusal (401, 404, a redirect) is no picture data.
    if (responseStatus != 200)
        return n;
    if (!firstData) {
        firstData = true;
        if (callback)
            callback->initialized(Codec::JPEG, Codec::Unknown);
    }
    if (parser)
        parser->pushData(data, n);
    return n;
}

std::string maskedUrlForLog(std::string const& url)
{
    QUrl parsed(QString::fromStdString(url));
    if (!parsed.isValid() || (parsed.userInfo().isEmpty()))
        return url;
    parsed.setUserInfo(QStringLiteral("***"));
    return parsed.toString().toStdString();
}

} // namespace core::media::ip_camera
