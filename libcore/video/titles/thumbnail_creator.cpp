/*
 * Turns SVG bytes into a small still picture, checking everything that can fail before a painter
 * exists, so that each failure logs and returns a null image. The background is painted first and
 * the texts over it. The texts go through the drawing functions that the frames use too, so both
 * share text placement, font fitting and the fitted-font cache.
 */
#include "libcore/video/titles/thumbnail_creator.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/titles/animation_none_painter.h"
#include "libcore/video/titles/loader.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QTransform>

#include <cmath>

namespace core::video::lower_third {

namespace {

constexpr vz::log::Channel thumbnailLogModule = vz::log::Channel::Titles;

} // namespace

ThumbnailCreator::ThumbnailCreator() = default;

QImage ThumbnailCreator::create(QByteArray const& svg, MetaInfo const& metaInfo, bool rightToLeft) const
{
    // The bytes normally come cleaned from the reader; whoever else calls gets the same guard against an SVG that
    // would make the renderer read other files.
    std::optional<QByteArray> const safe = safeSvgData(svg);
    QSvgRenderer renderer;
    if (!safe || !renderer.load(*safe)) {
        VZ_LOG(P7::Error, thumbnailLogModule) << "Can not load SVG data when creating thumbnail";
        return {};
    }

    // A copy, since the alignments may change. Only they are mirrored here: the drawing functions
    // mirror the text boxes themselves from rightToLeft, but take the alignment as given.
    MetaInfo title = metaInfo;
    if (rightToLeft) {
        title.title.align = mirrored(title.title.align);
        title.subtitle.align = mirrored(title.subtitle.align);
    }

    QSize const size = renderer.defaultSize();
    if (size.width() <= 0 || size.height() <= 0) {
        VZ_LOG(P7::Error, thumbnailLogModule)
            << "Can not create a thumbnail of an SVG of size " << size.width() << "x" << size.height();
        return {};
    }
    // A 1000x300 SVG gives 139.2, so 139 rows of pixels; a 1000x1 one gives 0.464, which rounds to
    // 0 and is refused.
    double const height = thumbnailWidth / (double(size.width()) / size.height());
    long const imageHeight = std::lround(height);
    if (imageHeight < 1 || imageHeight > maxThumbnailHeight) {
        VZ_LOG(P7::Error, thumbnailLogModule) << "Can not create a thumbnail of an SVG of size " << size.width() << "x"
                                              << size.height() << ": it would be " << imageHeight << " pixels high";
        return {};
    }
    // Keeps the unrounded height, so picture and text boxes hold the SVG's proportions.
    QRectF const rect(0, 0, thumbnailWidth, height);

    QImage image(thumbnailWidth, int(imageHeight), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        VZ_LOG(P7::Error, thumbnailLogModule)
            << "Can not allocate a thumbnail of " << thumbnailWidth << "x" << imageHeight;
        return {};
    }
    // A new QImage has undefined pixels, which would show wherever the SVG paints nothing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

    if (rightToLeft) {
        painter.save();
        // Half a turn about the vertical axis negates x, so the origin moves to the middle and the
        // picture spans -232 to 232, landing on itself. The restore below keeps the texts
        // unmirrored.
        painter.translate(thumbnailWidth / 2.0, 0);
        QTransform transform = painter.transform();
        transform.rotate(180, Qt::YAxis);
        painter.setTransform(transform);
        renderer.render(&painter, QRectF(-thumbnailWidth / 2.0, 0, thumbnailWidth, height));
        painter.restore();
    } else {
        renderer.render(&painter, rect);
    }

    // State the drawing functions demand; with scrolling not allowed, a text too wide for its
    // block runs past it.
    float position = 0;
    bool scrolling = false;
    bool scrolledBefore = false;
    AnimationNonePainter::drawTitle(&painter, rect, title, rightToLeft, false, position, scrolling, scrolledBefore);
    if (title.showSubtitle) {
        position = 0;
        AnimationNonePainter::drawSubtitle(&painter, rect, title, rightToLeft, false, position, scrolling,
                                           scrolledBefore);
    }
    painter.end();
    return image;
}

} // namespace core::video::lower_third
