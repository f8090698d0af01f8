#pragma once

#include <QImage>
#include <QString>

namespace test_support {

// Writes the picture as a PNG file quickly: unfiltered rows at zlib's fastest level. The pictures the tests keep are
// for looking at, not for keeping small, and QImage::save's filters and default level cost some 100 ms a full-HD
// picture, which over a whole run of the suite came to minutes of processor time. False for a null picture or a
// failed write, which leaves no file behind.
bool writeQuickPng(QImage const& image, QString const& path);

} // namespace test_support
