// The drawing of one title image and the fitting of its fonts, shared by every painter and the package thumbnails.

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/read_write_lockers.h"
#include "libcore/video/text/draw_text.h"
#include "libcore/video/titles/animation_none_painter.h"
#include "libcore/video/titles/title_drawing_p.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRectF>
#include <QSvgRenderer>
#include <QTextOption>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

namespace core::video::lower_third {

namespace {

constexpr double minPointSize = 0.5;
constexpr double maxPointSize = 1638.0;
// The ticker speed of a title text that does not fit its block.
constexpr int scrollSpeed = 20;
// Text boxes further out than this (in pixels of the image) are not drawn: no picture is that large, and Qt's
// rasteriser works in fixed point, which coordinates of package values such as 1e308 would overflow.
constexpr double maxTextCoordinate = double(1 << 22);

bool isFinite(QRectF const& rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

bool isWithinReach(QRectF const& rect)
{
    return isFinite(rect) && std::abs(rect.x()) <= maxTextCoordinate && std::abs(rect.y()) <= maxTextCoordinate &&
           std::abs(rect.width()) <= maxTextCoordinate && std::abs(rect.height()) <= maxTextCoordinate;
}

// The process-wide cache of fitted fonts. It is made on first use and never destroyed, so that a painter still
// drawing on another thread while the program ends finds it in place.
struct FontCache
{
    QReadWriteLock lock; // non-recursive; guards the rest
    QHash<FontCacheKey, detail::FittedFont> fonts;
    // The last title and subtitle stored: the same title drawn frame after frame is answered before the table.
    FontCacheKey lastTitleKey;
    detail::FittedFont lastTitle;
    bool hasLastTitle = false;
    FontCacheKey lastSubtitleKey;
    detail::FittedFont lastSubtitle;
    bool hasLastSubtitle = false;

    // The entry of key, or null; under the lock (for reading is enough: nothing is written).
    detail::FittedFont const* find(FontCacheKey const& key) const
    {
        if (hasLastTitle && key == lastTitleKey)
            return &lastTitle;
        if (hasLastSubtitle && key == lastSubtitleKey)
            return &lastSubtitle;
        auto const found = fonts.constFind(key);
        return found == fonts.constEnd() ? nullptr : &found.value();
    }
};

FontCache& fontCache()
{
    static FontCache* const cache = new FontCache;
    return *cache;
}

enum class Memo
{
    Title,
    Subtitle
};

void insertFontCache(Memo memo, QFont const& font, QString const& text, double height, detail::FittedFont const& fitted)
{
    if (!std::isfinite(height))
        return;
    FontCacheKey const key(font, text, height);
    FontCache& cache = fontCache();
    core::misc::WriteLocker const locker(cache.lock);
    // Emptied rather than trimmed: a table this full holds texts of long ago.
    if (cache.fonts.size() > detail::maxFontCacheEntries)
        cache.fonts.clear();
    cache.fonts.insert(key, fitted);
    if (memo == Memo::Title) {
        cache.lastTitleKey = key;
        cache.lastTitle = fitted;
        cache.hasLastTitle = true;
    } else {
        cache.lastSubtitleKey = key;
        cache.lastSubtitle = fitted;
        cache.hasLastSubtitle = true;
    }
}

// A broken picture would otherwise be reported in every frame. Each renderer (one per painter or thumbnail) is
// reported once; the list holds weak references, so a renderer made later at a freed one's address is reported too.
void reportOncePerRenderer(std::shared_ptr<QSvgRenderer> const& renderer, QString const& problem, QString const& path)
{
    static std::mutex* const mutex = new std::mutex;
    static auto* const reported = new std::vector<std::weak_ptr<QSvgRenderer>>;
    constexpr std::size_t maxRemembered = 256;
    bool first = false;
    {
        std::lock_guard<std::mutex> const guard(*mutex);
        reported->erase(std::remove_if(reported->begin(), reported->end(),
                                       [](std::weak_ptr<QSvgRenderer> const& seen) { return seen.expired(); }),
                        reported->end());
        auto const same = [&renderer](std::weak_ptr<QSvgRenderer> const& seen) {
            return !seen.owner_before(renderer) && !renderer.owner_before(seen);
        };
        if (reported->size() < maxRemembered && std::none_of(reported->begin(), reported->end(), same)) {
            reported->push_back(renderer);
            first = true;
        }
    }
    if (first)
        VZ_LOG(P7::Warning, vz::log::Channel::Titles) << "The title of \"" << path << "\" is not drawn: " << problem;
}

// The width that decides whether a text scrolls: measured without a device, as the ticker's step is.
int measuredWidth(QFont const& font, QString const& text)
{
    return QFontMetrics(font).boundingRect(text).width();
}

struct BlockScroll
{
    bool mayScroll;
    float& position;
    bool& scrolling;
    bool& scrolledBefore;
};

text::Alignment tickerAlignment(TextAlign align)
{
    switch (align) {
    case TextAlign::Left:
        return text::Alignment::Left;
    case TextAlign::Right:
        return text::Alignment::Right;
    default:
        return text::Alignment::Center;
    }
}

Qt::Alignment stillAlignment(TextAlign align)
{
    switch (align) {
    case TextAlign::Left:
        return Qt::AlignLeft;
    case TextAlign::Right:
        return Qt::AlignRight;
    default:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    }
}

void drawBlock(QPainter* painter, QRectF const& svgRect, Title const& block, bool rtlEnabled, BlockScroll scroll,
               Memo memo)
{
    if (!painter || !painter->isActive())
        return;
    QPen pen = painter->pen();

    RectPosition const& b = block.rectPosition;
    double const u = rtlEnabled ? 1.0 - b.x - b.width : b.x;
    QRectF const textRect(svgRect.x() + u * svgRect.width(),
                          svgRect.y() + b.y * svgRect.height() - b.height * svgRect.height(), b.width * svgRect.width(),
                          b.height * svgRect.height());
    if (!isWithinReach(textRect))
        return;

    detail::FittedFont fitted;
    if (!detail::findFittedFont(block.font, block.text, textRect.height(), fitted)) {
        if (std::abs(textRect.height()) < 0.0001)
            return;
        if (!binarySearch(painter->device(), block.font, block.text, textRect.height(), fitted.font))
            return;
        fitted.textWidth = measuredWidth(fitted.font, block.text);
        insertFontCache(memo, block.font, block.text, textRect.height(), fitted);
    }

    painter->setFont(fitted.font);
    pen.setColor(block.textColor);
    painter->setPen(pen);

    // Measuring a line costs about a third of drawing it: the width is measured once per fitted font and kept
    // with it (fonts stored by the thumbnails come without one, and get it at their first drawing here).
    if (scroll.mayScroll && fitted.textWidth < 0) {
        fitted.textWidth = measuredWidth(fitted.font, block.text);
        detail::rememberTextWidth(block.font, block.text, textRect.height(), fitted.font, fitted.textWidth);
    }
    if (scroll.mayScroll && fitted.textWidth > textRect.width()) {
        scroll.scrolling = true;
        text::drawText(painter, textRect, block.text, text::ScrollingType::HorizontalRightToLeft,
                       tickerAlignment(block.align), scroll.position, scrollSpeed);
        return;
    }
    if (scroll.scrolling)
        scroll.scrolledBefore = true;
    scroll.scrolling = false;
    // One line, as it was fitted: the option's default word wrap would break a text too wide for its block into
    // lines below it, leaving only the first word in view; unwrapped, it runs on past the block.
    QTextOption option(stillAlignment(block.align));
    option.setWrapMode(QTextOption::NoWrap);
    painter->drawText(textRect, block.text, option);
}

TextScrolling mirrored(TextScrolling scrolling)
{
    switch (scrolling) {
    case TextScrolling::LeftToRight:
        return TextScrolling::RightToLeft;
    case TextScrolling::RightToLeft:
        return TextScrolling::LeftToRight;
    default:
        return scrolling;
    }
}

} // namespace

FontCacheKey::FontCacheKey(QFont const& font, QString const& text, double height)
    : font(font), text(text), height(height), heightStep(std::floor(height * 10000.0))
{}

bool FontCacheKey::operator==(FontCacheKey const& other) const
{
    return heightStep == other.heightStep && font.family() == other.font.family() &&
           font.style() == other.font.style() && font.weight() == other.font.weight() && text == other.text;
}

uint qHash(FontCacheKey const& key, uint seed)
{
    // Only what the comparison reads: qHash of the whole QFont would also read the point size.
    uint const fontHash = ::qHash(key.font.family(), seed) + uint(key.font.style()) * 7u + uint(key.font.weight());
    return fontHash + ::qHash(key.text, seed) + ::qHash(std::floor(key.heightStep / 10.0), seed);
}

std::size_t detail::fontCacheEntryCount()
{
    FontCache& cache = fontCache();
    core::misc::ReadLocker const locker(cache.lock);
    return std::size_t(cache.fonts.size());
}

bool detail::findFittedFont(QFont const& font, QString const& text, double height, FittedFont& result)
{
    if (!std::isfinite(height))
        return false;
    FontCacheKey const key(font, text, height);
    FontCache& cache = fontCache();
    core::misc::ReadLocker const locker(cache.lock);
    FittedFont const* const found = cache.find(key);
    if (!found)
        return false;
    result = *found;
    return true;
}

void detail::rememberTextWidth(QFont const& font, QString const& text, double height, QFont const& fitted,
                               int textWidth)
{
    if (!std::isfinite(height))
        return;
    FontCacheKey const key(font, text, height);
    FontCache& cache = fontCache();
    core::misc::WriteLocker const locker(cache.lock);
    // Every entry of the key that still holds the font that was measured: the memo and the table alike.
    auto const remember = [&](FittedFont& entry) {
        if (entry.font == fitted)
            entry.textWidth = textWidth;
    };
    if (cache.hasLastTitle && key == cache.lastTitleKey)
        remember(cache.lastTitle);
    if (cache.hasLastSubtitle && key == cache.lastSubtitleKey)
        remember(cache.lastSubtitle);
    auto const found = cache.fonts.find(key);
    if (found != cache.fonts.end())
        remember(found.value());
}

bool hasFontCache(QFont const& font, QString const& text, double height, QFont& result)
{
    detail::FittedFont found;
    if (!detail::findFittedFont(font, text, height, found))
        return false;
    result = found.font;
    return true;
}

void insertTitleFontCache(QFont const& font, QString const& text, double height, QFont const& fitted)
{
    insertFontCache(Memo::Title, font, text, height, detail::FittedFont{fitted, -1});
}

void insertSubtitleFontCache(QFont const& font, QString const& text, double height, QFont const& fitted)
{
    insertFontCache(Memo::Subtitle, font, text, height, detail::FittedFont{fitted, -1});
}

int getHeightFromFontPointSize(QPaintDevice* device, QFont const& font, QString const& text, double pointSize)
{
    QFont sized(font);
    sized.setPointSizeF(pointSize);
    QFontMetrics const metrics = device ? QFontMetrics(sized, device) : QFontMetrics(sized);
    QRect const bounds = metrics.boundingRect(text);
    return bounds.bottom() - bounds.top() + 1;
}

bool binarySearch(QPaintDevice* device, QFont const& font, QString const& text, double height, QFont& result)
{
    result = font;
    if (std::isnan(height))
        return false;
    // A height beyond any int is taller than the largest size anyway.
    int const target = height >= double(std::numeric_limits<int>::max())   ? std::numeric_limits<int>::max()
                       : height <= double(std::numeric_limits<int>::min()) ? std::numeric_limits<int>::min()
                                                                           : int(height);
    auto const g = [&](double size) { return getHeightFromFontPointSize(device, font, text, size); };

    int const smallest = g(minPointSize);
    if (smallest > target) {
        result.setPointSizeF(minPointSize);
        return false;
    }
    if (smallest == target) {
        result.setPointSizeF(minPointSize);
        return true;
    }
    if (g(maxPointSize) <= target) {
        result.setPointSizeF(maxPointSize);
        return true;
    }

    double low = minPointSize;
    double high = maxPointSize;
    double mid = 819.25;
    int midHeight = g(mid);
    int lowInteger = 0;
    int midInteger = 819;
    // The bounds halve each round and the loop ends when their integer parts meet, so about a dozen rounds; the
    // cap only guards against a measurement that is not monotonic.
    for (int round = 0; round < 64 && midInteger != int(high) && midHeight != target; ++round) {
        if (midHeight > target) {
            double const next = low + (mid - low) / 2.0;
            midHeight = g(next);
            high = mid;
            mid = next;
            midInteger = int(mid);
            if (lowInteger == midInteger)
                break;
        } else {
            lowInteger = int(mid);
            double const next = mid + (high - mid) / 2.0;
            midHeight = g(next);
            low = mid;
            mid = next;
            midInteger = int(mid);
            if (midInteger == lowInteger)
                break;
        }
    }
    result.setPointSizeF(mid);
    return true;
}

void AnimationNonePainter::drawLowerThirdOnImage(QImage* image, MetaInfo const& metaInfo,
                                                 std::shared_ptr<QSvgRenderer> const& renderer, double angle,
                                                 Qt::Axis axis, bool rtlEnabled, RectPosition& rect,
                                                 bool titleMayScroll, bool subtitleMayScroll, float& titlePosition,
                                                 bool& titleScrolling, bool& titleScrolledBefore,
                                                 float& subtitlePosition, bool& subtitleScrolling,
                                                 bool& subtitleScrolledBefore, int parts)
{
    if (!renderer || metaInfo.vzlt2Path.isEmpty() || !image || image->isNull())
        return;
    if (!renderer->isValid()) {
        reportOncePerRenderer(renderer, QStringLiteral("its picture could not be read"), metaInfo.vzlt2Path);
        return;
    }
    QSize const svgSize = renderer->defaultSize();
    if (svgSize.width() <= 0 || svgSize.height() <= 0) {
        reportOncePerRenderer(
            renderer, QStringLiteral("its picture has no area (%1 x %2)").arg(svgSize.width()).arg(svgSize.height()),
            metaInfo.vzlt2Path);
        return;
    }

    MetaInfo title = metaInfo;
    if (rtlEnabled) {
        title.textScrolling = mirrored(title.textScrolling);
        title.title.align = mirrored(title.title.align);
        title.subtitle.align = mirrored(title.subtitle.align);
    }

    double const imageWidth = image->width();
    double const imageHeight = image->height();
    double const aspect = double(svgSize.width()) / double(svgSize.height());
    double const w = imageWidth * title.rectPosition.width;
    double const h = w / aspect;
    double const left = title.rectPosition.x * imageWidth;
    double const top = title.rectPosition.y * imageHeight - h;
    if (!std::isfinite(w) || !std::isfinite(h) || !std::isfinite(left) || !std::isfinite(top)) {
        reportOncePerRenderer(renderer, QStringLiteral("its rectangle is out of range"), metaInfo.vzlt2Path);
        return;
    }
    if (std::abs(imageHeight) > 1e-10)
        rect.height = h / imageHeight;
    if (w <= 0.0)
        return;

    QPainter painter(image);
    if (!painter.isActive())
        return;
    // Qt 5.15's raster engine antialiases at its best with Antialiasing alone (HighQualityAntialiasing is gone).
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Whatever the rectangle's size, nothing is painted outside the image.
    painter.setClipRect(QRectF(0.0, 0.0, imageWidth, imageHeight));
    painter.translate(left, top);
    QRectF svgRect(0.0, 0.0, w, h);

    bool const rotated = axis != Qt::ZAxis || std::abs(angle) > 1e-10;
    if (rotated) {
        painter.translate(w / 2.0, h / 2.0);
        svgRect = QRectF(-w / 2.0, -h / 2.0, w, h);
        QTransform transform = painter.transform();
        transform.rotate(angle, axis);
        painter.setTransform(transform);
    }

    if (!(parts & DesignPart)) {
        // Texts alone.
    } else if (rtlEnabled) {
        // Only the background is mirrored: the texts keep reading forwards.
        painter.save();
        QRectF mirroredRect = svgRect;
        if (!rotated) {
            painter.translate(w / 2.0, h / 2.0);
            mirroredRect = QRectF(-w / 2.0, -h / 2.0, w, h);
        }
        QTransform transform = painter.transform();
        transform.rotate(180.0, Qt::YAxis);
        painter.setTransform(transform);
        renderer->render(&painter, mirroredRect);
        painter.restore();
    } else {
        renderer->render(&painter, svgRect);
    }

    if (parts & TitleTextPart)
        drawTitle(&painter, svgRect, title, rtlEnabled, titleMayScroll, titlePosition, titleScrolling,
                  titleScrolledBefore);
    if (parts & SubtitleTextPart)
        drawSubtitle(&painter, svgRect, title, rtlEnabled, subtitleMayScroll, subtitlePosition, subtitleScrolling,
                     subtitleScrolledBefore);
}

void AnimationNonePainter::drawTitle(QPainter* painter, QRectF const& svgRect, MetaInfo const& metaInfo,
                                     bool rtlEnabled, bool mayScroll, float& position, bool& scrolling,
                                     bool& scrolledBefore)
{
    drawBlock(painter, svgRect, metaInfo.title, rtlEnabled, BlockScroll{mayScroll, position, scrolling, scrolledBefore},
              Memo::Title);
}

void AnimationNonePainter::drawSubtitle(QPainter* painter, QRectF const& svgRect, MetaInfo const& metaInfo,
                                        bool rtlEnabled, bool mayScroll, float& position, bool& scrolling,
                                        bool& scrolledBefore)
{
    if (!metaInfo.showSubtitle)
        return;
    drawBlock(painter, svgRect, metaInfo.subtitle, rtlEnabled,
              BlockScroll{mayScroll, position, scrolling, scrolledBefore}, Memo::Subtitle);
}

} // namespace core::video::lower_third
