#include "libcore/misc/curl_helpers.h"

#include "libcore/misc/helpers/string_conversions.h"
#include "libcore/misc/identity.h"
#include "libcore/network/curl_trace.h"
#include "libcore/network/http.h"
#include "libcore/network/timeouts.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace curl {

namespace {

// The resolver may be asked from two threads at once while the settings change the proxy.
std::mutex g_proxyMutex;
std::string g_proxy;

std::atomic<void (*)(std::size_t)> g_bodyChunkHook{nullptr};

struct EasyCleanup
{
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

EasyHandle makeHandle()
{
    EasyHandle handle(static_cast<CURL*>(core::network::curl_easy_init_http_only()));
    if (!handle)
        throw std::runtime_error("Did not initialize curl");
    // No request of the program may hang for ever.
    core::network::applyRequestTimeouts(handle.get());
    return handle;
}

// An answer body of at most `limit` bytes.
struct Body
{
    std::vector<char> bytes;
    std::size_t limit = kMaxBodyBytes;
    bool overLimit = false;
};

size_t collectBody(char* chunk, size_t size, size_t count, void* target)
{
    auto* body = static_cast<Body*>(target);
    if (!body)
        return 0; // aborts the transfer: there is nowhere to put the bytes
    size_t const bytes = size * count;
    try {
        if (auto const hook = g_bodyChunkHook.load())
            hook(bytes);
        if (bytes > body->limit - body->bytes.size()) {
            body->overLimit = true;
            return 0;
        }
        body->bytes.insert(body->bytes.end(), chunk, chunk + bytes);
    } catch (...) {
        // An exception must not unwind through libcurl's C code: a short count aborts the transfer instead, and
        // the caller gets the connection error.
        return 0;
    }
    return bytes;
}

bool nonEmpty(char const* text)
{
    return text && *text;
}

void receiveInto(CURL* handle, Body& body)
{
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &collectBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
    // An announced length above the limit ends the transfer before any of the body arrives.
    curl_easy_setopt(
        handle, CURLOPT_MAXFILESIZE_LARGE,
        static_cast<curl_off_t>(std::min<std::uint64_t>(body.limit, std::numeric_limits<curl_off_t>::max())));
}

constexpr int kCancelPollMs = 50;

bool stopWhenCancelled(void* context, std::int64_t, std::int64_t, std::int64_t, std::int64_t)
{
    return static_cast<std::atomic<bool> const*>(context)->load();
}

struct MultiCleanup
{
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// The easy transfer run through a multi handle of its own, so that the wait for bytes can be cut into short
// polls between which the flag is looked at: a server that accepts and never answers does not hold up the
// caller's cancellation for the stall limit.
std::vector<char> performCancellable(CURL* handle, Body& body, std::atomic<bool> const& cancelled)
{
    core::network::StallWatch const watch(handle, &stopWhenCancelled,
                                          const_cast<void*>(static_cast<void const*>(&cancelled)));
    std::unique_ptr<CURLM, MultiCleanup> multi(curl_multi_init());
    if (!multi)
        throw std::runtime_error("Did not initialize curl");
    if (curl_multi_add_handle(multi.get(), handle) != CURLM_OK)
        throw std::runtime_error("Did not initialize curl");
    CURLcode result = CURLE_OK;
    bool done = false;
    while (!done) {
        if (cancelled) {
            curl_multi_remove_handle(multi.get(), handle);
            throw std::runtime_error("Cancelled");
        }
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == handle) {
                result = message->data.result;
                done = true;
            }
        }
        if (!done && curl_multi_poll(multi.get(), nullptr, 0, kCancelPollMs, nullptr) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    curl_multi_remove_handle(multi.get(), handle);
    if (cancelled)
        throw std::runtime_error("Cancelled");
    if (body.overLimit || result == CURLE_FILESIZE_EXCEEDED)
        throw std::runtime_error(core::network::bodyLimitError(body.limit));
    if (result != CURLE_OK)
        throw std::runtime_error("Connection error");
    return std::move(body.bytes);
}

std::vector<char> perform(CURL* handle, Body& body)
{
    core::network::StallWatch const watch(handle);
    CURLcode const result = curl_easy_perform(handle);
    if (body.overLimit || result == CURLE_FILESIZE_EXCEEDED)
        throw std::runtime_error(core::network::bodyLimitError(body.limit));
    if (result != CURLE_OK)
        throw std::runtime_error("Connection error");
    return std::move(body.bytes);
}

} // namespace

int globalInit()
{
    return curl_global_init(CURL_GLOBAL_ALL);
}

void globalDeinit()
{
    curl_global_cleanup();
}

void setProxy(char const* host, char const* port, char const* user, char const* password)
{
    std::string text;
    if (nonEmpty(host) && nonEmpty(port)) {
        std::ostringstream stream;
        if (nonEmpty(user) && nonEmpty(password))
            stream << user << ":" << password << "@";
        stream << host << ":" << port;
        text = stream.str();
    }
    std::lock_guard<std::mutex> lock(g_proxyMutex);
    g_proxy = std::move(text);
}

std::string proxyText()
{
    std::lock_guard<std::mutex> lock(g_proxyMutex);
    return g_proxy;
}

std::vector<char> loadDataFromUrl(std::string const& url, std::size_t maxBodyBytes)
{
    EasyHandle handle = makeHandle();
    Body body;
    body.limit = maxBodyBytes;
    std::string const userAgent = core::misc::helpers::qtomb(core::misc::commonUserAgent());
    curl_easy_setopt(handle.get(), CURLOPT_URL, url.c_str());
    receiveInto(handle.get(), body);
    curl_easy_setopt(handle.get(), CURLOPT_USERAGENT, userAgent.c_str());
    // The trace goes to the standard error; the redacting variant keeps the proxy's credentials out of it.
    core::network::setRedactedVerboseTrace(handle.get());
    curl_easy_setopt(handle.get(), CURLOPT_FAILONERROR, 0L);
    curl_easy_setopt(handle.get(), CURLOPT_FOLLOWLOCATION, 1L);
    // A server must not send us round in circles; the handle keeps it from sending us on to file:// or other
    // schemes.
    curl_easy_setopt(handle.get(), CURLOPT_MAXREDIRS, 10L);

    std::string const proxy = proxyText();
    if (!proxy.empty())
        curl_easy_setopt(handle.get(), CURLOPT_PROXY, proxy.c_str());

    return perform(handle.get(), body);
}

std::vector<char> post(std::string const& url, std::string const& body, std::size_t maxBodyBytes)
{
    return post(url, body, nullptr, maxBodyBytes);
}

std::vector<char> post(std::string const& url, std::string const& body, std::atomic<bool> const* cancelled,
                       std::size_t maxBodyBytes)
{
    EasyHandle handle = makeHandle();
    Body answer;
    answer.limit = maxBodyBytes;
    std::string const userAgent = core::misc::helpers::qtomb(core::misc::commonUserAgent());
    curl_easy_setopt(handle.get(), CURLOPT_URL, url.c_str());
    // Sent as a zero-terminated text: a zero byte ends the body.
    curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(handle.get(), CURLOPT_HEADER, 0L);
    receiveInto(handle.get(), answer);
    curl_easy_setopt(handle.get(), CURLOPT_USERAGENT, userAgent.c_str());
    curl_easy_setopt(handle.get(), CURLOPT_FAILONERROR, 0L);
    curl_easy_setopt(handle.get(), CURLOPT_FOLLOWLOCATION, 0L);

    if (cancelled)
        return performCancellable(handle.get(), answer, *cancelled);
    return perform(handle.get(), answer);
}

std::string escape(std::string const& text)
{
    if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return {};
    EasyHandle handle(static_cast<CURL*>(core::network::curl_easy_init_http_only()));
    if (!handle)
        return {};
    char* encoded = curl_easy_escape(handle.get(), text.data(), static_cast<int>(text.size()));
    if (!encoded)
        return {};
    std::string result(encoded);
    curl_free(encoded);
    return result;
}

namespace test_seam {

void setBodyChunkHookForTesting(void (*hook)(std::size_t bytes))
{
    g_bodyChunkHook = hook;
}

} // namespace test_seam

} // namespace curl
