#include "platform/pdf/document.h"

#include <poppler-qt5.h>

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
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

// A PDF of one empty page, 8 points square, with its cross-reference table.
QByteArray emptyPagePdf()
{
    QByteArray pdf("%PDF-1.4\n");
    QList<int> offsets;
    char const* const objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 8 8] >>",
    };
    for (int i = 0; i < 3; ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    int const table = pdf.size();
    pdf += "xref\n0 4\n0000000000 65535 f \n";
    for (int offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
    return pdf;
}

// poppler builds its colour-management profiles the first time it draws a page in the process, behind a plain
// check of a static that nothing guards: two first drawings at once corrupt the heap. So before any page of ours is
// drawn, an empty page is, once, while every other drawing waits; from then on drawings only read what it built.
std::once_flag firstDrawing;

void drawOnceAlone()
{
    std::call_once(firstDrawing, [] {
        QByteArray const data = emptyPagePdf();
        std::unique_ptr<Poppler::Document> const document(Poppler::Document::loadFromData(data));
        std::unique_ptr<Poppler::Page> const page(document ? document->page(0) : nullptr);
        if (page)
            (void)page->renderToImage(9.0, 9.0);
    });
}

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

std::vector<QSizeF> Document::pageSizes() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    int const count = d->document->numPages();
    std::vector<QSizeF> sizes;
    sizes.reserve(std::size_t(std::max(count, 0)));
    for (int index = 0; index < count; ++index) {
        std::unique_ptr<Poppler::Page> page(d->document->page(index));
        sizes.push_back(page ? page->pageSizeF() : QSizeF());
    }
    return sizes;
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

namespace {

bool abortRequested(QVariant const& flag)
{
    return static_cast<std::atomic<bool> const*>(flag.value<void*>())->load(std::memory_order_relaxed);
}

} // namespace

QImage Document::renderPage(int index, double scale, int rotation, QRect const& region,
                            std::atomic<bool> const* abort) const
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
        auto const turn = static_cast<Poppler::Page::Rotation>(rotation);
        auto const draw = [&] {
            if (!abort)
                return page->renderToImage(dpi, dpi, onPage.x(), onPage.y(), onPage.width(), onPage.height(), turn);
            return page->renderToImage(dpi, dpi, onPage.x(), onPage.y(), onPage.width(), onPage.height(), turn, nullptr,
                                       nullptr, abortRequested,
                                       QVariant::fromValue(static_cast<void*>(const_cast<std::atomic<bool>*>(abort))));
        };
        drawOnceAlone();
        QImage const rendered = draw();
        if (rendered.isNull() || (abort && abort->load()))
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
