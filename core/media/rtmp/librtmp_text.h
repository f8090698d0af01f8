#pragma once

#include <librtmp/amf.h>

#include <QByteArray>
#include <QString>

namespace core::network::rtmp::detail {

// librtmp takes its strings as AVal; the bytes end at the first NUL, as a C string of them would.
inline QByteArray utf8UpToNul(QString const& text)
{
    QByteArray bytes = text.toUtf8();
    int const end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);
    return bytes;
}

// A view of the bytes; they must outlive every use librtmp makes of it.
inline AVal aval(QByteArray const& bytes)
{
    return AVal{const_cast<char*>(bytes.constData()), bytes.size()};
}

} // namespace core::network::rtmp::detail
