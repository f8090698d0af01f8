#include "libcore/video/titles/animation_custom_painter.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/read_write_lockers.h"
#include "libcore/video/helpers/band_pool.h"
#include "libcore/video/titles/animation_none_painter.h"
#include "libcore/video/titles/title_drawing_p.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QFontMetrics>
#include <QPainter>
#include <QSvgRenderer>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>

namespace core::video::lower_third {

namespace {

void scaleAlpha(QColor& color, QColor const& original, double factor)
{
    color.setAlphaF(std::clamp(original.alphaF() * factor, 0.0, 1.0));
}

// Whether a text block of the title, drawn flat into an SVG rectangle of w x h, stays inside it: a text wider than
// its block runs on past it, and a picture of the SVG rectangle would cut it off. A block that is not drawn (no
// fitted font) stays inside.
bool blockStaysInside(Title const& block, bool rtlEnabled, double w, double h)
{
    RectPosition const& b = block.rectPosition;
    double const u = rtlEnabled ? 1.0 - b.x - b.width : b.x;
    double const left = u * w;
    double const right = (u + b.width) * w;
    double const top = (b.y - b.height) * h;
    double const bottom = b.y * h;
    double const height = b.height * h;
    // Half a pixel of antialiasing either way.
    constexpr double slack = 0.5;
    if (!(top >= -slack && bottom <= h + slack))
        return false;
    // The width the drawing measured once per fitted font and kept with it in the cache.
    detail::FittedFont fitted;
    if (block.text.isEmpty() || !detail::findFittedFont(block.font, block.text, height, fitted))
        return true;
    if (fitted.textWidth < 0) {
        fitted.textWidth = QFontMetrics(fitted.font).boundingRect(block.text).width();
        detail::rememberTextWidth(block.font, block.text, height, fitted.font, fitted.textWidth);
    }
    double const textWidth = fitted.textWidth + 2.0;
    TextAlign align = block.align;
    if (rtlEnabled && align == TextAlign::Left)
        align = TextAlign::Right;
    else if (rtlEnabled && align == TextAlign::Right)
        align = TextAlign::Left;
    double from = left;
    double to = right;
    if (align == TextAlign::Left)
        to = std::max(right, left + textWidth);
    else if (align == TextAlign::Right)
        from = std::min(left, right - textWidth);
    else {
        double const centre = (left + right) / 2.0;
        from = std::min(left, centre - textWidth / 2.0);
        to = std::max(right, centre + textWidth / 2.0);
    }
    return from >= -slack && to <= w + slack;
}

// x's four channels times a / 255, each rounded as Qt's raster engine rounds it: (t + t / 256 + 128) / 256 of
// t = channel * a, two channels at a time in the 16-bit lanes of a word (no lane overflows: 65025 + 254 + 128).
inline quint32 byteMul(quint32 x, quint32 a)
{
    quint32 low = (x & 0x00ff00ffu) * a;
    low = ((low + ((low >> 8) & 0x00ff00ffu) + 0x00800080u) >> 8) & 0x00ff00ffu;
    quint32 high = ((x >> 8) & 0x00ff00ffu) * a;
    high = (high + ((high >> 8) & 0x00ff00ffu) + 0x00800080u) & 0xff00ff00u;
    return low | high;
}

// The colour laid over picture at offset through the coverage of a text (an Alpha8 image), pixel by pixel as
// Qt's raster engine lays a solid pen over a span of that coverage (source over): the same pixels as drawing the
// text there in that colour.
void blendCoverage(QImage& picture, QImage const& coverage, QPoint offset, QColor const& colour)
{
    quint32 const colour8 = colour.rgba64().premultiplied().toArgb32();
    if (qAlpha(colour8) == 0 || picture.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    QRect const area = QRect(offset, coverage.size()) & picture.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        uchar const* const cover = coverage.constScanLine(y - offset.y()) - offset.x();
        auto* const line = reinterpret_cast<quint32*>(picture.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            quint32 const c = cover[x];
            if (c == 0)
                continue;
            quint32 const source = c == 255 ? colour8 : byteMul(colour8, c);
            quint32 const alpha = qAlpha(source);
            if (alpha == 255)
                line[x] = source;
            else if (alpha != 0)
                line[x] = source + byteMul(line[x], 255 - alpha);
        }
    }
}

} // namespace

AnimationCustomPainter::AnimationCustomPainter(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                               std::shared_ptr<IAnimationClock> clock)
    : AnimationPainterAbstract(metaInfo, animationFiles, std::move(clock))
{
    updateCustomAnimationInfos(metaInfo, animationFiles);
}

AnimationCustomPainter::~AnimationCustomPainter() = default;

int AnimationCustomPainter::getAnimationTimeMs()
{
    return m_animationTimeMs;
}

void AnimationCustomPainter::drawAnimation(QImage* image, double progress)
{
    drawFrame(m_frames, image, progress);
}

void AnimationCustomPainter::drawBackAnimation(QImage* image, double progress)
{
    drawFrame(m_backFrames, image, progress);
}

void AnimationCustomPainter::updateAnimationLowerThird(MetaInfo const& metaInfo, AnimationFiles const& animationFiles)
{
    core::misc::WriteLocker locker(m_lock);
    updateCustomAnimationInfos(metaInfo, animationFiles);
}

void AnimationCustomPainter::updateCustomAnimationInfos(MetaInfo const& metaInfo, AnimationFiles const& animationFiles)
{
    dropFramePictures();
    m_title = metaInfo;
    processSvgPlaceholders(m_title, m_title.generalSvgFile);
    m_animationTimeMs = 0;
    m_frames.clear();
    m_backFrames.clear();
    if (animationFiles.empty())
        return;
    m_frames.reserve(animationFiles.size());

    // Summed in 64 bits: the times come from the package, and a total past int's range stops at its top.
    qint64 sum = 0;
    for (AnimationFile const& file : animationFiles) {
        AnimationInfo frame;
        frame.title = m_title;
        frame.svg = file; // the SvgFile part of the animation file
        frame.time = file.timestampMs;
        processSvgPlaceholders(m_title, frame.svg);
        frame.renderer =
            makeFrameRenderer(frame.svg.data, QStringLiteral("Can not load bytes of SVG file for custom animation"));
        m_frames.push_back(std::move(frame));
        sum += std::max(0, file.timestampMs);
    }
    m_animationTimeMs = static_cast<int>(std::min<qint64>(sum, std::numeric_limits<int>::max()));
    if (m_animationTimeMs == 0) {
        m_frames.clear();
        return;
    }

    // The texts fade in over the frames; the backgrounds were filled into each frame's SVG at full opacity above.
    QEasingCurve const curve(QEasingCurve::InOutCubic);
    qint64 start = 0;
    for (AnimationInfo& frame : m_frames) {
        double const factor = curve.valueForProgress(static_cast<double>(start) / m_animationTimeMs);
        scaleAlpha(frame.title.title.textColor, m_title.title.textColor, factor);
        scaleAlpha(frame.title.title.backgroundColor, m_title.title.backgroundColor, factor);
        scaleAlpha(frame.title.subtitle.textColor, m_title.subtitle.textColor, factor);
        scaleAlpha(frame.title.subtitle.backgroundColor, m_title.subtitle.backgroundColor, factor);
        start += std::max(0, frame.time);
    }
    m_backFrames.assign(m_frames.rbegin(), m_frames.rend());
}

int AnimationCustomPainter::frameIndex(std::size_t count, double progress)
{
    if (count == 0)
        return -1;
    double const x = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    long const index = std::lround(static_cast<double>(count - 1) * x);
    return static_cast<int>(std::clamp<long>(index, 0, static_cast<long>(count - 1)));
}

std::shared_ptr<QSvgRenderer> AnimationCustomPainter::makeFrameRenderer(QByteArray const& data,
                                                                        QString const& errorText)
{
    std::shared_ptr<QSvgRenderer> renderer(new QSvgRenderer(), [](QSvgRenderer* object) { object->deleteLater(); });
    if (!renderer->load(data))
        VZ_LOG(P7::Error, vz::log::Channel::Titles) << errorText;
    // A title is edited on whichever thread asks (the panel, a hotkey, the activation manager), and that thread may end
    // before the frames are dropped: a renderer left in it would wait for a deleteLater() that no event loop ever
    // serves, and keep the ended thread's Qt data with it. The application's thread, whose loop runs as long as the
    // program, takes it once it has loaded (with the children that loading made).
    if (QCoreApplication* const app = QCoreApplication::instance(); app && renderer->thread() != app->thread())
        renderer->moveToThread(app->thread());
    return renderer;
}

void AnimationCustomPainter::drawFrame(std::vector<AnimationInfo> const& frames, QImage* image, double progress)
{
    if (!image || image->isNull())
        return;
    core::misc::ReadLocker locker(m_lock);
    int const index = frameIndex(frames.size(), progress);
    if (index < 0)
        return;
    AnimationInfo const& frame = frames[static_cast<std::size_t>(index)];
    bool const turned = frame.axis != Qt::ZAxis || std::abs(frame.angle) > 1e-10;
    if (drawFrameFromPicture(image, frame, turned))
        return;
    drawFrameDirectly(image, frame, m_rtlEnabled);
}

void AnimationCustomPainter::drawFrameDirectly(QImage* image, AnimationInfo const& frame, bool rtlEnabled)
{
    // An animation frame never scrolls its texts; the scroll state of the title at rest is left alone.
    RectPosition rect = frame.title.rectPosition;
    float titlePosition = 0.0f;
    float subtitlePosition = 0.0f;
    bool titleScrolling = false;
    bool titleScrolledBefore = false;
    bool subtitleScrolling = false;
    bool subtitleScrolledBefore = false;
    AnimationNonePainter::drawLowerThirdOnImage(image, frame.title, frame.renderer, frame.angle, frame.axis, rtlEnabled,
                                                rect, false, false, titlePosition, titleScrolling, titleScrolledBefore,
                                                subtitlePosition, subtitleScrolling, subtitleScrolledBefore);
}

bool AnimationCustomPainter::drawFrameFromPicture(QImage* image, AnimationInfo const& frame, bool turned)
{
    // The geometry of the direct drawing; anything it would refuse or report is left to it.
    if (!frame.renderer || !frame.renderer->isValid() || frame.title.vzlt2Path.isEmpty())
        return false;
    QSize const svgSize = frame.renderer->defaultSize();
    if (svgSize.width() <= 0 || svgSize.height() <= 0)
        return false;
    double const imageWidth = image->width();
    double const imageHeight = image->height();
    double const w = imageWidth * frame.title.rectPosition.width;
    double const h = w * svgSize.height() / svgSize.width();
    double const left = frame.title.rectPosition.x * imageWidth;
    double const top = frame.title.rectPosition.y * imageHeight - h;
    // A picture is made only for a title of a sensible size: no larger than the frame around it in either way.
    if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(left) || !std::isfinite(top) || w < 1.0 || h < 1.0 ||
        w > 2.0 * imageWidth || h > 2.0 * imageHeight)
        return false;

    FramePicture key;
    key.renderer = frame.renderer.get();
    key.colors[0] = frame.title.title.textColor.rgba64();
    key.colors[1] = frame.title.title.backgroundColor.rgba64();
    key.colors[2] = frame.title.subtitle.textColor.rgba64();
    key.colors[3] = frame.title.subtitle.backgroundColor.rgba64();
    key.width = frame.title.rectPosition.width;
    key.rtl = m_rtlEnabled;
    key.frameSize = image->size();
    auto const same = [&key](FramePicture const& kept) {
        return kept.renderer == key.renderer &&
               std::equal(std::begin(kept.colors), std::end(kept.colors), key.colors) && kept.width == key.width &&
               kept.rtl == key.rtl && kept.frameSize == key.frameSize;
    };

    QImage picture;
    {
        std::lock_guard<std::mutex> const guard(m_picturesMutex);
        auto const found = std::find_if(m_pictures.begin(), m_pictures.end(), same);
        if (found != m_pictures.end()) {
            if (found->direct)
                return false;
            picture = found->picture; // shared, not copied
        }
    }
    if (picture.isNull()) {
        // A frame that does not turn costs no more drawn directly than drawn flat: a picture is only worth making
        // when it can be kept for the frames and runs that look the same (all of a bounce's frames do).
        QSize const wanted(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
        std::size_t const wantedBytes = std::size_t(wanted.width()) * std::size_t(wanted.height()) * 4u;
        if (!turned) {
            // Drawing a frame flat and placing it costs more than drawing it in place, so a frame that does not
            // turn is drawn from a picture only where the lists hold few looks, each shown by many frames (every
            // frame of a bounce looks the same); a fade, whose every frame has a look of its own, is drawn in
            // place. The choice holds for the whole list build, so one frame is always drawn one way.
            std::lock_guard<std::mutex> const guard(m_picturesMutex);
            if (m_placedLooksShared < 0)
                m_placedLooksShared = framesShareFewLooks() ? 1 : 0;
            if (m_placedLooksShared == 0 || m_pictureBytes + wantedBytes > maxFramePictureBytes)
                return false;
        }
        // The title flat in a picture of its drawn size: the whole picture is the SVG rectangle, so the texts are
        // fitted to the same pixel heights as in the frame.
        QSize const size(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
        picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
        if (picture.isNull())
            return false;
        picture.fill(Qt::transparent);
        AnimationInfo flat = frame;
        flat.title.rectPosition = {0.0, h / size.height(), w / size.width(), h / size.height()};
        flat.angle = 0.0;
        flat.axis = Qt::ZAxis;
        std::vector<TextLayer> madeLayers;
        drawFlatPicture(picture, flat, madeLayers);
        // The fonts are fitted now; a text that runs past the design is drawn directly, uncut.
        bool const inside = blockStaysInside(frame.title.title, m_rtlEnabled, w, h) &&
                            (!frame.title.showSubtitle || blockStaysInside(frame.title.subtitle, m_rtlEnabled, w, h));
        std::size_t const bytes = inside ? static_cast<std::size_t>(picture.sizeInBytes()) : 0;
        std::lock_guard<std::mutex> const guard(m_picturesMutex);
        if (!inside) {
            key.direct = true;
            m_pictures.push_back(std::move(key));
            return false;
        }
        // The text layers are kept first in the budget: each serves every frame that shows the same texts.
        for (TextLayer& layer : madeLayers) {
            std::size_t const layerBytes = static_cast<std::size_t>(layer.image.sizeInBytes());
            if (m_pictureBytes + layerBytes > maxFramePictureBytes)
                break;
            m_pictureBytes += layerBytes;
            m_textLayers.push_back(std::move(layer));
        }
        if (m_pictureBytes + bytes <= maxFramePictureBytes) {
            key.picture = picture;
            m_pictures.push_back(std::move(key));
            m_pictureBytes += bytes;
        }
    }

    // The transform of the direct drawing: the title's centre, turned about the axis.
    QTransform transform;
    transform.translate(left + w / 2.0, top + h / 2.0);
    transform.rotate(frame.angle, frame.axis);
    QPainter painter(image);
    if (!painter.isActive())
        return false;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (turned && frame.axis != Qt::ZAxis && transform.isInvertible()) {
        // Every row (column) of the turned picture is its own draw, touching only its row (the rows of its
        // column), so on a large frame the rows are shared out over the software back-end's band threads, as the
        // title at rest is: each band draws the rows inside it, and the pixels are those one thread draws.
        bool const aboutX = frame.axis == Qt::XAxis;
        QSize const frameSize = image->size();
        auto const draw = [&](QPainter* band, bool) {
            drawTurnedPicture(*band, picture, transform, aboutX, w, h, frameSize);
        };
        QRectF const covered = transform.mapRect(QRectF(-w / 2.0, -h / 2.0, w, h));
        helpers::BandedFrame banded(&painter, &helpers::BandPool::shared());
        if (!banded.paint(covered, draw)) {
            painter.setClipRect(QRectF(0.0, 0.0, imageWidth, imageHeight));
            draw(&painter, true);
        }
        return true;
    }
    painter.setClipRect(QRectF(0.0, 0.0, imageWidth, imageHeight));
    if (!turned) {
        painter.drawImage(QRectF(left, top, w, h), picture, QRectF(0.0, 0.0, w, h));
        return true;
    }
    painter.setTransform(transform);
    painter.drawImage(QRectF(-w / 2.0, -h / 2.0, w, h), picture, QRectF(0.0, 0.0, w, h));
    return true;
}

void AnimationCustomPainter::drawTurnedPicture(QPainter& painter, QImage const& picture, QTransform const& transform,
                                               bool aboutX, double w, double h, QSize frameSize)
{
    // Qt's raster engine draws an image under a perspective transform pixel by pixel, slower than rendering the
    // SVG itself. A turn about the x axis keeps every row of the picture one straight row of the frame, only
    // moved and scaled along it (a turn about the y axis does the same for columns), so the picture is drawn as
    // the frame's rows (columns), each from its one row (column) of the picture, scaled: a plain scaled blit.
    // A painter clipped (to the frame, or to a band of it) draws only the rows (columns) inside its clip.
    QTransform const inverse = transform.inverted();
    QRectF covered = transform.mapRect(QRectF(-w / 2.0, -h / 2.0, w, h));
    if (painter.hasClipping())
        covered &= painter.clipBoundingRect();
    double const scaleX = picture.width() > 0 ? w / picture.width() : 1.0;
    double const scaleY = picture.height() > 0 ? h / picture.height() : 1.0;
    if (aboutX) {
        int const first = std::max(0, static_cast<int>(std::floor(covered.top())));
        int const last = std::min(frameSize.height() - 1, static_cast<int>(std::ceil(covered.bottom())));
        double const centreX = transform.map(QPointF(0.0, 0.0)).x();
        for (int row = first; row <= last; ++row) {
            double const y = inverse.map(QPointF(centreX, row + 0.5)).y();
            if (!std::isfinite(y) || y < -h / 2.0 || y >= h / 2.0)
                continue;
            int const source = std::clamp(static_cast<int>((y + h / 2.0) / scaleY), 0, picture.height() - 1);
            double const from = transform.map(QPointF(-w / 2.0, y)).x();
            double const to = transform.map(QPointF(w / 2.0, y)).x();
            painter.drawImage(QRectF(from, row, to - from, 1.0), picture, QRectF(0.0, source, w / scaleX, 1.0));
        }
    } else {
        int const first = std::max(0, static_cast<int>(std::floor(covered.left())));
        int const last = std::min(frameSize.width() - 1, static_cast<int>(std::ceil(covered.right())));
        double const centreY = transform.map(QPointF(0.0, 0.0)).y();
        for (int column = first; column <= last; ++column) {
            double const x = inverse.map(QPointF(column + 0.5, centreY)).x();
            if (!std::isfinite(x) || x < -w / 2.0 || x >= w / 2.0)
                continue;
            int const source = std::clamp(static_cast<int>((x + w / 2.0) / scaleX), 0, picture.width() - 1);
            double const from = transform.map(QPointF(x, -h / 2.0)).y();
            double const to = transform.map(QPointF(x, h / 2.0)).y();
            painter.drawImage(QRectF(column, from, 1.0, to - from), picture, QRectF(source, 0.0, 1.0, h / scaleY));
        }
    }
}

void AnimationCustomPainter::drawFlatPicture(QImage& picture, AnimationInfo const& flat, std::vector<TextLayer>& made)
{
    // As drawFrameDirectly, in parts.
    RectPosition rect = flat.title.rectPosition;
    float position = 0.0f;
    bool scrolling = false;
    bool scrolledBefore = false;
    AnimationNonePainter::drawLowerThirdOnImage(&picture, flat.title, flat.renderer, 0.0, Qt::ZAxis, m_rtlEnabled, rect,
                                                false, false, position, scrolling, scrolledBefore, position, scrolling,
                                                scrolledBefore, AnimationNonePainter::DesignPart);
    drawTextLayer(picture, flat, false, made);
    if (flat.title.showSubtitle)
        drawTextLayer(picture, flat, true, made);
}

void AnimationCustomPainter::drawTextLayer(QImage& picture, AnimationInfo const& flat, bool subtitle,
                                           std::vector<TextLayer>& made)
{
    int const part = subtitle ? AnimationNonePainter::SubtitleTextPart : AnimationNonePainter::TitleTextPart;
    Title const& block = subtitle ? flat.title.subtitle : flat.title.title;
    RectPosition rect = flat.title.rectPosition;
    float position = 0.0f;
    bool scrolling = false;
    bool scrolledBefore = false;
    // No colour: drawn as given, whatever the pen makes of it.
    if (!block.textColor.isValid()) {
        AnimationNonePainter::drawLowerThirdOnImage(&picture, flat.title, flat.renderer, 0.0, Qt::ZAxis, m_rtlEnabled,
                                                    rect, false, false, position, scrolling, scrolledBefore, position,
                                                    scrolling, scrolledBefore, part);
        return;
    }
    TextLayer key;
    key.subtitle = subtitle;
    key.block = block;
    key.block.textColor = Qt::white;
    key.rtl = m_rtlEnabled;
    key.pictureSize = picture.size();
    key.svgSize = flat.renderer->defaultSize();
    key.placed = flat.title.rectPosition;
    auto const same = [&key](TextLayer const& kept) {
        Title const& a = kept.block;
        Title const& b = key.block;
        return kept.subtitle == key.subtitle && kept.rtl == key.rtl && kept.pictureSize == key.pictureSize &&
               kept.svgSize == key.svgSize && kept.placed == key.placed && a.rectPosition == b.rectPosition &&
               a.align == b.align && a.text == b.text && a.font == b.font;
    };

    bool found = false;
    {
        std::lock_guard<std::mutex> const guard(m_picturesMutex);
        auto const kept = std::find_if(m_textLayers.begin(), m_textLayers.end(), same);
        if (kept != m_textLayers.end()) {
            found = true;
            key.image = kept->image; // shared, not copied
            key.offset = kept->offset;
        }
    }
    if (!found) {
        // Opaque white on transparent: every pixel holds the text's coverage in each of its channels.
        QImage layer(picture.size(), QImage::Format_ARGB32_Premultiplied);
        if (layer.isNull())
            return;
        layer.fill(Qt::transparent);
        MetaInfo white = flat.title;
        (subtitle ? white.subtitle : white.title).textColor = key.block.textColor;
        AnimationNonePainter::drawLowerThirdOnImage(&layer, white, flat.renderer, 0.0, Qt::ZAxis, m_rtlEnabled, rect,
                                                    false, false, position, scrolling, scrolledBefore, position,
                                                    scrolling, scrolledBefore, part);
        // Kept as the coverage alone, cut to the pixels the text covers, so that laying it over a picture touches
        // no more.
        int const width = layer.width();
        int const height = layer.height();
        int top = height;
        int bottom = -1;
        int left = width;
        int right = -1;
        for (int y = 0; y < height; ++y) {
            QRgb const* const line = reinterpret_cast<QRgb const*>(layer.constScanLine(y));
            int first = 0;
            while (first < width && line[first] == 0)
                ++first;
            if (first == width)
                continue;
            int last = width - 1;
            while (line[last] == 0)
                --last;
            top = std::min(top, y);
            bottom = y;
            left = std::min(left, first);
            right = std::max(right, last);
        }
        if (bottom >= 0) {
            key.offset = QPoint(left, top);
            key.image =
                layer.copy(left, top, right - left + 1, bottom - top + 1).convertToFormat(QImage::Format_Alpha8);
        }
        made.push_back(key);
    }
    if (key.image.isNull())
        return;
    blendCoverage(picture, key.image, key.offset, block.textColor);
}

void AnimationCustomPainter::dropFramePictures()
{
    std::lock_guard<std::mutex> const guard(m_picturesMutex);
    m_pictures.clear();
    m_textLayers.clear();
    m_placedLooksShared = -1;
    m_pictureBytes = 0;
}

bool AnimationCustomPainter::framesShareFewLooks() const
{
    constexpr std::size_t fewLooks = 4;
    std::vector<AnimationInfo const*> looks;
    auto const sameLook = [](AnimationInfo const& a, AnimationInfo const& b) {
        return a.renderer == b.renderer && a.title.rectPosition.width == b.title.rectPosition.width &&
               a.title.title.textColor == b.title.title.textColor &&
               a.title.title.backgroundColor == b.title.title.backgroundColor &&
               a.title.subtitle.textColor == b.title.subtitle.textColor &&
               a.title.subtitle.backgroundColor == b.title.subtitle.backgroundColor;
    };
    for (auto const* list : {&m_frames, &m_backFrames}) {
        for (AnimationInfo const& frame : *list) {
            if (std::none_of(looks.begin(), looks.end(),
                             [&](AnimationInfo const* look) { return sameLook(*look, frame); })) {
                if (looks.size() == fewLooks)
                    return false;
                looks.push_back(&frame);
            }
        }
    }
    return !looks.empty();
}

std::size_t AnimationCustomPainter::framePictureBytes() const
{
    std::lock_guard<std::mutex> const guard(m_picturesMutex);
    return m_pictureBytes;
}

} // namespace core::video::lower_third

#include "moc_animation_custom_painter.cpp"
