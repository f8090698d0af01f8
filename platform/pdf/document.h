#pragma once

#include <QImage>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

namespace platform::pdf {

// Why a file could not be opened. The numbers are the ones the document layer above reports unchanged.
enum Error
{
    NoError = 0,
    UnknownError = 1,
    // Missing, unreadable or not a regular file.
    FileError = 2,
    // Not a PDF, or damaged beyond repair.
    FormatError = 3,
    // Encrypted with a user password (or a scheme that cannot be opened without one).
    PasswordError = 4,
    UnsupportedSecurityError = 5,
    PageError = 6,
};

// Quarter turns clockwise, 0 to 3, as pages are rendered.
enum Rotation
{
    Rotate0 = 0,
    Rotate90 = 1,
    Rotate180 = 2,
    Rotate270 = 3,
};

// One open PDF file. Every call of one document is serialised inside, so a document may be read from several
// threads. Different documents need no lock between them: the state poppler shares between documents (its global
// parameters, font and colour caches) it guards itself, so two documents open, measure and render at the same
// time.
class Document final
{
public:
    // Opens the file at path (no password). Never throws for a bad file: on failure it returns null and, when
    // error is not null, stores the reason there (NoError on success).
    static std::unique_ptr<Document> open(QString const& path, int* error = nullptr);

    ~Document();
    Document(Document const&) = delete;
    Document& operator=(Document const&) = delete;

    int pageCount() const;
    // The page's size in points as it is shown (its own /Rotate applied); an empty size for an index outside
    // [0, pageCount()).
    QSizeF pageSize(int index) const;
    // Every page's size, as pageSize gives it, in one call.
    std::vector<QSizeF> pageSizes() const;

    // The pixel size of the whole page at scale (pixels per point) and rotation: ceil of each side, sides
    // exchanged for quarter turns. Empty for a bad index or a scale that is not positive.
    QSize renderSize(int index, double scale, int rotation) const;

    // Renders page index at scale pixels per point, turned by rotation quarter turns clockwise, on white paper
    // with antialiasing. region is in pixels of the scaled, turned page (see renderSize); an empty region means
    // the whole page. The image is ARGB32 premultiplied and exactly the region's size (parts of the region
    // beyond the page stay white); a null image for a bad index, scale, rotation or a page that cannot be
    // rendered. When abort is given and becomes true while the page is rasterised, poppler gives up early and the
    // image is null.
    QImage renderPage(int index, double scale, int rotation, QRect const& region = QRect(),
                      std::atomic<bool> const* abort = nullptr) const;

private:
    struct Impl;
    explicit Document(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace platform::pdf
