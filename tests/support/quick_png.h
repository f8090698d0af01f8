#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace test_support {

// Writes the picture as a PNG file quickly: unfiltered rows at zlib's fastest level. The pictures the tests keep are
// for looking at, not for keeping small, and QImage::save's filters and default level cost some 100 ms a full-HD
// picture, which over a whole run of the suite came to minutes of processor time. False for a null picture or a
// failed write, which leaves no file behind.
bool writeQuickPng(QImage const& image, QString const& path);

// A PNG whose header declares width x height, with one small deflated row of data and no more: what a crafted file
// would cost a reader is judged from its header, and a few bytes can declare gigabytes.
QByteArray pngHeaderOnly(quint32 width, quint32 height);

} // namespace test_support
