#pragma once

#include <QFont>
#include <QHash>
#include <QString>

#include <cstddef>

// The fitted-font cache is one process-wide table behind one QReadWriteLock: lookups hold it for reading, stores
// and the measured widths for writing, each only for the copy in or out. No other lock is taken under it, and it is
// never held while a font is measured or a text drawn, so painters on any thread and the thumbnails share it freely.

namespace core::video::lower_third {

// Key of the fitted-font cache: the block's font before fitting, the text and the target height in pixels.
//
// Heights count as equal within a ten-thousandth of a pixel. They are compared on a grid of that step (the height
// times 10000, rounded down) rather than by their distance, so that equal keys always hash alike: a distance rule
// is not transitive, and two heights on either side of a hash step would be equal yet land in different buckets.
// The font takes part by family, style and weight alone, in the comparison and in the hash.
struct FontCacheKey
{
    FontCacheKey() = default;
    FontCacheKey(QFont const& font, QString const& text, double height);

    QFont font;
    QString text;
    double height = 0.0;
    double heightStep = 0.0; // floor(height * 10000)

    bool operator==(FontCacheKey const& other) const;
    bool operator!=(FontCacheKey const& other) const { return !(*this == other); }
};

uint qHash(FontCacheKey const& key, uint seed = 0);

namespace detail {

// A fitted font with the width of its text as the drawing measures it (-1 until measured).
struct FittedFont
{
    QFont font;
    int textWidth = -1;
};

// The cache's answer with the measured width; false when the key is not held.
bool findFittedFont(QFont const& font, QString const& text, double height, FittedFont& result);
// Keeps the measured width with every entry of the key that still holds fitted.
void rememberTextWidth(QFont const& font, QString const& text, double height, QFont const& fitted, int textWidth);

// For tests: the number of fonts in the cache's table (the two memos of the last title and subtitle aside).
std::size_t fontCacheEntryCount();

// The table is emptied before a store finds more than this many entries in it.
constexpr int maxFontCacheEntries = 20000;

} // namespace detail

} // namespace core::video::lower_third
