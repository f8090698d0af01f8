/*
 * Checks the search for the font size that fills a given height, and the cache that keeps the
 * fitted fonts. The fitting tests let binarySearch choose a size and then measure text at that
 * size, and a point either side of it, with getHeightFromFontPointSize on the same image. The
 * cache tests store numbered marker fonts, so the font a lookup returns tells which store answered
 * it. The cache outlives a single test, so its entries are kept apart by their texts, and the test
 * of the limit starts counting from whatever is already stored.
 */
#include "libcore/video/titles/animation_none_painter.h"
#include "libcore/video/titles/title_drawing_p.h"

#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <limits>

// Qt needs a QGuiApplication before fonts can be used, hence this choice of test main.
VZ_USE_TEST_MAIN(gui_application);

namespace font_fitting_test {

using core::video::lower_third::binarySearch;
using core::video::lower_third::getHeightFromFontPointSize;
using core::video::lower_third::hasFontCache;
using core::video::lower_third::insertSubtitleFontCache;
using core::video::lower_third::insertTitleFontCache;
namespace detail = core::video::lower_third::detail;

// The frame the fonts are fitted on.
QImage& frame()
{
    // Built on the first call and then shared. The constructor leaves the pixels uninitialised, so
    // use this image for measuring and not for comparing pictures.
    static QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    return image;
}

// Measures on the image the searches are given, so its result can be compared directly with the
// height a search was asked for.
int heightAt(QFont const& font, QString const& text, double pointSize)
{
    return getHeightFromFontPointSize(&frame(), font, text, pointSize);
}

// A font that marks which store an answer came from.
QFont marker(int number)
{
    // The number goes into the family and the size: marker(3) is "Marker 3" at 13 pt. QFont keeps
    // the requested family name even if no such font is installed, so comparing families is enough
    // to tell markers apart.
    QFont font(QStringLiteral("Marker %1").arg(number));
    font.setPointSizeF(10 + number);
    return font;
}

TEST(TitleFontFitting, FittedHeightIsWithinOnePointOfTheTarget)
{
    // The last family makes Qt substitute another font. The search must still succeed, and the
    // fitted font must keep the name that was asked for.
    QString const families[] = {QStringLiteral("Roboto"), QStringLiteral("DejaVu Serif"),
                                QStringLiteral("No Such Family Anywhere")};
    QString const texts[] = {QStringLiteral("Ag"),
                             QStringLiteral("A long title line that runs on well past any block it could be put in"),
                             QString::fromUtf8("Ÿçàé ÅÉ Ñoël")};
    // 30.0 and 30.7 both become the target 30, because the fraction is dropped.
    double const heights[] = {12.0, 30.0, 30.7, 77.0, 150.0, 400.0};
    for (QString const& family : families) {
        for (QString const& text : texts) {
            for (double height : heights) {
                SCOPED_TRACE((family + " / " + text).toStdString() + " / " + std::to_string(height));
                QFont const font(family);
                QFont fitted;
                ASSERT_TRUE(binarySearch(&frame(), font, text, height, fitted));
                EXPECT_EQ(fitted.family(), font.family());
                double const size = fitted.pointSizeF();
                int const target = int(height);
                // The search stops when its bounds' integer parts meet: the bounds lie within a point either side,
                // the lower one no taller than the target and the upper one taller.
                EXPECT_LE(heightAt(font, text, size - 1.0), target);
                // Heights are whole pixels, so sizes close together can measure the same; equality
                // with the target is therefore accepted on both sides.
                EXPECT_GE(heightAt(font, text, size + 1.0), target);
                int const fittedHeight = heightAt(font, text, size);
                // The tolerance grows with the target: 2.72 pixels at 12 and 26 pixels at 400.
                EXPECT_NEAR(fittedHeight, target, 0.06 * target + 2);
            }
        }
    }

    // A picture of the fitted sizes: each line should fill its box.
    QImage picture(900, 520, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    int y = 10;
    // Rows start at y 10, 42, 92 and 189, and the last one ends at 339, well inside the 520 pixels
    // of the picture.
    for (double height : {12.0, 30.0, 77.0, 150.0}) {
        for (QString const& family : {QStringLiteral("Roboto"), QStringLiteral("DejaVu Serif")}) {
            QString const text = QString::fromUtf8("Ag Ÿçàé");
            QFont fitted;
            binarySearch(&picture, QFont(family), text, height, fitted);
            // Roboto goes into the left column and the other family into the right one, which
            // starts at x 460 and ends at 890.
            QRectF const box(family == QLatin1String("Roboto") ? 10 : 460, y, 430, height);
            painter.setPen(Qt::red);
            painter.drawRect(box);
            painter.setFont(fitted);
            painter.setPen(Qt::black);
            QRect const bounds = QFontMetrics(fitted, &picture).boundingRect(text);
            // drawText takes the baseline origin, while bounds is relative to that origin and
            // normally has a negative y. Subtracting its corner puts the top left of the text's
            // bounds on the corner of the box.
            painter.drawText(QPointF(box.x() - bounds.x(), box.y() - bounds.y()), text);
        }
        y += int(height) + 20;
    }
    // The painter is ended before the picture is handed on, so that nothing is still painting on
    // it.
    painter.end();
    test_support::keepPicture(picture, QStringLiteral("fitted_fonts"));
}

TEST(TitleFontFitting, SearchBounds)
{
    QFont const font(QStringLiteral("Roboto"));
    QString const text = QStringLiteral("Ag");
    int const smallest = heightAt(font, text, 0.5);
    // At 0 the first case below would ask for a negative height and repeat the "negative" case
    // instead of testing the edge.
    ASSERT_GT(smallest, 0);
    // fits is the expected return value. pointSize is expected in either outcome: a search that
    // fails still hands back the smallest size, 0.5.
    struct Case
    {
        char const* name;
        double height;
        bool fits;
        double pointSize;
    };
    Case const cases[] = {
        {"shorter than 0.5 pt", smallest - 1.0, false, 0.5},
        {"nothing", 0.0, false, 0.5},
        {"negative", -20.0, false, 0.5},
        {"exactly 0.5 pt", double(smallest), true, 0.5},
        {"exactly 0.5 pt, fraction dropped", smallest + 0.9, true, 0.5},
        {"1638 pt is not enough", double(heightAt(font, text, 1638.0)), true, 1638.0},
        {"far taller", 1e9, true, 1638.0},
        {"beyond any int", 1e300, true, 1638.0},
    };
    // The results stay between 0.5 and 1638 pt. The height 1e300 cannot be converted to int, which
    // C++ leaves undefined, so that case holds the search to its upper bound before any such
    // conversion.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QFont fitted;
        EXPECT_EQ(binarySearch(&frame(), font, text, c.height, fitted), c.fits);
        EXPECT_EQ(fitted.pointSizeF(), c.pointSize);
    }
    QFont fitted;
    EXPECT_FALSE(binarySearch(&frame(), font, text, std::numeric_limits<double>::quiet_NaN(), fitted));
}

TEST(TitleFontCache, KeysMatchByFamilyStyleWeightTextAndHeight)
{
    // The variants differ from the plain font in one property each. Only the point size is no part
    // of the key, since the size is what the fitting finds.
    QFont const roboto(QStringLiteral("Roboto"));
    QFont robotoLarger = roboto;
    robotoLarger.setPointSizeF(48);
    QFont robotoItalic = roboto;
    robotoItalic.setItalic(true);
    QFont robotoBold = roboto;
    robotoBold.setWeight(QFont::Bold);
    QFont const dejaVu(QStringLiteral("DejaVu Sans"));
    // The first three values after the name are the key that is stored, the next three the key
    // that is asked for.
    struct Case
    {
        char const* name;
        QFont stored;
        QString storedText;
        double storedHeight;
        QFont asked;
        QString askedText;
        double askedHeight;
        bool hit;
    };
    Case const cases[] = {
        {"heights within a ten-thousandth", roboto, "key a", 30.00001, roboto, "key a", 30.00009, true},
        {"heights two ten-thousandths apart", roboto, "key b", 30.0, roboto, "key b", 30.0002, false},
        {"another point size", roboto, "key c", 30.0, robotoLarger, "key c", 30.0, true},
        {"another family", roboto, "key d", 30.0, dejaVu, "key d", 30.0, false},
        {"another style", roboto, "key e", 30.0, robotoItalic, "key e", 30.0, false},
        {"another weight", roboto, "key f", 30.0, robotoBold, "key f", 30.0, false},
        {"another case", roboto, "key g", 30.0, roboto, "KEY G", 30.0, false},
        {"straddling a hash step", roboto, "key h", 30.00091, roboto, "key h", 30.00099, true},
    };
    // Each case has a text of its own, so an entry left by an earlier case cannot answer for it.
    // Heights 0.00008 apart must hit, and heights 0.0002 apart must miss.
    int number = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QFont const fitted = marker(++number);
        insertTitleFontCache(c.stored, c.storedText, c.storedHeight, fitted);
        // Answered by the memo of the last title...
        QFont found;
        EXPECT_EQ(hasFontCache(c.asked, c.askedText, c.askedHeight, found), c.hit);
        if (c.hit) {
            EXPECT_EQ(found.family(), fitted.family());
        } else {
            // A miss leaves the caller's font untouched, here still default-constructed.
            EXPECT_EQ(found, QFont());
        }
        // ... and, once other titles and subtitles were stored since, by the table.
        insertTitleFontCache(roboto, QStringLiteral("other title"), 10.0, marker(100));
        insertSubtitleFontCache(roboto, QStringLiteral("other subtitle"), 10.0, marker(101));
        QFont fromTable;
        EXPECT_EQ(hasFontCache(c.asked, c.askedText, c.askedHeight, fromTable), c.hit);
        if (c.hit) {
            EXPECT_EQ(fromTable.family(), fitted.family());
        }
    }

    // A store replaces the font of an equal key; the subtitle memo answers its own last store.
    insertTitleFontCache(roboto, QStringLiteral("key a"), 30.00005, marker(200));
    insertSubtitleFontCache(roboto, QStringLiteral("subtitle key"), 12.5, marker(201));
    QFont found;
    // The new height 30.00005 is 0.00004 from the one asked for, and also within a ten-thousandth
    // of the first case's 30.00001, so marker 200 has taken the place of marker 1.
    ASSERT_TRUE(hasFontCache(roboto, QStringLiteral("key a"), 30.00001, found));
    EXPECT_EQ(found.family(), marker(200).family());
    ASSERT_TRUE(hasFontCache(roboto, QStringLiteral("subtitle key"), 12.5, found));
    EXPECT_EQ(found.family(), marker(201).family());
    // Heights that are no number are never stored or found.
    insertTitleFontCache(roboto, QStringLiteral("nan"), std::numeric_limits<double>::quiet_NaN(), marker(202));
    // NaN compares unequal even to itself, so an entry with such a height could never be matched
    // again.
    EXPECT_FALSE(hasFontCache(roboto, QStringLiteral("nan"), std::numeric_limits<double>::quiet_NaN(), found));
}

TEST(TitleFontCache, EmptiedWhenAStoreFindsMoreThanTheLimit)
{
    QFont const font(QStringLiteral("Roboto"));
    insertTitleFontCache(font, QStringLiteral("the first"), 40.0, marker(1));
    // Fill the table up to one past the limit; the stores before this point never empty it.
    int filler = 0;
    // A store checks the count before it adds its own entry. With exactly the limit stored it
    // still adds one, and only the store after that finds too many.
    while (detail::fontCacheEntryCount() < std::size_t(detail::maxFontCacheEntries) + 1) {
        std::size_t const before = detail::fontCacheEntryCount();
        insertTitleFontCache(font, QStringLiteral("filler %1").arg(filler++), 40.0, marker(2));
        // Shows that the filler was a new key and that nothing was emptied. It also ends the loop
        // if the count ever stops growing.
        ASSERT_EQ(detail::fontCacheEntryCount(), before + 1);
    }
    QFont found;
    // The fillers have long displaced this title from the memo, so the answer comes from the
    // table.
    ASSERT_TRUE(hasFontCache(font, QStringLiteral("the first"), 40.0, found));
    EXPECT_EQ(found.family(), marker(1).family());

    // The next store empties the table first and then holds only itself.
    insertSubtitleFontCache(font, QStringLiteral("the last"), 40.0, marker(3));
    EXPECT_EQ(detail::fontCacheEntryCount(), 1u);
    EXPECT_FALSE(hasFontCache(font, QStringLiteral("the first"), 40.0, found));
    EXPECT_FALSE(hasFontCache(font, QStringLiteral("filler 0"), 40.0, found));
    ASSERT_TRUE(hasFontCache(font, QStringLiteral("the last"), 40.0, found));
    EXPECT_EQ(found.family(), marker(3).family());
    // The last title stored before is still answered by its memo.
    EXPECT_TRUE(hasFontCache(font, QStringLiteral("filler %1").arg(filler - 1), 40.0, found));
}

} // namespace font_fitting_test
