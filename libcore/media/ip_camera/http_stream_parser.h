#pragma once

#include <QMap>
#include <QString>

#include <cstddef>
#include <memory>
#include <string>

namespace core::media::ip_camera {

class Callback;

// Cuts the body of a multipart MJPEG response into JPEG pictures. A picture is every byte from the end of its part
// headers up to and including the first FF D9; only the part header "X-Timestamp" is read. Memory is bounded: a
// picture that never ends is dropped once more than kMaxPictureBytes are held, and bytes after a delimiter that
// never reach a blank line are cleared once more than kMaxJunkBytes pile up.
//
// Threads: used by one thread at a time (the stream's transfer thread); the callback is called from pushData.
class HttpStreamParser
{
public:
    static constexpr std::size_t kMaxPictureBytes = 16777216;
    static constexpr std::size_t kMaxJunkBytes = 524288;

    HttpStreamParser(std::string boundary, Callback* callback);
    ~HttpStreamParser();
    HttpStreamParser(HttpStreamParser const&) = delete;
    HttpStreamParser& operator=(HttpStreamParser const&) = delete;

    std::string boundary() const;
    // Appends the bytes and hands every picture they complete to the callback, in order, as a pointer into the
    // parser's buffer (valid during the call only).
    void pushData(char const* data, std::size_t size);
    // The bytes held, for the memory bound's tests.
    std::size_t bufferedBytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

using HttpHeaders = QMap<QString, QString>;

// Each line "key: value" (split at its last ':' or ',' followed by at least one character) as key → value, both
// trimmed; a later equal key replaces the earlier one.
HttpHeaders parseHttpHeaders(QString const& text);
// The value of the first key equal to name ignoring case; empty when none.
QString headerValue(QString const& name, HttpHeaders const& headers);
// That value as a base-10 unsigned number; 0 when empty or not a number.
unsigned long headerValueAsULong(QString const& name, HttpHeaders const& headers);

// The JPEG start-of-image (FF D8) and end-of-image (FF D9) markers.
std::string jpeg_start_marker();
std::string jpeg_finish_marker();

} // namespace core::media::ip_camera
