// Thumbnails of title packages: their size from the SVG's, the texts over the picture, right-to-left mirroring, and
// the picture beside what rsvg-convert makes of the same SVG.

#include "libcore/video/titles/thumbnail_creator.h"

#include "tests/libcore/video/titles/package/title_package_fixtures.h"
#include "tests/support/log_capture.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

VZ_USE_TEST_MAIN(gui_application);

namespace thumbnail_creator_test {

using namespace core::video::lower_third;
using namespace title_package_fixtures;

// A position is x, bottom edge, width and height as shares of the picture. The title at {0.05,
// 0.6, 0.4, 0.4} therefore covers rows 0.2 to 0.6, and the subtitle at {0.05, 0.95, 0.4, 0.3} rows
// 0.65 to 0.95. They do not overlap, so the tests can look for either text by rows alone.
MetaInfo whiteTexts(bool showSubtitle)
{
    MetaInfo metaInfo;
    metaInfo.vzlt2Path = QStringLiteral("/titles/thumbnail.vzlt2");
    metaInfo.rectPosition = {0.05, 0.9, 0.5, 0.15};
    metaInfo.title.rectPosition = {0.05, 0.6, 0.4, 0.4};
    metaInfo.title.text = QStringLiteral("Title HH");
    metaInfo.title.align = TextAlign::Left;
    metaInfo.subtitle.rectPosition = {0.05, 0.95, 0.4, 0.3};
    metaInfo.subtitle.text = QStringLiteral("Subtitle HH");
    metaInfo.subtitle.align = TextAlign::Left;
    // White letters can be told from the red, blue and black around them by whitePixels().
    for (Title* block : {&metaInfo.title, &metaInfo.subtitle}) {
        block->textColor = QColor(255, 255, 255);
        block->backgroundColor = QColor(0, 0, 0);
        block->font.setFamily(QStringLiteral("Roboto"));
    }
    metaInfo.showSubtitle = showSubtitle;
    return metaInfo;
}

// The starting values lie beyond any column, so the first pixel found sets both ends without a
// special case. With no pixel found minX stays above maxX, so count has to be checked before the
// ends are used.
struct Span
{
    int count = 0;
    int minX = 1 << 30;
    int maxX = -1;
};

// The white text pixels of the image within rows [top, bottom).
Span whitePixels(QImage const& image, int top, int bottom)
{
    Span span;
    QImage const argb = image.convertToFormat(QImage::Format_ARGB32);
    // Rows outside the picture are cut off, as pixel() must not be asked for them.
    for (int y = std::max(0, top); y < std::min(argb.height(), bottom); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            QColor const c = QColor::fromRgba(argb.pixel(x, y));
            // All three channels must be high: pure red or blue has two at 0 and is never counted.
            // The margin up to 255 lets in letter edges that are slightly blended.
            if (c.red() > 220 && c.green() > 220 && c.blue() > 220) {
                ++span.count;
                span.minX = std::min(span.minX, x);
                span.maxX = std::max(span.maxX, x);
            }
        }
    }
    return span;
}

// Converts the whole picture on each call, which is fine for a few samples; the loops over many
// pixels convert once beforehand.
QColor pixel(QImage const& image, int x, int y)
{
    return QColor::fromRgba(image.convertToFormat(QImage::Format_ARGB32).pixel(x, y));
}

// The width is fixed at 464 and the height is 464 times the SVG's height over its width, rounded:
// 800 by 100 gives 464 * 100 / 800 = 58, and 928 by 1 gives 0.5, which becomes 1.
TEST(TitleThumbnail, IsThumbnailWidthWideAndAsHighAsTheSvgsAspect)
{
    struct
    {
        char const* width;
        char const* height;
        QSize size;
    } const sizes[] = {
        {"800", "100", {464, 58}},
        {"400", "300", {464, 348}},
        {"100", "100", {464, 464}},
        // 0.5 rounds away from zero.
        {"928", "1", {464, 1}},
        {"116", "464", {464, 1856}},
    };
    for (auto const& s : sizes) {
        SCOPED_TRACE(std::string(s.width) + "x" + s.height);
        QImage const image = ThumbnailCreator().create(
            svgOfSize(s.width, s.height, R"(<rect width="100%" height="100%" fill="#336699"/>)"), whiteTexts(false),
            false);
        EXPECT_EQ(image.size(), s.size);
        EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
        test_support::keepPicture(image, QStringLiteral("title_thumbnail_%1x%2").arg(s.width, s.height));
    }
}

// The size is refused at two stages. The SVG's own size is taken in whole pixels, so a height of
// 0.4 counts as 0. Then the resulting height is checked: 1 by 1,000,000 would need 464 * 1,000,000
// rows, and 1,000,000 by 1 comes to 0.000464, which rounds to 0.
TEST(TitleThumbnail, SvgsWithoutASaneSizeGiveANullImageAndOneLine)
{
    struct
    {
        char const* what;
        QByteArray svg;
        std::string logged;
    } const cases[] = {
        {"bytes that are no SVG", "this is no picture", "Can not load SVG data when creating thumbnail"},
        {"no bytes", "", "Can not load SVG data when creating thumbnail"},
        {"a view box of zero width",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 0 100"><rect width="10" height="10"/></svg>)",
         "Can not create a thumbnail of an SVG of size 0x100"},
        {"a height under a pixel", svgOfSize("800", "0.4", R"(<rect width="10" height="10"/>)"),
         "Can not create a thumbnail of an SVG of size 800x0"},
        {"1 wide and 1,000,000 high", svgOfSize("1", "1000000"), "it would be 464000000 pixels high"},
        {"1,000,000 wide and 1 high", svgOfSize("1000000", "1"), "it would be 0 pixels high"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared outside the lambda so that the result can be checked after the log has been
        // captured.
        QImage image;
        auto const records =
            test_support::recordsLoggedBy([&] { image = ThumbnailCreator().create(c.svg, whiteTexts(true), false); });
        EXPECT_TRUE(image.isNull());
        // Has to stop the test when it fails, since records[0] is read next. It also holds the
        // creator to a single message per refused picture.
        ASSERT_EQ(records.size(), 1u) << allTexts(records);
        EXPECT_NE(records[0].text.find(c.logged), std::string::npos) << records[0].text;
        EXPECT_EQ(records[0].level, "ERROR");
        EXPECT_EQ(records[0].module, "titles");
    }
}

TEST(TitleThumbnail, RightToLeftMirrorsThePictureAndTheTextBox)
{
    // Left half red, right half blue; the title box takes 0.05 to 0.45 of the width, its text aligned left.
    QImage const forwards = ThumbnailCreator().create(redBlueSvg(), whiteTexts(false), false);
    QImage const mirrored = ThumbnailCreator().create(redBlueSvg(), whiteTexts(false), true);
    test_support::keepPicture(forwards, QStringLiteral("title_thumbnail_left_to_right"));
    test_support::keepPicture(mirrored, QStringLiteral("title_thumbnail_right_to_left"));
    // The fixed coordinates below are valid for this size alone.
    ASSERT_EQ(forwards.size(), QSize(464, 58));
    ASSERT_EQ(mirrored.size(), QSize(464, 58));

    // Below the text boxes the picture alone shows.
    EXPECT_EQ(pixel(forwards, 100, 50), QColor(255, 0, 0));
    // Columns 100 and 360 lie well to either side of the middle at 232, and row 50 is below the
    // title, whose box ends at 34.8.
    EXPECT_EQ(pixel(forwards, 360, 50), QColor(0, 0, 255));
    EXPECT_EQ(pixel(mirrored, 100, 50), QColor(0, 0, 255));
    EXPECT_EQ(pixel(mirrored, 360, 50), QColor(255, 0, 0));

    // The title's rows: 0.2 to 0.6 of 58.
    Span const left = whitePixels(forwards, 11, 35);
    // Mirroring moves the box sideways only, so the same rows hold the title in both pictures.
    Span const right = whitePixels(mirrored, 11, 35);
    // An empty Span has ends that mean nothing, so enough ink is required before they are
    // compared.
    ASSERT_GT(left.count, 50);
    ASSERT_GT(right.count, 50);
    // Left-aligned in [23.2, 208.8]; mirrored to [255.2, 440.8] and aligned to its right.
    EXPECT_GE(left.minX, 22);
    // The box starts at 23.2, so the first ink must come within about nine pixels of it. That is
    // what shows left alignment and not just a text somewhere inside the box.
    EXPECT_LE(left.minX, 32);
    EXPECT_LE(left.maxX, 209);
    EXPECT_GE(right.minX, 254);
    EXPECT_LE(right.maxX, 441);
    // The counterpart for the mirrored picture: the last ink must come within about ten pixels of
    // the box's right edge at 440.8.
    EXPECT_GE(right.maxX, 431);
    // The text itself reads forwards: the same width of ink.
    EXPECT_NEAR(right.maxX - right.minX, left.maxX - left.minX, 3);
}

// 0.65 to 0.95 of 58 is 37.7 to 55.1, hence the rows 38 to 56. The background picture is red and
// blue, so a count of 0 means that no subtitle was drawn.
TEST(TitleThumbnail, TheSubtitleShowsOnlyWhenItIsShown)
{
    QImage const without = ThumbnailCreator().create(redBlueSvg(), whiteTexts(false), false);
    QImage const with = ThumbnailCreator().create(redBlueSvg(), whiteTexts(true), false);
    test_support::keepPicture(with, QStringLiteral("title_thumbnail_with_subtitle"));
    // The subtitle's rows: 0.65 to 0.95 of 58.
    EXPECT_EQ(whitePixels(without, 38, 56).count, 0);
    EXPECT_GT(whitePixels(with, 38, 56).count, 30);
    // The title is there either way.
    EXPECT_EQ(whitePixels(without, 11, 35).count, whitePixels(with, 11, 35).count);
}

TEST(TitleThumbnail, ThePictureMatchesRsvgConvertWhereNoTextIs)
{
    test_support::TempFolder folder;
    QString const base = QString::fromStdString(folder.str());
    // The shapes are not symmetrical, so a picture that was not mirrored would differ clearly from
    // the mirrored reference. The gradient rectangle needs the delimiter x in its raw string,
    // because its text contains a bracket followed by a quote, which would end a plain one.
    QByteArray const svg =
        svgOfSize("800", "200",
                  R"(<defs><linearGradient id="fade" x1="0" x2="1"><stop offset="0" stop-color="#1e88e5"/>)"
                  R"(<stop offset="1" stop-color="#e53935"/></linearGradient></defs>)"
                  R"x(<rect width="800" height="200" fill="url(#fade)"/>)x"
                  R"(<circle cx="600" cy="150" r="40" fill="#ffeb3b" stroke="#000" stroke-width="6"/>)"
                  R"(<rect x="40" y="130" width="300" height="50" rx="12" fill="#43a047" fill-opacity="0.7"/>)");
    QString const svgPath = base + QStringLiteral("/picture.svg");
    QFile file(svgPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(svg);
    // Closing flushes the bytes to disk; rsvg-convert opens the file by its path right afterwards.
    file.close();
    QString const referencePath = base + QStringLiteral("/reference.png");
    // Given the width alone, rsvg-convert keeps the aspect, so 800 by 200 becomes 464 by 116 like
    // the thumbnail.
    ProcessResult const rsvg =
        runProgram(QStringLiteral("rsvg-convert"),
                   {QStringLiteral("-w"), QStringLiteral("464"), svgPath, QStringLiteral("-o"), referencePath});
    ASSERT_EQ(rsvg.exitCode, 0) << rsvg.errors.toStdString();
    QImage const reference = QImage(referencePath).convertToFormat(QImage::Format_ARGB32);

    for (bool rightToLeft : {false, true}) {
        SCOPED_TRACE(rightToLeft ? "right to left" : "left to right");
        // The subtitle has to stay off: its rows, 0.65 to 0.95, lie within the part that is
        // compared.
        QImage const thumbnail =
            ThumbnailCreator().create(svg, whiteTexts(false), rightToLeft).convertToFormat(QImage::Format_ARGB32);
        test_support::keepPicture(thumbnail, rightToLeft ? QStringLiteral("title_thumbnail_mirrored_against_rsvg")
                                                         : QStringLiteral("title_thumbnail_against_rsvg"));
        test_support::keepPicture(reference, QStringLiteral("title_thumbnail_rsvg_reference"));
        ASSERT_EQ(thumbnail.size(), reference.size());
        // Below the title's box (0.6 of the height) only the picture is drawn.
        double total = 0;
        int worst = 0;
        int count = 0;
        // The title's box ends at 0.6 * 116 = 69.6, and starting at 75 leaves a few rows of
        // margin.
        for (int y = 75; y < thumbnail.height(); ++y) {
            for (int x = 0; x < thumbnail.width(); ++x) {
                QColor const ours = QColor::fromRgba(thumbnail.pixel(x, y));
                // The reference is never mirrored itself, so for right to left it is read from the
                // other end: column 0 is compared with column 463.
                int const referenceX = rightToLeft ? thumbnail.width() - 1 - x : x;
                QColor const theirs = QColor::fromRgba(reference.pixel(referenceX, y));
                for (int d : {ours.red() - theirs.red(), ours.green() - theirs.green(), ours.blue() - theirs.blue(),
                              ours.alpha() - theirs.alpha()}) {
                    total += std::abs(d);
                    worst = std::max(worst, std::abs(d));
                    // Counts channels and not pixels, so the mean below is per channel on the
                    // scale of 0 to 255.
                    ++count;
                }
            }
        }
        EXPECT_LT(total / count, 2.0);
        // Edges antialias differently; nothing is far off.
        EXPECT_LT(worst, 100);
    }
}

} // namespace thumbnail_creator_test
