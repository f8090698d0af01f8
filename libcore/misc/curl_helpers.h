#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

// Blocking requests over libcurl's easy interface for the web-video resolver. Each call runs on the calling
// thread with a handle of its own; only the proxy text is shared, and it is guarded.
namespace curl {

// libcurl's process-wide set-up for all features; returns libcurl's result code (0 on success).
int globalInit();
void globalDeinit();

// Sets the proxy text used by loadDataFromUrl to "host:port", or "user:password@host:port" when a user and a
// password are both given. A null or empty host or port clears it. Any argument may be null.
void setProxy(char const* host, char const* port, char const* user, char const* password);
// The proxy text as it stands now; empty when there is none. For diagnostics and tests: it may hold a password.
std::string proxyText();

// The most answer bytes a request keeps unless told otherwise. The resolver's answers are JSON texts of a few
// hundred KiB at most; 16 MiB leaves ample room for them while bounding what a broken or hostile server can make
// the program hold.
constexpr std::size_t kMaxBodyBytes = std::size_t(16) << 20;

// Both requests take http and https addresses only, first and redirected alike: any other scheme (file:, ftp:)
// is the connection error. A stall of the request time-outs' stall limit is a connection error too. An answer
// body above `maxBodyBytes`, by its Content-Length or by the bytes received so far, ends the transfer at once
// with std::runtime_error "Answer body above the limit of <maxBodyBytes> bytes".
//
// GET of the address through the proxy text, if any, following up to 10 redirects. Returns the body whatever the
// HTTP status; throws std::runtime_error "Did not initialize curl" or "Connection error".
std::vector<char> loadDataFromUrl(std::string const& url, std::size_t maxBodyBytes = kMaxBodyBytes);
// POST of the body as a form (up to its first zero byte) to the address; redirects are not followed and no proxy
// text is applied. Returns the answer body whatever the HTTP status; throws as loadDataFromUrl does.
std::vector<char> post(std::string const& url, std::string const& body, std::size_t maxBodyBytes = kMaxBodyBytes);
// post that gives up once `cancelled` is set: the flag is looked at about every 50 ms, also while no byte moves,
// and a set flag ends the transfer with std::runtime_error "Cancelled". A null flag is never set.
std::vector<char> post(std::string const& url, std::string const& body, std::atomic<bool> const* cancelled,
                       std::size_t maxBodyBytes = kMaxBodyBytes);

// The text percent-encoded by libcurl; empty when libcurl cannot encode it.
std::string escape(std::string const& text);

namespace test_seam {

// Test seam: called on the requesting thread with the size of each body chunk loadDataFromUrl and post receive,
// before the chunk is kept. Whatever it throws ends that transfer as a connection error. Null, the default, for
// none.
void setBodyChunkHookForTesting(void (*hook)(std::size_t bytes));

} // namespace test_seam

} // namespace curl
