#include "platform/pdf/document.h"

#include <poppler-qt5.h>

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <cmath>
#include <mutex>

namespace platform::pdf {

struct Document::Impl
{
    // poppler reads the file through this device for the document's lifetime; opening it ourselves tells a
    // missing or unreadable file apart from a damaged one, and leaves the file name's encoding to Qt.
    std::unique_ptr<QFile> file;
    std::unique_ptr<Poppler::Document> document;
    mutable std::mutex mutex;
};

namespace {

bool validRotation(int rotation)
{
    return rotation >= Rotate0 && rotation <= Rotate270;
}

} // namespace

std::unique_ptr<Document> Document::open(QString const& path, int* error)
{
    auto setError = [error](int value) {
        if (error)
            *error = value;
    };
    setError(UnknownError);
    QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile() || !info.isReadable()) {
        setError(FileError);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->file = std::make_unique<QFile>(path);
    if (!impl->file->open(QIODevice::ReadOnly)) {
        setError(FileError);
        return nullptr;
    }
    impl->document.reset(Poppler::Document::load(impl->file.get()));
    if (!impl->document) {
        setError(FormatError);
        return nullptr;
    }
    if (impl->document->isLocked()) {
        setError(PasswordError);
        return nullptr;
    }
    impl->document->setRenderHint(Poppler::Document::Antialiasing, true);
    impl->document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    impl->document->setPaperColor(Qt::white);
    setError(NoError);
    return std::unique_ptr<Document>(new Document(std::move(impl)));
}

Document::Document(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

Document::~Document()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->document.reset();
    d->file.reset();
}

int Document::pageCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->document->numPages();
}

QSizeF Document::pageSize(int index) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (index < 0 || index >= d->document->numPages())
        return {};
    std::unique_ptr<Poppler::Page> page(d->document->page(index));
    return page ? page->pageSizeF() : QSizeF();
}

namespace {

// The pixels a page of that size in points takes at the scale, turned by the rotation; empty for an empty page.
QSize scaledPageSize(QSizeF const& points, double scale, int rotation)
{
    if (points.isEmpty())
        return {};
    QSize size(int(std::ceil(points.width() * scale)), int(std::ceil(points.height() * scale)));
    return rotation % 2 ? size.transposed() : size;
}

} // namespace

QSize Document::renderSize(int index, double scale, int rotation) const
{
    if (!(scale > 0) || !validRotation(rotation))
        return {};
    return scaledPageSize(pageSize(index), scale, rotation);
}

QImage Document::renderPage(int index, double scale, int rotation, QRect const& region) const
{
    if (!(scale > 0) || !validRotation(rotation))
        return {};
    QImage result;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (index < 0 || index >= d->document->numPages())
            return {};
        // The page is loaded once, for its size and for its pixels.
        std::unique_ptr<Poppler::Page> page(d->document->page(index));
        if (!page)
            return {};
        QSize const full = scaledPageSize(page->pageSizeF(), scale, rotation);
        if (full.isEmpty())
            return {};
        QRect const wanted = region.isEmpty() ? QRect(QPoint(0, 0), full) : region;
        // Only the part of the region that lies on the page is rasterised; the rest of the image is paper.
        QRect const onPage = wanted.intersected(QRect(QPoint(0, 0), full));
        if (onPage.isEmpty()) {
            result = QImage(wanted.size(), QImage::Format_ARGB32_Premultiplied);
            if (result.isNull())
                return {};
            result.fill(Qt::white);
            return result;
        }
        double const dpi = 72.0 * scale;
        QImage rendered = page->renderToImage(dpi, dpi, onPage.x(), onPage.y(), onPage.width(), onPage.height(),
                                              static_cast<Poppler::Page::Rotation>(rotation));
        if (rendered.isNull())
            return {};
        if (onPage == wanted && rendered.size() == wanted.size()) {
            return rendered.format() == QImage::Format_ARGB32_Premultiplied
                       ? rendered
                       : rendered.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        result = QImage(wanted.size(), QImage::Format_ARGB32_Premultiplied);
        if (result.isNull())
            return {};
        result.fill(Qt::white);
        QPainter painter(&result);
        painter.drawImage(onPage.topLeft() - wanted.topLeft(), rendered);
    }
    return result;
}

} // namespace platform::pdf
