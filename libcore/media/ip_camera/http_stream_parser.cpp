/*
 * Runs a two-state loop over one buffer: pushData appends bytes, and process alternates between
 * finding a delimiter with its part headers and finding the end of a picture. Each state removes
 * what it has consumed from the front, so a picture starts at index 0. When the bytes run out,
 * process returns, and the state kept in Impl lets the next pushData carry on in the middle of a
 * header or a picture. The header helpers work on plain text and use nothing held by the parser.
 */
#include "libcore/media/ip_camera/http_stream_parser.h"

#include "libcore/media/ip_camera/stream.h"

#include <QByteArray>
#include <QRegularExpression>

#include <algorithm>
#include <cstdint>

namespace core::media::ip_camera {

struct HttpStreamParser::Impl
{
    std::string boundary;
    Callback* callback = nullptr;
    QByteArray buffer;
    // True while the buffer starts with picture bytes; false while a delimiter and the blank line
    // after its headers are still to be found.
    bool inPicture = false;
    std::uint32_t timestamp = 0;
    // The delimiter searched for: the boundary and its line end.
    QByteArray delimiter;
    // How far the buffer has been searched for the end marker without finding it, so that a large picture arriving
    // in small reads is not searched from its start again on every read.
    int scannedForEnd = 0;

    void process();
};

HttpStreamParser::HttpStreamParser(std::string boundary, Callback* callback) : d(std::make_unique<Impl>())
{
    d->boundary = std::move(boundary);
    d->callback = callback;
    // With the line end included, a closing boundary such as "--b--" does not match the delimiter
    // "--b\r\n".
    d->delimiter = QByteArray::fromStdString(d->boundary) + "\r\n";
}

HttpStreamParser::~HttpStreamParser() = default;

std::string HttpStreamParser::boundary() const
{
    return d->boundary;
}

std::size_t HttpStreamParser::bufferedBytes() const
{
    return static_cast<std::size_t>(d->buffer.size());
}

void HttpStreamParser::pushData(char const* data, std::size_t size)
{
    if (!data || size == 0)
        return;
    d->buffer.append(data, static_cast<int>(size));
    d->process();
}

void HttpStreamParser::Impl::process()
{
    static QByteArray const endMarker("\xFF\xD9", 2);
    static QByteArray const blankLine("\r\n\r\n");
    for (;;) {
        if (inPicture) {
            // The marker may straddle the last searched byte and the new data.
            int const from = std::max(0, scannedForEnd - 1);
            // If a read ends in FF at index 999, scannedForEnd is 1000; the next search starts at
            // 999 and finds the marker once D9 arrives.
            int const i = buffer.indexOf(endMarker, from);
            if (i < 0) {
                if (static_cast<std::size_t>(buffer.size()) > kMaxPictureBytes) {
                    inPicture = false;
                    buffer.clear();
                    scannedForEnd = 0;
                } else {
                    scannedForEnd = buffer.size();
                }
                return;
            }
            if (callback)
                callback->frameReceived(Codec::JPEG, reinterpret_cast<unsigned char const*>(buffer.constData()),
                                        static_cast<std::uint32_t>(i + 2), timestamp);
            // Only after the callback has returned, because the pointer it was given points into
            // this buffer.
            buffer.remove(0, i + 2);
            inPicture = false;
            timestamp = 0;
            scannedForEnd = 0;
            continue;
        }

        int const w0 = buffer.indexOf(delimiter);
        if (w0 < 0) {
            // Keep the tail a delimiter split across two reads may begin in.
            int const keep = delimiter.size();
            if (buffer.size() > keep)
                buffer.remove(0, buffer.size() - keep);
            return;
        }
        int r = w0 + delimiter.size();
        int t = buffer.indexOf(blankLine);
        if (t < r) {
            // The blank line found (if any) lies before the delimiter: drop what precedes the delimiter.
            buffer.remove(0, w0);
            // The delimiter now starts at index 0, so r is its length: with w0 = 10 and a 5-byte
            // delimiter, r goes from 15 to 5.
            r -= w0;
            t = buffer.indexOf(blankLine);
            if (t < 0) {
                if (static_cast<std::size_t>(buffer.size()) > kMaxJunkBytes)
                    buffer.clear();
                return;
            }
        }
        // A part without headers has its blank line overlapping the delimiter's line end: for
        // "--b\r\n\r\n", r is 5 and t is 3, so the headers are empty and the timestamp becomes 0.
        QString const headers = t > r ? QString::fromLatin1(buffer.constData() + r, t - r) : QString();
        timestamp =
            static_cast<std::uint32_t>(headerValueAsULong(QStringLiteral("X-Timestamp"), parseHttpHeaders(headers)));
        buffer.remove(0, t + 4);
        inPicture = true;
        scannedForEnd = 0;
    }
}

HttpHeaders parseHttpHeaders(QString const& text)
{
    static QRegularExpression const line(QStringLiteral("(.+)[:,]{1}(.+)"));
    HttpHeaders map;
    for (QString const& part : text.split(QStringLiteral("\r\n"), Qt::KeepEmptyParts)) {
        QRegularExpressionMatch const match = line.match(part);
        if (match.hasMatch())
            map[match.captured(1).trimmed()] = match.captured(2).trimmed();
    }
    return map;
}

QString headerValue(QString const& name, HttpHeaders const& headers)
{
    // The map's own lookup is case-sensitive, hence the scan; if two spellings of a name are
    // present, the first in key order wins.
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return {};
}

unsigned long headerValueAsULong(QString const& name, HttpHeaders const& headers)
{
    QString const value = headerValue(name, headers);
    if (value.isEmpty())
        return 0;
    bool ok = false;
    unsigned long const number = value.toULong(&ok, 10);
    return ok ? number : 0;
}

std::string jpeg_start_marker()
{
    return std::string("\xFF\xD8", 2);
}

std::string jpeg_finish_marker()
{
    return std::string("\xFF\xD9", 2);
}

} // namespace core::media::ip_camera
