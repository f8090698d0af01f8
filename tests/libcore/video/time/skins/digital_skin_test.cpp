/*
 * Checks how a digital skin is loaded from an SVG file, how it measures a text and how it draws
 * one. Most tests generate a small SVG with glyphs of known size and flat colour, write it to a
 * temporary folder, pass the path to createSkin and then compare sizes or single pixels with
 * values worked out by hand. Files that cannot serve as a skin must make createSkin throw with a
 * fixed message. The last test runs the built-in skins through the same calls.
 */
#include "libcore/video/time/digital_skin.h"

#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRectF>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

using core::video::time::createSkin;
using core::video::time::ISkin;

namespace digital_skin_test {

// A small skin: digits 10 by 20, ':' 4, ' ' 5, '/' 6, am and pm 12 wide; each glyph one flat colour so a picture
// shows which glyph landed where. Digit d is (10 + 20d, 0, 0); ':' green, 'pm' blue, 'am' cyan, head and tail grey.
struct FixtureOptions
{
    // Without it the file is still valid SVG, with an empty gap where the glyph would be.
    bool withDigit7 = true;
    // Gives digit 3 a height of 0 and leaves the other glyphs as they are.
    bool zeroHeightDigit = false;
    bool head = false;
    bool tail = false;
    QString background;        // the "bg" element, empty for none
    bool customDigits = false; // digits filled "custom" (inside a nested group) instead of their flat colour
};

// The id sits on the group and the rectangle is its only content, so the bounds of the named
// element are exactly x, 0, width and height.
QString rectGlyph(QString const& id, int x, int width, QString const& fill, int height = 20)
{
    return QStringLiteral("<g id=\"%1\"><rect x=\"%2\" y=\"0\" width=\"%3\" height=\"%4\" fill=\"%5\"/></g>\n")
        .arg(id)
        .arg(x)
        .arg(width)
        .arg(height)
        .arg(fill);
}

QByteArray fixtureSkin(FixtureOptions const& options)
{
    QString body;
    int x = 0;
    for (int d = 0; d < 10; ++d) {
        if (d == 7 && !options.withDigit7) {
            // Steps over the missing digit's place, so the other glyphs keep their positions.
            x += 20;
            continue;
        }
        int const height = options.zeroHeightDigit && d == 3 ? 0 : 20;
        QString const id = QStringLiteral("digit%1").arg(d);
        // The fill merely contains the word "custom" and sits two groups below the element with
        // the id, so recolouring has to search nested shapes and accept more than the bare word.
        if (options.customDigits)
            body += QStringLiteral("<g id=\"%1\"><g><g><rect x=\"%2\" y=\"0\" width=\"10\" height=\"%3\" "
                                   "fill=\"my-custom-fill\"/></g></g></g>\n")
                        .arg(id)
                        .arg(x)
                        .arg(height);
        else
            body += rectGlyph(id, x, 10, QColor(10 + 20 * d, 0, 0).name(), height);
        x += 20;
    }
    body += rectGlyph(QStringLiteral("timeSeparator"), x, 4, QStringLiteral("#00ff00"));
    // Each further glyph moves x on by 20 within its own argument. The widest glyph is 12, so
    // neighbours cannot overlap: the digits fill 0 to 199, the time separator starts at 200, the
    // space at 220. The space has no fill, so it has a width of 5 but paints nothing.
    body += rectGlyph(QStringLiteral("space"), x += 20, 5, QStringLiteral("none"));
    body += rectGlyph(QStringLiteral("dateSeparator"), x += 20, 6, QStringLiteral("#ffff00"));
    body += rectGlyph(QStringLiteral("pm"), x += 20, 12, QStringLiteral("#0000ff"));
    body += rectGlyph(QStringLiteral("am"), x += 20, 12, QStringLiteral("#00ffff"));
    if (options.head)
        body += rectGlyph(QStringLiteral("head"), x += 20, 8, QStringLiteral("#808080"));
    if (options.tail)
        body += rectGlyph(QStringLiteral("tail"), x += 20, 8, QStringLiteral("#808080"));
    body += options.background;
    // Both %1 markers take the same number, which keeps one SVG unit equal to one unit of the
    // document's size.
    return QStringLiteral("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" "
                          "height=\"40\" viewBox=\"0 0 %1 40\">\n%2</svg>\n")
        .arg(x + 40)
        .arg(body)
        .toUtf8();
}

// GoogleTest builds a new fixture object for each test, so each test has its own folder and equal
// file names in different tests do not meet.
class DigitalSkinTest : public ::testing::Test
{
protected:
    QString write(std::string const& name, QByteArray const& bytes)
    {
        QString const path = QString::fromStdString((folder.path() / name).string());
        // The file is closed when it goes out of scope at the return, so the bytes are written out
        // before a caller opens the path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Opening for writing only truncates, so a loop may reuse the default name and replaces the
    // previous skin each time.
    QString fixture(FixtureOptions const& options, std::string const& name = "skin.svg")
    {
        return write(name, fixtureSkin(options));
    }

    test_support::TempFolder folder;
};

QImage drawn(ISkin const& skin, QSize size, QRectF const& rect, QString const& text)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    skin.draw(&painter, rect, text);
    // Ends painting before the image is handed back, as a picture should not be used while a
    // painter is active on it.
    painter.end();
    return image;
}

// Turns the outcome into a text that can be compared. A skin that loads gives "no failure", which
// matches none of the expected messages, and an exception of another type is not caught and fails
// the test.
std::string failureOf(QString const& path)
{
    try {
        createSkin(path, Qt::white);
    } catch (std::runtime_error const& error) {
        return error.what();
    }
    return "no failure";
}

bool transparent(QImage const& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

} // namespace digital_skin_test

using namespace digital_skin_test;

TEST_F(DigitalSkinTest, MeasuresTheGlyphCellsOfTheText)
{
    auto const plain = createSkin(fixture({}, "plain.svg"), Qt::white);
    // Four digits and a colon: 4 * 10 + 4 = 44.
    EXPECT_EQ(plain->size(QStringLiteral("12:43")), QSizeF(44, 20));
    // No head: brackets, 'm' and characters outside Latin-1 (also those whose low byte is a glyph) count nothing.
    EXPECT_EQ(plain->size(QStringLiteral("[12:43]")), QSizeF(44, 20));
    // The "pm" glyph adds its 12 to the 44 of the time.
    EXPECT_EQ(plain->size(QStringLiteral("02:05pm")), QSizeF(56, 20));
    // Only the 1 and the 2 count. The character U+0131 between them has the low byte 0x31, the
    // code of '1', so cutting characters to eight bits would give 30.
    EXPECT_EQ(plain->size(QString::fromUtf8("1\u20ac\u01312")), QSizeF(20, 20));
    EXPECT_EQ(plain->size(QString()), QSizeF(0, 0));

    FixtureOptions withBackground;
    withBackground.background = QStringLiteral("<rect id=\"bg\" x=\"0\" y=\"30\" width=\"5\" height=\"5\"/>");
    auto const framed = createSkin(fixture(withBackground, "framed.svg"), Qt::white);
    // A background adds a margin of 24 on each side: 44 + 48 = 92 and 20 + 48 = 68. A text without
    // glyphs is left with the margins alone, 48 by 48.
    EXPECT_EQ(framed->size(QStringLiteral("12:43")), QSizeF(92, 68));
    EXPECT_EQ(framed->size(QStringLiteral("m")), QSizeF(48, 48));
}

TEST_F(DigitalSkinTest, EndCapsNeedAHead)
{
    struct Case
    {
        bool head;
        bool tail;
        // The digit takes 10 and each end cap 8: 18 with a head alone, 26 with both. A tail
        // without a head adds nothing.
        qreal bracketedWidth;
    } const cases[] = {{false, false, 10}, {false, true, 10}, {true, false, 18}, {true, true, 26}};
    for (auto const& c : cases) {
        FixtureOptions options;
        options.head = c.head;
        options.tail = c.tail;
        auto const skin = createSkin(fixture(options), Qt::white);
        EXPECT_EQ(skin->size(QStringLiteral("[1]")).width(), c.bracketedWidth) << c.head << c.tail;
        // Drawing adds the brackets itself: a tail without a head draws exactly what the bare text draws.
        if (!c.head) {
            EXPECT_EQ(drawn(*skin, {60, 40}, {0, 0, 60, 40}, QStringLiteral("1")),
                      drawn(*skin, {60, 40}, {0, 0, 60, 40}, QStringLiteral("[1]")));
        }
    }
}

TEST_F(DigitalSkinTest, TwelveHourTextDrawsEachGlyphInOrder)
{
    auto const skin = createSkin(fixture({}), Qt::white);
    // Scale 1: the text is 56 by 20, the rectangle 76 wide, so the row starts at x = 10.
    QImage const image = drawn(*skin, {76, 20}, {0, 0, 76, 20}, QStringLiteral("02:05pm"));
    test_support::keepPicture(image.scaled(image.size() * 8), QStringLiteral("fixture_02_05pm"));
    // The x positions fall inside the cells, which run 10-20 for '0', 20-30 for '2', 30-34 for
    // ':', 34-44 for '0', 44-54 for '5' and 54-66 for "pm".
    struct Sample
    {
        int x;
        QColor colour;
    } const samples[] = {
        {15, QColor(10, 0, 0)}, {25, QColor(50, 0, 0)},  {32, QColor(0, 255, 0)},
        {35, QColor(10, 0, 0)}, {45, QColor(110, 0, 0)}, {56, QColor(0, 0, 255)},
    };
    for (auto const& sample : samples)
        EXPECT_EQ(QColor(image.pixel(sample.x, 10)), sample.colour) << sample.x;
    // Nothing left of the row and nothing right of the "pm" glyph ('m' and ']' draw nothing).
    EXPECT_EQ(qAlpha(image.pixel(8, 10)), 0);
    EXPECT_EQ(qAlpha(image.pixel(68, 10)), 0);
}

TEST_F(DigitalSkinTest, GlyphsAdvanceByWholePixelsAndHangFromTheTop)
{
    auto const skin = createSkin(fixture({}), Qt::white);
    // k = 1.5: each digit is 15 px wide; "10" is 30 wide, centred in 50 -> starts at 10; the '0' starts at 25.
    QImage const image = drawn(*skin, {50, 40}, {0, 5, 50, 30}, QStringLiteral("10"));
    // The height sets the scale here, 30 / 20 = 1.5. The row covers y from 5 to 35, so the first
    // two samples lie just inside its top and bottom edges and the last two just outside, at an x
    // that the '1' covers.
    EXPECT_EQ(QColor(image.pixel(12, 6)), QColor(30, 0, 0));
    EXPECT_EQ(QColor(image.pixel(27, 34)), QColor(10, 0, 0));
    EXPECT_EQ(qAlpha(image.pixel(20, 3)), 0);
    EXPECT_EQ(qAlpha(image.pixel(20, 36)), 0);
}

TEST_F(DigitalSkinTest, ColoursCustomShapesAndTheBackground)
{
    // The background element is only 5 by 5 and lies away from the origin, yet its fill must reach
    // the corner of the whole picture. The third case has two elements with the same id, and the
    // first one counts. A corner radius that is not a number is treated as no radius.
    struct Case
    {
        char const* name;
        QString background;
        bool roundCorners;
        QColor corner; // invalid when the corner stays transparent
    } const cases[] = {
        {"square", QStringLiteral("<rect id=\"bg\" x=\"0\" y=\"30\" width=\"5\" height=\"5\" fill=\"#102030\"/>"),
         false, QColor(0x10, 0x20, 0x30)},
        {"round",
         QStringLiteral("<rect id=\"bg\" rx=\"24\" x=\"0\" y=\"30\" width=\"5\" height=\"5\" "
                        "fill=\"#102030\"/>"),
         true, QColor()},
        {"custom",
         QStringLiteral("<rect id=\"bg\" x=\"0\" y=\"30\" width=\"5\" height=\"5\" fill=\"custom\"/>"
                        "<rect id=\"bg\" x=\"0\" y=\"30\" width=\"5\" height=\"5\" fill=\"#ffffff\"/>"),
         false, QColor(0x12, 0x34, 0x56)},
        {"radius_not_a_number",
         QStringLiteral("<rect id=\"bg\" rx=\"wide\" x=\"0\" y=\"30\" width=\"5\" "
                        "height=\"5\" fill=\"#102030\"/>"),
         false, QColor(0x10, 0x20, 0x30)},
    };
    for (auto const& c : cases) {
        FixtureOptions options;
        options.customDigits = true;
        options.background = c.background;
        auto const skin = createSkin(fixture(options, std::string(c.name) + ".svg"), QColor(0x12, 0x34, 0x56));
        // "1" is 58 by 68 with the margins; drawn at scale 1.
        QImage const image = drawn(*skin, {58, 68}, {0, 0, 58, 68}, QStringLiteral("1"));
        test_support::keepPicture(image.scaled(image.size() * 4), QStringLiteral("fixture_bg_") + c.name);
        // The digit covers x 24 to 34 and y 24 to 44 inside the margins, so the centre shows the
        // colour passed to createSkin and not the fill from the file.
        EXPECT_EQ(QColor(image.pixel(29, 34)), QColor(0x12, 0x34, 0x56)) << c.name;
        if (c.roundCorners)
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << c.name;
        else
            EXPECT_EQ(QColor(image.pixel(0, 0)), c.corner) << c.name;
    }
}

// Covers a text without glyphs, a rectangle without height and one with a negative width; the
// scale cannot be taken from such values, so drawing has to return early.
TEST_F(DigitalSkinTest, NothingToDrawLeavesThePictureAlone)
{
    auto const skin = createSkin(fixture({}), Qt::white);
    EXPECT_TRUE(transparent(drawn(*skin, {40, 20}, {0, 0, 40, 20}, QStringLiteral("mm"))));
    EXPECT_TRUE(transparent(drawn(*skin, {40, 20}, {0, 0, 40, 0}, QStringLiteral("12"))));
    EXPECT_TRUE(transparent(drawn(*skin, {40, 20}, {0, 0, -40, 20}, QStringLiteral("12"))));
    // There is no picture to check after this one; the call just has to return without using the
    // null painter.
    skin->draw(nullptr, QRectF(0, 0, 40, 20), QStringLiteral("12"));
}

TEST_F(DigitalSkinTest, UnusableFilesAreRefused)
{
    FixtureOptions noSeven;
    noSeven.withDigit7 = false;
    FixtureOptions flat;
    flat.zeroHeightDigit = true;

    QString const big = write("big.svg", {});
    // Grows the empty file to 100 MB without building that content in memory.
    std::filesystem::resize_file(big.toStdString(), 100 * 1024 * 1024);
    std::filesystem::create_directory(folder.path() / "folder.svg");

    // Two kinds of refusal are told apart by message. What cannot be used as an SVG at all gives
    // the general text, while a readable SVG with an unusable digit names that digit. /dev/zero
    // never ends, so it has to be refused without reading to the end.
    struct Case
    {
        char const* name;
        QString path;
        char const* message;
    } const cases[] = {
        {"missing", QString::fromStdString((folder.path() / "none.svg").string()), "Invalid svg file"},
        {"missing resource", QStringLiteral(":plugins/clocks/clock_5.svg"), "Invalid svg file"},
        {"empty", write("empty.svg", {}), "Invalid svg file"},
        {"not xml", write("text.svg", "just some words\n"), "Invalid svg file"},
        {"png bytes", write("png.svg", QByteArray::fromHex("89504e470d0a1a0a0000000d49484452")), "Invalid svg file"},
        {"xml, not svg", write("html.svg", "<html><body>12:43</body></html>"), "Invalid svg file"},
        {"device", QStringLiteral("/dev/zero"), "Invalid svg file"},
        {"directory", QString::fromStdString((folder.path() / "folder.svg").string()), "Invalid svg file"},
        {"100 MB", big, "Invalid svg file"},
        {"no digit7", write("seven.svg", fixtureSkin(noSeven)), "Element with name \"digit7\" does not exist."},
        {"zero-height digit", write("flat.svg", fixtureSkin(flat)), "Element with name \"digit3\" has no height."},
    };
    for (auto const& c : cases)
        EXPECT_EQ(failureOf(c.path), c.message) << c.name;
}

TEST_F(DigitalSkinTest, BuiltInSkinsDrawTwelveFortyThree)
{
    QColor const colour(0xff, 0x98, 0x00);
    for (int n = 1; n <= 7; ++n) {
        QString const path = QStringLiteral(":plugins/clocks/clock%1.svg").arg(n);
        // Declared outside the macro because the assignment runs in a block of its own there. The
        // ASSERT ends the test if a skin fails to load, so the null pointer is not used below.
        QSharedPointer<ISkin const> skin;
        ASSERT_NO_THROW(skin = createSkin(path, colour)) << path.toStdString();
        QSizeF const size = skin->size(QStringLiteral("12:43"));
        ASSERT_GT(size.height(), 0) << n;
        // 216 px high, as a dial at scale 1 on a 1080p frame, keeping the skin's proportions.
        QSize const pixels(qRound(216 * size.width() / size.height()), 216);
        QImage const image = drawn(*skin, pixels, QRectF(QPointF(), QSizeF(pixels)), QStringLiteral("12:43"));
        test_support::keepPicture(image, QStringLiteral("clock%1_12_43").arg(n));
        // Looks at every second pixel in both directions, a quarter of the picture, and counts
        // exact matches only, so blended edges do not add to the number.
        int coloured = 0;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                if (image.pixel(x, y) == colour.rgba())
                    ++coloured;
        EXPECT_GT(coloured, 200) << n;
        // The twelve-hour mark is drawn, and the bare 'm' adds nothing.
        EXPECT_GT(skin->size(QStringLiteral("12:43pm")).width(), size.width()) << n;
        // The 'p' alone already stands for the whole mark, which is why leaving out the 'm'
        // changes nothing.
        EXPECT_EQ(skin->size(QStringLiteral("12:43pm")), skin->size(QStringLiteral("12:43p"))) << n;
    }
}
