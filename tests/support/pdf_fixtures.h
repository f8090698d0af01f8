#pragma once

// PDF files made by the tests themselves (Qt's PDF writer, a QGuiApplication must exist), and poppler's own
// command-line tools as the outside reference: pdftoppm renders a page, qpdf locks a file with a password.

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <vector>

namespace test_support {

// Page sizes in points.
inline QSizeF const a4PortraitPoints(595, 842);
inline QSizeF const a4LandscapePoints(842, 595);

// Writes a PDF with one page per size (points, no margins). Every page has a coloured frame along its edges, a
// filled block in its top-left quarter, a diagonal line and a line of text naming the page number, so that a
// shift, a turn or a wrong page shows in a rendering. False when the file cannot be written.
bool writeTestPdf(QString const& path, std::vector<QSizeF> const& pageSizes);

// Writes a PDF of one page per colour, each page of that size (points) filled whole with its colour, so that the
// colour in a rendering tells which page shows. False when the file cannot be written.
bool writeColourPagesPdf(QString const& path, std::vector<QColor> const& colours, QSizeF const& pageSize);

// Writes a PDF of `pages` A4 portrait pages that poppler takes long to draw: thousands of overlapping,
// translucent, outlined ellipses on each. A full page at 2 pixels per point takes on the order of a second, so a
// test can tell a wait for such a drawing from anything else. False when the file cannot be written.
bool writeSlowPdf(QString const& path, int pages = 1);

// Runs pdftoppm on page index (0-based) at dpi, or scaled to width x height pixels when both are positive (dpi
// is then ignored); a null image when the tool fails.
QImage renderWithPdftoppm(QString const& pdfPath, int pageIndex, double dpi, int width = 0, int height = 0);

// Copies the file encrypted with AES-256, user password "u", owner password "o"; false when qpdf fails.
bool writeLockedCopy(QString const& pdfPath, QString const& lockedPath);

// The mean absolute difference per colour channel (0-255) of two images of the same size, over R, G and B; a
// negative value when the sizes differ or either image is null.
double meanChannelDifference(QImage const& a, QImage const& b);

} // namespace test_support
