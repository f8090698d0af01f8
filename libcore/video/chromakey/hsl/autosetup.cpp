/*
 * Finds a green or blue screen in a picture and describes it as hue, saturation and lightness
 * filters. The distinct colours are counted, greyish, dark and bright ones set aside, and the
 * larger of the green and blue groups chosen. Colours near that screen's reference become the key
 * colours, and a box is drawn around them in hue, saturation and lightness. The box is then shrunk
 * face by face while that excludes more foreign pixels than key pixels, and its bounds become the
 * filters.
 */
#include "libcore/video/chromakey/hsl/autosetup.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace core::video::chromakey::hsl {

namespace {

// One distinct colour with its pixel count. The colour has its alpha bits cleared, hue is in
// degrees from 0 to 359, and the other channels run from 0 to 255.
struct KeyColor
{
    std::uint32_t color = 0;
    std::int32_t count = 0;
    std::uint16_t hue = 0;
    std::uint8_t saturation = 0;
    std::uint8_t lightness = 0;
    std::uint8_t luma = 0;
    std::uint8_t cb = 0;
    std::uint8_t cr = 0;
};

// A reference point in the Cb/Cr plane, the greatest distance a key colour may have from it, the
// least distance it must keep from grey, and how many standard deviations beyond the mean distance
// are still accepted.
struct Screen
{
    double cb;
    double cr;
    double maxDistance;
    double minGreyDistance;
    double spread;
};

Screen const greenScreen{44, 22, 127.5, 15.75, 3.35};
Screen const blueScreen{235, 83, 116, 12.75, 3.35};

// Pure green (0, 255, 0) gives hue 120, saturation 255, lightness 127, Cb 44 and Cr 22, which is
// exactly the reference point of greenScreen.
KeyColor describe(std::uint32_t color)
{
    KeyColor record;
    record.color = color;
    int const r = qRed(color), g = qGreen(color), b = qBlue(color);
    double const rf = r / 255.0, gf = g / 255.0, bf = b / 255.0;
    double const max = std::max({rf, gf, bf}), min = std::min({rf, gf, bf});
    double const delta = max - min;
    double const sum = max + min;
    // Greys keep hue and saturation 0. For the others the sum lies strictly between 0 and 2, so
    // the saturation's divisor cannot be zero.
    if (delta > 0.0) {
        double sector;
        if (rf == max)
            sector = (gf - bf) / delta;
        else if (gf == max)
            sector = (bf - rf) / delta + 2.0;
        else
            sector = (rf - gf) / delta + 4.0;
        // Reds leaning to blue have a negative sector: -0.5 gives -30, and adding 360 turns it
        // into 330.
        record.hue = std::uint16_t((int(sector * 60.0) + 360) % 360);
        record.saturation = std::uint8_t(std::clamp(int(delta / (1.0 - std::abs(sum - 1.0)) * 255.0), 0, 255));
    }
    record.lightness = std::uint8_t(std::clamp(int(sum * 0.5 * 255.0), 0, 255));
    record.luma = std::uint8_t((299 * r + 587 * g + 114 * b) / 1000);
    // The integer formula stays within 1 to 255, so Cb and Cr need no clamping before the cast.
    record.cb = std::uint8_t((5000 * b - 1687 * r - 3313 * g) / 10000 + 128);
    record.cr = std::uint8_t((5000 * r - 4187 * g - 813 * b) / 10000 + 128);
    return record;
}

// Every distinct colour of the opaque enough pixels, in first-seen order, with its pixel count.
std::vector<KeyColor> allColors(QImage const& image)
{
    std::vector<KeyColor> colors;
    if (image.isNull())
        return colors;
    QImage const argb = image.convertToFormat(QImage::Format_ARGB32);
    std::unordered_map<std::uint32_t, std::size_t> index;
    for (int y = 0; y < argb.height(); ++y) {
        auto const* line = reinterpret_cast<QRgb const*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) < 128)
                continue;
            // Without alpha, pixels of one colour but different opacity count together, and the
            // value can index the 24-bit table in findAutosetupFilter.
            std::uint32_t const color = line[x] & 0x00ffffffu;
            // The map holds positions in the vector, so the order of the result does not depend on
            // hashing.
            auto const [it, added] = index.try_emplace(color, colors.size());
            if (added)
                colors.push_back(describe(color));
            ++colors[it->second].count;
        }
    }
    return colors;
}

double referenceDistance(KeyColor const& c, Screen const& screen)
{
    return std::hypot(c.cb - screen.cb, c.cr - screen.cr);
}

// Two passes: fixed limits first, then a cut at the pixel-weighted mean distance plus spread
// standard deviations. With 99 pixels at distance 10 and one at 110, the mean is 11 and the
// deviation about 9.95, so the green limit is about 44.3 and the stray colour goes.
std::vector<KeyColor> keyColorsOf(std::vector<KeyColor> const& candidates, Screen const& screen)
{
    std::vector<KeyColor> passed;
    std::vector<double> distances;
    for (auto const& c : candidates) {
        double const d = referenceDistance(c, screen);
        double const fromGrey = std::hypot(c.cb - 127.0, c.cr - 127.0);
        if (d <= screen.maxDistance && fromGrey >= screen.minGreyDistance) {
            passed.push_back(c);
            distances.push_back(d);
        }
    }
    // Returns before the division below, whose total would be 0.
    if (passed.empty())
        return passed;
    double total = 0.0, weighted = 0.0;
    for (std::size_t i = 0; i < passed.size(); ++i) {
        total += passed[i].count;
        weighted += passed[i].count * distances[i];
    }
    double const mean = weighted / total;
    double squares = 0.0;
    for (std::size_t i = 0; i < passed.size(); ++i)
        squares += passed[i].count * (mean - distances[i]) * (mean - distances[i]);
    double const limit = mean + screen.spread * std::sqrt(squares / total);
    std::vector<KeyColor> kept;
    for (std::size_t i = 0; i < passed.size(); ++i) {
        if (distances[i] <= limit)
            kept.push_back(passed[i]);
    }
    return kept;
}

// Bounds inclusive: hue low/high, saturation low/high, lightness low/high.
struct Box
{
    int low[3] = {0, 0, 0};
    int high[3] = {0, 0, 0};
};

int channel(KeyColor const& c, int which)
{
    return which == 0 ? c.hue : which == 1 ? c.saturation : c.lightness;
}

bool inside(Box const& box, KeyColor const& c)
{
    for (int which = 0; which < 3; ++which) {
        int const v = channel(c, which);
        if (v < box.low[which] || v > box.high[which])
            return false;
    }
    return true;
}

// Turns inclusive bounds into a centre and a width on a 0 to 1 scale. Saturation 100 to 200 gives
// centre 150 / 255 = 0.588 and width 101 / 255 = 0.396. The width never falls below two steps, so
// a single value still makes a usable filter.
Filter filterOf(int low, int high, double scale)
{
    Filter filter;
    filter.center = (low + high) / 2.0 / scale;
    filter.width = std::max(2.0 / scale, (std::abs(high - low) + 1) / scale);
    filter.lowerFalloff = 0.05;
    filter.upperFalloff = 0.05;
    return filter;
}

} // namespace

// Drops the screenFound flag, so a caller of this form cannot tell a measured screen from the
// fixed filter.
std::array<Filter, 3> getAutosetupFilter(QImage const& image)
{
    return findAutosetupFilter(image).filters;
}

AutosetupResult findAutosetupFilter(QImage const& image)
{
    std::vector<KeyColor> const colors = allColors(image);

    std::vector<KeyColor> candidates;
    for (auto const& c : colors) {
        // Weakly saturated, very dark and very bright colours have no dependable hue and could not
        // identify a screen.
        if (c.saturation > 41 && c.lightness > 24 && c.lightness <= 225)
            candidates.push_back(c);
    }
    long long green = 0, blue = 0;
    for (auto const& c : candidates) {
        // Reddish colours, skin tones among them, take no part in the vote between green and blue.
        if (c.cr > 140)
            continue;
        (c.cb < 129 ? green : blue) += c.count;
    }
    // A tie, including 0 against 0, goes to green.
    bool const blueWins = green < blue;
    if (blueWins) {
        // With a blue screen, greenish hues are removed first, since the wide distance limit alone
        // could let some of them in.
        candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                        [](KeyColor const& c) { return c.hue >= 90 && c.hue <= 165; }),
                         candidates.end());
    }
    std::vector<KeyColor> const keys = keyColorsOf(candidates, blueWins ? blueScreen : greenScreen);

    // Membership by a bit per 24-bit colour: a frame holds up to millions of distinct ones.
    std::vector<bool> isKey(std::size_t(1) << 24);
    for (auto const& c : keys)
        isKey[c.color] = true;

    Box box;
    if (!keys.empty()) {
        for (int which = 0; which < 3; ++which) {
            // Starts from a real key colour; starting from 0 would pin the lower bounds there.
            box.low[which] = channel(keys.front(), which);
            box.high[which] = box.low[which];
        }
        for (auto const& c : keys) {
            for (int which = 0; which < 3; ++which) {
                box.low[which] = std::min(box.low[which], channel(c, which));
                box.high[which] = std::max(box.high[which], channel(c, which));
            }
        }
    }

    // What the key colours hold at each value of each channel, whether inside the box or not.
    std::vector<long long> keyCounts[3] = {std::vector<long long>(360), std::vector<long long>(256),
                                           std::vector<long long>(256)};
    for (auto const& c : keys) {
        for (int which = 0; which < 3; ++which)
            keyCounts[which][std::size_t(channel(c, which))] += c.count;
    }
    // Colours that are not key colours yet fall inside the box, so the filters would wrongly
    // remove them. Those rejected by the saturation and lightness test count as well.
    std::vector<KeyColor> intruders;
    for (auto const& c : colors) {
        if (!isKey[c.color] && inside(box, c))
            intruders.push_back(c);
    }

    while (!intruders.empty()) {
        // Faces in the order hue low, hue high, saturation low, saturation high, lightness low, lightness high.
        long long scores[6] = {0, 0, 0, 0, 0, 0};
        // An intruder scores for each face it lies on, so one in a corner counts for several.
        for (auto const& c : intruders) {
            for (int which = 0; which < 3; ++which) {
                int const v = channel(c, which);
                if (v == box.low[which])
                    scores[2 * which] += c.count;
                if (v == box.high[which])
                    scores[2 * which + 1] += c.count;
            }
        }
        int best = 0;
        for (int face = 0; face < 6; ++face) {
            int const which = face / 2;
            int const bound = face % 2 == 0 ? box.low[which] : box.high[which];
            auto const& counts = keyCounts[which];
            // A face's score is the intruder pixels moving it would exclude, less the key pixels
            // at that value. With 500 intruder and 120 key pixels at hue 95, the low hue face
            // scores 380; if no other face scores higher, the bound moves to 96.
            if (bound >= 0 && bound < int(counts.size()))
                scores[face] -= counts[std::size_t(bound)];
            if (scores[face] > scores[best])
                best = face;
        }
        // Stops when no move gains more than it loses. A positive score needs an intruder on that
        // face, so each round removes at least one and the loop must end.
        if (scores[best] <= 0)
            break;
        if (best % 2 == 0)
            ++box.low[best / 2];
        else
            --box.high[best / 2];
        intruders.erase(
            std::remove_if(intruders.begin(), intruders.end(), [&box](KeyColor const& c) { return !inside(box, c); }),
            intruders.end());
    }

    // The hue range reaches 12 degrees past the screen's highest hue. Its low end stays at the screen's lowest hue:
    // raised too, it would leave the screen's own first hues on the filter's ramp, and a screen whose colours crowd
    // there (a blue screen seen through the key's blur) would stay partly opaque. The box of no screen at all keeps
    // its fixed filter.
    int const hueLow = keys.empty() ? box.low[0] + 4 : box.low[0];
    AutosetupResult result;
    // With no screen found the box is all zeros: hue runs from 4 to 12, giving centre 8 / 359 and
    // width 9 / 359, and the other two filters sit at 0 with width 2 / 255.
    result.filters = {filterOf(hueLow, box.high[0] + 12, 359.0), filterOf(box.low[1], box.high[1], 255.0),
                      filterOf(box.low[2], box.high[2], 255.0)};
    result.screenFound = !keys.empty();
    return result;
}

} // namespace core::video::chromakey::hsl
