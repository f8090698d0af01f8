#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QString;

namespace core::network {

// Followed by a caller of the blocking helpers; true from isCanceled() stops the transfer.
class ICurlProgressCallback
{
public:
    virtual ~ICurlProgressCallback() = default;
    // Fractions done, 0 to 1; 0 while the corresponding total is unknown or zero.
    virtual void reportProgress(float download, float upload) = 0;
    virtual bool isCanceled() const = 0;
};

// libcurl's process-wide state: init() before the first transfer, deinit() after the last.
int init();
void deinit();

// A bare libcurl easy handle (CURL*) that speaks http and https only, for the first address as for any redirect,
// or null. Every handle of the program comes from here, so that no address reaches file:, ftp: and the like.
void* curl_easy_init_http_only();
// A handle of curl_easy_init_http_only() with the program's common options, or null. The caller adds the
// request's own options, performs the transfer and cleans the handle up. Its stall limit is libcurl's low-speed
// check (see applyRequestTimeouts); a caller that needs it kept to the second adds a StallWatch.
void* curl_easy_init_ex();
// The proxy those handles take from the current proxy settings (currentProxySettings()):
// "[user:password@]address:port", empty for none (no settings, the proxy is off, or on without an address).
std::string curlProxyText();

// The most body bytes a blocking helper keeps unless told otherwise. What they fetch (API answers, update
// descriptions, small images) is a few MiB at most; 64 MiB leaves room for any of it while bounding what a broken
// or hostile server can make the program hold.
constexpr std::size_t kMaxBodyBytes = std::size_t(64) << 20;

// The error text of a body above `maxBodyBytes`: "Answer body above the limit of <maxBodyBytes> bytes".
std::string bodyLimitError(std::size_t maxBodyBytes);

// GET of the address, http or https only; the body whatever the HTTP status. Throws std::runtime_error "Did not
// initialize curl", "Connection error", or bodyLimitError(maxBodyBytes) when the body (announced or received) is
// above the limit; the transfer then ends at once.
std::vector<char> loadDataFromUrl(QString const& url, std::size_t maxBodyBytes = kMaxBodyBytes);
// The address parsed tolerantly and written back fully percent-encoded.
std::string encodeURL(QString const& url);

namespace http {

// The answer of one blocking request.
class IResponse
{
public:
    virtual ~IResponse() = default;
    virtual bool isOk() const = 0; // status 200
    virtual std::string text() const = 0;
    virtual std::vector<char> data() const = 0; // a copy of body()
    // The body itself, without a copy; valid as long as the response.
    virtual std::vector<char> const& body() const = 0;
    virtual std::string headerText() const = 0;
    virtual std::vector<char> headerData() const = 0;
};

using Headers = std::map<std::string, std::string>;
using ResponsePtr = std::shared_ptr<IResponse>;

// None of these throws for a failed transfer: the status tells (-1 no handle, 0 no whole HTTP answer, which
// includes a transfer canceled or timed out half-way, and an address that is not http or https). At most 10 redirects
// are followed, to http and https only; the helpers that send a body send it again only within its origin (307, 308)
// and go on as a GET after 301, 302 and 303, so a body never reaches a server it was not meant for.
// An answer whose body (by its Content-Length or by the bytes received so far) is above `maxBodyBytes` ends the
// transfer at once: status 0, no body or header block, and bodyLimitError(maxBodyBytes) logged under "network".
// A transfer that stalls for the stall limit (see StallWatch) ends with status 0 too.
ResponsePtr get(std::string const& url, ICurlProgressCallback* progress, std::size_t maxBodyBytes = kMaxBodyBytes);
ResponsePtr get(std::string const& url, Headers const& headers, std::size_t maxBodyBytes = kMaxBodyBytes);
ResponsePtr post(std::string const& url, std::string const& body, std::size_t maxBodyBytes = kMaxBodyBytes);
ResponsePtr post(std::string const& url, std::string const& body, Headers const& headers,
                 ICurlProgressCallback* progress, std::size_t maxBodyBytes = kMaxBodyBytes);
ResponsePtr postForm(std::string const& url, Headers const& fields, Headers const& files, Headers const& headers,
                     ICurlProgressCallback* progress, std::size_t maxBodyBytes = kMaxBodyBytes);
ResponsePtr put(std::string const& url, std::vector<char> const& body, Headers const& headers,
                ICurlProgressCallback* progress, std::size_t maxBodyBytes = kMaxBodyBytes);

} // namespace http

} // namespace core::network
