#include "libcore/video/box/renderer/banded_pixels.h"

#include "libcore/misc/image_reader.h"
#include "libcore/video/helpers/band_pool.h"

#include <QImage>

#include <cstring>

namespace core::video::box::renderer {

namespace {

// The number of row bands for the image, as the painter's bands go, or 0 to do it all on the calling thread.
int bandCount(QImage const& image, helpers::BandPool* pool)
{
    if (!helpers::paintsInBands(image, pool))
        return 0;
    int const count = helpers::bandCountFor(image.height(), *pool);
    return count < 2 ? 0 : count;
}

int firstRow(int band, int count, int rows)
{
    return int(qint64(rows) * band / count);
}

} // namespace

void fillInBands(QImage& image, QColor const& color, helpers::BandPool* pool)
{
    int const count = bandCount(image, pool);
    if (count == 0) {
        image.fill(color);
        return;
    }
    // bits() detaches once here, so that the views below write into this image's own pixels.
    uchar* const bits = image.bits();
    qsizetype const stride = image.bytesPerLine();
    int const width = image.width();
    int const rows = image.height();
    QImage::Format const format = image.format();
    pool->run(count, [&](int band) {
        int const from = firstRow(band, count, rows);
        int const to = firstRow(band + 1, count, rows);
        if (to <= from)
            return;
        // A view of the rows in the image's own format fills them with the very pixel fill() makes.
        QImage rowsView(bits + from * stride, width, to - from, int(stride), format);
        rowsView.fill(color);
    });
}

void copyInBands(QImage& target, QImage const& source, helpers::BandPool* pool)
{
    int const count = bandCount(target, pool);
    if (count == 0 || target.isNull() || source.isNull() || target.size() != source.size() ||
        target.bytesPerLine() != source.bytesPerLine()) {
        misc::qimageARGBDataMemcpy(target, source);
        return;
    }
    uchar* const to = target.bits();
    uchar const* const from = source.constBits();
    qsizetype const stride = target.bytesPerLine();
    int const rows = target.height();
    pool->run(count, [&](int band) {
        int const first = firstRow(band, count, rows);
        int const last = firstRow(band + 1, count, rows);
        if (last > first)
            std::memcpy(to + first * stride, from + first * stride, std::size_t(stride) * std::size_t(last - first));
    });
}

} // namespace core::video::box::renderer
