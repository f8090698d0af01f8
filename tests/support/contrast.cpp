/*
 * Measures how strongly colours in a picture stand out from their ground, and how far two pictures
 * differ. The ratios rest on relative luminance, computed from linearised sRGB channels.
 * measureTextContrast finds ground and ink by a vote over similar colours and a neighbour test,
 * while inkOnGround counts exact colours without either. The functions share no state and leave
 * the pictures they are given unchanged.
 */
#include "tests/support/contrast.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <vector>

namespace test_support {

namespace {

// Turns an 8-bit sRGB channel into linear light from 0 to 1. Values up to 10 take the straight
// segment (10 / 255 is about 0.039), and 11 is the first on the curve.
double linearChannel(int value)
{
    double const c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Colours in one step of this many levels per channel are one colour for the background's vote.
constexpr int backgroundBucket = 6;
// Pixels this close to the background in contrast are ground, not ink.
constexpr double inkContrast = 1.15;

// Each channel divided by 6 gives 0 to 42 and so fits its own byte: (30, 31, 35) becomes 5, 5, 5,
// the key 0x050505. Keys are never negative, which leaves -1 free to mean no bucket. Alpha is
// ignored.
int bucketOf(QRgb pixel)
{
    return (qRed(pixel) / backgroundBucket) << 16 | (qGreen(pixel) / backgroundBucket) << 8 |
           (qBlue(pixel) / backgroundBucket);
}

} // namespace

double relativeLuminance(QColor const& color)
{
    QColor const rgb = color.toRgb();
    // The weights add up to 1, so white gives 1 and black 0.
    return 0.2126 * linearChannel(rgb.red()) + 0.7152 * linearChannel(rgb.green()) + 0.0722 * linearChannel(rgb.blue());
}

double contrastRatio(QColor const& first, QColor const& second)
{
    double const a = relativeLuminance(first);
    double const b = relativeLuminance(second);
    // Larger over smaller makes the order of the arguments irrelevant and keeps the result at 1 or
    // above; the 0.05 also keeps the divisor from being zero.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

TextContrast measureTextContrast(QImage const& image, QRect const& rect)
{
    TextContrast result;
    // The scan lines are read as QRgb words below, which holds only for a 32-bit format like this
    // one.
    QImage const picture = image.convertToFormat(QImage::Format_ARGB32);
    // Clipping keeps the raw scan line indexes inside the picture.
    QRect const area = rect.intersected(picture.rect());
    if (area.isEmpty())
        return result;

    // The background: the most frequent exact colour of the most frequent bucket, so that the anti-aliased edges
    // next to the ground do not tint it.
    QHash<int, int> buckets;
    // Both tallies count the same opaque pixels: the buckets choose the winning group, the exact
    // colours then name one member of it.
    QHash<QRgb, int> colours;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb const* const line = reinterpret_cast<QRgb const*>(picture.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qAlpha(line[x]) != 255)
                continue;
            ++buckets[bucketOf(line[x])];
            ++colours[line[x]];
        }
    }
    if (colours.isEmpty())
        return result;
    // Take 40 pixels of one ink colour and two ground shades of 30 each in one bucket: the ground
    // wins with 60, although the ink is the most frequent single colour.
    int bestBucket = -1, bestCount = 0;
    for (auto it = buckets.cbegin(); it != buckets.cend(); ++it)
        if (it.value() > bestCount) {
            bestCount = it.value();
            bestBucket = it.key();
        }
    QRgb ground = 0;
    int groundCount = 0;
    // Only colours of the winning bucket compete here, so the result is a colour the picture
    // really has, not an average.
    for (auto it = colours.cbegin(); it != colours.cend(); ++it)
        if (bucketOf(it.key()) == bestBucket && it.value() > groundCount) {
            groundCount = it.value();
            ground = it.key();
        }
    result.background = QColor(ground);
    double const groundLuminance = relativeLuminance(result.background);

    // The contrast of every pixel of the area to the ground; ink is what stands out of it at all.
    int const width = area.width();
    int const height = area.height();
    // Row by row, indexed from the area's corner rather than the picture's. The starting value of
    // 1 is what skipped pixels keep.
    std::vector<double> ratios(size_t(width) * size_t(height), 1.0);
    for (int y = 0; y < height; ++y) {
        QRgb const* const line = reinterpret_cast<QRgb const*>(picture.constScanLine(area.top() + y));
        for (int x = 0; x < width; ++x) {
            if (qAlpha(line[area.left() + x]) != 255)
                continue; // nothing is seen of it: it stays at 1, never ink
            double const luminance = relativeLuminance(QColor(line[area.left() + x]));
            // The same formula as contrastRatio, with the ground's luminance computed once instead
            // of for each pixel.
            ratios[size_t(y) * width + x] =
                (std::max(luminance, groundLuminance) + 0.05) / (std::min(luminance, groundLuminance) + 0.05);
        }
    }
    // The bounds check lets the neighbour test ask beyond the edge; what lies outside the area
    // counts as no ink.
    auto isInk = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && ratios[size_t(y) * width + x] >= inkContrast;
    };
    // The text is the strongest ink pixel that touches other ink: a glyph's stroke always does, a stray pixel of
    // something else caught in the rectangle does not.
    int strongestX = -1, strongestY = -1;
    double strongest = 1.0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!isInk(x, y))
                continue;
            // Counted before the neighbour test, so lone pixels are included here even though they
            // cannot become the text colour.
            ++result.inkPixels;
            double const ratio = ratios[size_t(y) * width + x];
            // Being strict, this keeps the first of equally strong pixels and skips the neighbour
            // test for weaker ones.
            if (ratio <= strongest)
                continue;
            // Only the four direct neighbours count; ink that touches at a corner alone is still a
            // stray pixel.
            if (!isInk(x - 1, y) && !isInk(x + 1, y) && !isInk(x, y - 1) && !isInk(x, y + 1))
                continue;
            strongest = ratio;
            strongestX = x;
            strongestY = y;
        }
    // No ink touched other ink: the ratio stays 1, while inkPixels may still count lone pixels.
    if (strongestX < 0) {
        result.text = result.background;
        return result;
    }
    result.text = QColor(picture.pixel(area.left() + strongestX, area.top() + strongestY));
    result.ratio = strongest;
    return result;
}

PictureDifference pictureDifference(QImage const& first, QImage const& second, QRect const& rect, int channelThreshold)
{
    PictureDifference result;
    QImage const a = first.convertToFormat(QImage::Format_ARGB32);
    QImage const b = second.convertToFormat(QImage::Format_ARGB32);
    // The rectangle is not clipped, so total is its full area, and an empty rectangle leaves all
    // the counts at 0.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            ++result.total;
            if (!a.rect().contains(x, y) || !b.rect().contains(x, y)) {
                ++result.differing;
                // A pixel missing from either picture counts as the largest possible change,
                // whatever the threshold.
                result.largestChange = 255;
                continue;
            }
            QRgb const p = a.pixel(x, y);
            QRgb const q = b.pixel(x, y);
            // The channel that moved most decides: from (10, 10, 10) to (10, 30, 10) is a change
            // of 20, which meets a threshold of 16. Alpha counts like a colour.
            int const change = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                         std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            result.largestChange = std::max(result.largestChange, change);
            if (change >= channelThreshold)
                ++result.differing;
        }
    }
    return result;
}

std::ostream& operator<<(std::ostream& os, Reading const& reading)
{
    return os << reading.ink.name().toStdString() << " on " << reading.ground.name().toStdString() << " reads "
              << reading.ratio << ":1";
}

Reading readArea(QImage const& picture, QRect const& area)
{
    TextContrast const measured = measureTextContrast(picture, area);
    // Reading holds the ground before the ink, so the background goes first.
    return Reading{measured.background, measured.text, measured.ratio};
}

std::string InkOnGround::describe() const
{
    return QStringLiteral("ink %1 on %2, %3:1").arg(ink.name(), ground.name()).arg(ratio, 0, 'f', 2).toStdString();
}

InkOnGround inkOnGround(QImage const& picture, QRect const& area, QColor const& groundColor)
{
    // This format makes each pixel opaque, as QColor::rgb() is too, so the counted keys can be
    // compared with the given ground directly.
    QImage const image = picture.convertToFormat(QImage::Format_RGB32);
    QRect const inside = area.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    InkOnGround result;
    if (counts.isEmpty())
        return result;
    QRgb ground = groundColor.rgb();
    // An invalid colour asks for the most frequent one to be found; the search starts from a
    // colour that is present.
    if (!groundColor.isValid()) {
        ground = counts.constBegin().key();
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
            if (it.value() > counts.value(ground))
                ground = it.key();
    }
    result.ground = QColor(ground);
    // An area of one colour ends with ink equal to ground and a ratio of 1.
    result.ink = result.ground;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.key() == ground)
            continue;
        // There is no threshold: a colour one level off the ground is ink, and a given ground that
        // the area lacks makes all its pixels ink.
        result.inkPixels += it.value();
        // Contrast is computed once for each distinct colour, not for each pixel.
        double const ratio = contrastRatio(QColor(it.key()), result.ground);
        if (ratio > result.ratio) {
            result.ratio = ratio;
            result.ink = QColor(it.key());
        }
    }
    return result;
}

InkOnGround inkOnGround(QImage const& picture, QRect const& area)
{
    return inkOnGround(picture, area, QColor());
}

InkOnGround inkOnGround(QImage const& picture)
{
    return inkOnGround(picture, picture.rect());
}

double meanContrast(QImage const& image, QColor const& ground)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += contrastRatio(QColor(image.pixel(x, y)), ground);
    // On a black ground, a half black and half white picture gives (1 + 21) / 2 = 11. The lower
    // bound of 1 avoids dividing by zero, so an empty picture gives 0.
    return sum / std::max(1, image.width() * image.height());
}

double peakContrast(QImage const& image, QColor const& against)
{
    // Starts at the lowest possible ratio, which is also the answer for an empty picture.
    double best = 1.0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            best = std::max(best, contrastRatio(QColor(image.pixel(x, y)), against));
    return best;
}

int differingPixels(QImage const& first, QImage const& second)
{
    if (first.size() != second.size())
        return first.width() * first.height();
    int count = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x) {
            QRgb const p = first.pixel(x, y);
            QRgb const q = second.pixel(x, y);
            // A change of 2 levels is let pass and 3 counts; alpha is not compared.
            if (std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 ||
                std::abs(qBlue(p) - qBlue(q)) > 2)
                ++count;
        }
    return count;
}

QImage overGround(QImage const& picture, QColor const& ground)
{
    QImage seen(picture.size(), QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the ground must be laid before the picture is blended
    // over it.
    seen.fill(ground);
    // The temporary painter ends with this statement, so nothing is still painting on the image
    // when it is returned.
    QPainter(&seen).drawImage(0, 0, picture);
    return seen;
}

} // namespace test_support
