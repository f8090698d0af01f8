/*
 * Checks how a contact row is drawn, from the text rules up to single pixels. The rules for
 * initials, colours, badge and time texts run against tables of values, and the badge renderer is
 * measured by its size, path and image. The row tests share one path: row() gives a basic info,
 * the test changes some fields, paint() renders it into an image with a clear border, and pixels
 * are read singly or tallied by count(). Their coordinates are worked out by hand from the margins
 * of 10 and 8, the avatar of 42 and the gap of 8 before the text, so a change of layout has to be
 * followed here.
 */
#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "ui/fonts.h"
#include "ui/im/contacts/contact_renderer.h"
#include "ui/im/contacts/ellipsed_text_renderer.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <functional>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using ui::im::ContactRenderer;
using ui::im::ContactRenderInfo;
using ui::im::EllipsedTextRenderer;
namespace rendering = ui::im::contact_rendering;

// Pieces are runs of letters, digits and underscores: "anna-maria" has two, while "under_score
// name" gives "UN" and not "US". If a word starts with a capital, the search begins there, so "1
// Direction" yields "D" alone and the digit before it is passed over. With no capital, as in "john
// smith", the first two pieces count.
TEST(ContactRenderingRules, Initials)
{
    struct Case
    {
        char const* name;
        char const* initials;
    } const cases[] = {
        {"John Smith", "JS"},
        {"john smith", "JS"},
        {"Anna", "A"},
        {"anna-maria", "AM"},
        {"John 2nd", "J2"},
        {"2pac", "2"},
        {"1 Direction", "D"},
        {"", ""},
        {"---", ""},
        {"  Bea   Stone  ", "BS"},
        // The first upper-case word comes first, then the next upper-case word after it.
        {"van der Berg Anna", "BA"},
        // Digits alone: the first of the first two pieces.
        {"12 34", "13"},
        {"under_score name", "UN"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(rendering::initials(QString::fromUtf8(c.name)), QString::fromUtf8(c.initials)) << c.name;
    // A title-case letter stands alone; one outside ASCII counts like any letter.
    EXPECT_EQ(rendering::initials(QString(QChar(0x01C5)) + QStringLiteral("ivko Smith")), QString(QChar(0x01C4)));
    // No capital here, so the first two pieces count, and the accented letter is raised to its own
    // capital, U+00C9.
    EXPECT_EQ(rendering::initials(QStringLiteral("\u00e9mile zola")), QStringLiteral("\u00c9Z"));
}

TEST(ContactRenderingRules, ColoursAndBadgeTexts)
{
    EXPECT_EQ(rendering::colorIndex(0), 0);
    EXPECT_EQ(rendering::colorIndex(7), 0);
    EXPECT_EQ(rendering::colorIndex(8), 1);
    // Minus one widens to 2^64 - 1, which leaves 1 when divided by 7. Taken unsigned in 32 bits it
    // would leave 3, and a signed remainder would be -1, no valid index.
    EXPECT_EQ(rendering::colorIndex(-1), 1) << "sign-extended and taken unsigned";
    EXPECT_EQ(rendering::colorIndex(std::numeric_limits<int>::min()), int(quint64(qint64(INT_MIN)) % 7u));

    // The limits differ by place: a row counts up to 9999 before it adds the plus, an avatar only
    // up to 99. So 100 reads "100" in a row and "99+" on an avatar.
    struct Case
    {
        int count;
        char const* row;
        char const* avatar;
    } const cases[] = {{1, "1", "1"},         {99, "99", "99"},        {100, "100", "99+"},
                       {9999, "9999", "99+"}, {10000, "9999+", "99+"}, {123456, "9999+", "99+"}};
    for (Case const& c : cases) {
        EXPECT_EQ(rendering::rowBadgeText(c.count), QLatin1String(c.row)) << c.count;
        EXPECT_EQ(rendering::avatarBadgeText(c.count), QLatin1String(c.avatar)) << c.count;
    }
}

TEST(ContactRenderingRules, TimeOfTheLastMessage)
{
    // A fixed now keeps the cases stable. Today and later days give the time, one to six days back
    // the weekday, and anything older the date. Days are counted by the calendar: 23:59 on the
    // 17th is under 16 hours ago and still shows its weekday. The 11th is seven days back and
    // would share its weekday name with today, so it shows the date. An invalid time gives an
    // empty text.
    QDateTime const now(QDate(2026, 3, 18), QTime(15, 30));
    // The expected texts are formatted with the system locale too, so the cases do not depend on
    // the machine's language.
    QLocale const locale = QLocale::system();
    struct Case
    {
        QDateTime time;
        QString expected;
    } const cases[] = {
        {QDateTime(QDate(2026, 3, 18), QTime(9, 5)), locale.toString(QTime(9, 5), QLocale::ShortFormat)},
        {QDateTime(QDate(2026, 3, 19), QTime(10, 0)), locale.toString(QTime(10, 0), QLocale::ShortFormat)},
        {QDateTime(QDate(2026, 3, 17), QTime(23, 59)), QDateTime(QDate(2026, 3, 17), QTime()).toString("ddd")},
        {QDateTime(QDate(2026, 3, 12), QTime(8, 0)), QDateTime(QDate(2026, 3, 12), QTime()).toString("ddd")},
        {QDateTime(QDate(2026, 3, 11), QTime(8, 0)), locale.toString(QDate(2026, 3, 11), QLocale::ShortFormat)},
        {QDateTime(), QString()},
    };
    for (Case const& c : cases)
        EXPECT_EQ(rendering::timeText(c.time, now), c.expected) << c.time.toString(Qt::ISODate).toStdString();
}

// At 72 DPI a design point is a pixel.
class EllipsedTextRendererTest : public test_support::ThemedWidgets
{
};

TEST_F(EllipsedTextRendererTest, OneDigitIsACircleAndLongerTextsGrow)
{
    EllipsedTextRenderer badge;
    // A single digit would be narrower than the line is high, so its width is raised to the
    // height, which is the font's height plus 2. Longer texts take their own advance plus 10.
    QSize const one = badge.sizeHint(QStringLiteral("5"));
    EXPECT_EQ(one.width(), one.height());
    EXPECT_EQ(one.height(), QFontMetrics(badge.font()).height() + 2);
    QSize const many = badge.sizeHint(QStringLiteral("9999+"));
    EXPECT_EQ(many.width(), QFontMetrics(badge.font()).horizontalAdvance(QStringLiteral("9999+")) + 10);
    EXPECT_EQ(many.height(), one.height());
}

TEST_F(EllipsedTextRendererTest, PillRadiusIsHalfTheSmallerSideUnlessSet)
{
    EllipsedTextRenderer badge;
    // The smaller side is 20, so the radius is 10 and the top-left arc is centred on (20, 20). The
    // point (11, 11) lies about 12.7 from there, outside the pill though inside the rectangle.
    QRect const rect(10, 10, 60, 20);
    QPainterPath const pill = badge.ellipsePath(rect);
    EXPECT_EQ(pill.boundingRect(), QRectF(rect));
    EXPECT_TRUE(pill.contains(QPointF(40, 20)));
    EXPECT_FALSE(pill.contains(QPointF(11, 11))) << "the corner is rounded by 10";
    // An explicit radius of zero counts as set and does not fall back to half the side.
    badge.setRound(0);
    EXPECT_TRUE(badge.ellipsePath(rect).contains(QPointF(10.5, 10.5))) << "square corners";
}

TEST_F(EllipsedTextRendererTest, ImageTakesTheHintForANegativeSizeAndTheWholeImageForAnInvertedRect)
{
    EllipsedTextRenderer badge;
    badge.setBGColor(QColor(0, 0, 255));
    // One negative dimension is enough to drop the whole size, including the valid height of 5.
    // The rectangle has a negative width and is replaced as well.
    QImage const hinted = badge.render(QStringLiteral("7"), QSize(-1, 5), QRect(5, 5, -3, 4));
    EXPECT_EQ(hinted.size(), badge.sizeHint(QStringLiteral("7")));
    EXPECT_EQ(hinted.format(), QImage::Format_ARGB32);
    QImage const whole = badge.render(QStringLiteral(""), QSize(40, 20), QRect(30, 30, -10, -10));
    EXPECT_EQ(whole.pixel(20, 10), qRgb(0, 0, 255)) << "filled over the whole image";
    EXPECT_EQ(qAlpha(whole.pixel(0, 0)), 0) << "rounded corner stays transparent";
    // A valid rectangle is kept as given: it ends at x = 9, so the pixel at (30, 15) stays clear.
    QImage const placed = badge.render(QStringLiteral(""), QSize(40, 20), QRect(0, 0, 10, 10));
    EXPECT_EQ(qAlpha(placed.pixel(30, 15)), 0) << "only the given rectangle";
}

// The renderer's pictures, each on a transparent image larger than the target rectangle.
class ContactRendererTest : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        // Made after the base class has set up and released before it tears down. Left to the
        // member's own destructor, the renderer would outlive that teardown.
        renderer = std::make_unique<ContactRenderer>();
    }

    void TearDown() override
    {
        renderer.reset();
        ThemedWidgets::TearDown();
    }

    // Width of the clear border around the target on each side. It makes paint outside the target
    // visible, and it is part of every coordinate in the row tests.
    static constexpr int kPad = 20;

    // The default target is 240 by 58, the avatar's 42 plus margins of 8 above and below, which
    // gives an image of 280 by 98. The painter is ended before the image is converted, and the
    // result has plain, not premultiplied, colour values.
    QImage paint(ContactRenderInfo const& info, QSize const& size = QSize(240, 58))
    {
        QImage image(size + QSize(2 * kPad, 2 * kPad), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer->render(painter, target(size), info);
        painter.end();
        return image.convertToFormat(QImage::Format_ARGB32);
    }

    static QRect target(QSize const& size) { return QRect(QPoint(kPad, kPad), size); }

    static ContactRenderInfo row()
    {
        ContactRenderInfo info;
        info.contactId = 3;
        info.name = QStringLiteral("Bea Stone");
        info.margins = QMargins(10, 8, 10, 8);
        return info;
    }

    // The pixels inside the area that satisfy the test.
    static int count(QImage const& image, QRect const& area, std::function<bool(QRgb)> const& test)
    {
        int n = 0;
        // The area may reach past the image and is clipped first. One that misses the image
        // altogether counts 0, so a test that expects 0 proves something only if its area is
        // right. QRect's right and bottom are the last pixels inside, hence the <= in the loops.
        QRect const inside = area.intersected(image.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                n += test(image.pixel(x, y)) ? 1 : 0;
        return n;
    }

    static bool painted(QRgb pixel) { return qAlpha(pixel) > 0; }
    // Green is not looked at, so the online dot (0x00, 0xce, 0x48) would pass as well. The areas
    // tallied with this start at the text, right of the avatar.
    static bool dark(QRgb pixel) { return qAlpha(pixel) > 128 && qRed(pixel) < 0x60 && qBlue(pixel) < 0x60; }

    std::unique_ptr<ContactRenderer> renderer;
};

TEST_F(ContactRendererTest, SizeHints)
{
    // The hints leave out the margins: 42 is the avatar alone, and the row adds only width.
    EXPECT_EQ(renderer->sizeHint(true), QSize(42, 42));
    EXPECT_EQ(renderer->sizeHint(false), QSize(220, 42));
}

TEST_F(ContactRendererTest, AvatarColoursComeFromTheId)
{
    QRgb const backgrounds[] = {qRgb(0xEE, 0xEE, 0xFE), qRgb(0xFE, 0xEE, 0xFE), qRgb(0xFB, 0xEF, 0xCA)};
    // Ids 0 and 7 share the first colour, -1 wraps to the second and 2 takes the third, so three
    // backgrounds are enough for these ids.
    for (int id : {0, 7, -1, 2}) {
        ContactRenderInfo info = row();
        info.contactId = id;
        QImage const image = paint(info);
        // Left inside the circle, clear of the initials.
        QRgb const expected = backgrounds[rendering::colorIndex(id)];
        EXPECT_EQ(image.pixel(kPad + 10 + 4, kPad + 8 + 21), expected) << id;
    }
}

TEST_F(ContactRendererTest, StatusDotAndTheRingCutAroundIt)
{
    // The avatar's top-left corner, then a point of the dot and one of the ring between dot and circle.
    QPoint const avatar(kPad + 10, kPad + 8);
    // The circle's centre is (21, 21) and its radius 21. This point is about 22.6 away, outside
    // the circle, so it is clear unless a dot is painted there.
    QPoint const dot = avatar + QPoint(37, 5);
    // About 16.3 from the centre and so inside the circle: this pixel carries the avatar's
    // background unless the ring has been cut out.
    QPoint const ring = avatar + QPoint(33, 10);
    struct Case
    {
        // A dot of 0 in the table means that the pixel has to stay clear. Status 5 does cut the
        // ring although no colour shows at the dot's point.
        int status;
        QRgb dot;
        bool ringCut;
    } const cases[] = {
        {0, 0, false}, {1, qRgb(0x00, 0xce, 0x48), true}, {2, qRgb(0x8F, 0xA7, 0xB0), true}, {5, 0, true}};
    for (Case const& c : cases) {
        ContactRenderInfo info = row();
        info.status = c.status;
        QImage const image = paint(info);
        if (c.dot)
            EXPECT_EQ(image.pixel(dot), c.dot) << c.status;
        else
            EXPECT_EQ(qAlpha(image.pixel(dot)), 0) << c.status;
        // The limit is 64 and not 0, which leaves room for a smoothed edge at this point.
        EXPECT_EQ(qAlpha(image.pixel(ring)) < 64, c.ringCut) << c.status;
    }
}

TEST_F(ContactRendererTest, RowBadgeSitsAtTheTextAreasBottomRight)
{
    // Inside the badge, a few points from the text area's bottom-right corner.
    QPoint const corner(kPad + 240 - 10 - 8, kPad + 58 - 8 - 8);
    // A count of zero or below draws no badge, so the pixel must differ from the badge's blue.
    for (int unread : {0, -4, 1, 10000}) {
        ContactRenderInfo info = row();
        info.unreadCount = unread;
        QImage const image = paint(info);
        EXPECT_EQ(image.pixel(corner) == qRgb(0x38, 0xbe, 0xf4), unread > 0) << unread;
    }
}

TEST_F(ContactRendererTest, AvatarOnlyBadgeCutsTheAvatarAroundIt)
{
    ContactRenderInfo info = row();
    info.avatarOnly = true;
    info.unreadCount = 0;
    QImage const plain = paint(info, QSize(62, 58));
    info.unreadCount = 5;
    QImage const badged = paint(info, QSize(62, 58));
    info.unreadCount = 100;
    QImage const many = paint(info, QSize(62, 58));

    QRect const avatar(kPad + 10, kPad + 8, 42, 42);
    EllipsedTextRenderer const badge;
    QSize const size = badge.sizeHint(QStringLiteral("5"));
    // QRect's right and bottom name the last pixel inside, so the + 1 makes the badge end on the
    // same pixels as the avatar.
    QRect const badgeRect(avatar.right() - size.width() + 1, avatar.bottom() - size.height() + 1, size.width(),
                          size.height());
    QPainterPath const pill = badge.ellipsePath(badgeRect);
    // The cut is the badge's shape grown by 2 on each side; the band between the two shapes is
    // what has to be clear.
    QPainterPath const margin = badge.ellipsePath(badgeRect.adjusted(-2, -2, 2, 2));
    int cut = 0;
    for (int y = avatar.top(); y <= avatar.bottom(); ++y)
        for (int x = avatar.left(); x <= avatar.right(); ++x) {
            QPointF const centre(x + 0.5, y + 0.5);
            // Only pixels that are fully opaque without a badge are considered. Those outside the
            // circle or on its smoothed edge are clear or half clear anyway and would prove
            // nothing about the cut.
            if (margin.contains(centre) && !pill.contains(centre) && qAlpha(plain.pixel(x, y)) == 255)
                cut += qAlpha(badged.pixel(x, y)) == 0 ? 1 : 0;
        }
    EXPECT_GT(cut, 10) << "a transparent margin between badge and avatar";
    EXPECT_EQ(badged.pixel(badgeRect.center()), qRgb(0x38, 0xbe, 0xf4));
    EXPECT_GT(count(many, avatar, [](QRgb p) { return p == qRgb(0x38, 0xbe, 0xf4); }),
              count(badged, avatar, [](QRgb p) { return p == qRgb(0x38, 0xbe, 0xf4); }))
        << "\"99+\" is wider than one digit";
    // The area is larger than the image on purpose, as count() clips it. It shows that no name or
    // other text is drawn to the right in this mode.
    EXPECT_EQ(count(plain, QRect(avatar.right() + 1, 0, 100, 200), painted), 0) << "nothing beside the avatar";
}

TEST_F(ContactRendererTest, NothingIsPaintedOutsideTheTarget)
{
    ContactRenderInfo info = row();
    info.name = QString(10000, QLatin1Char('W'));
    // A hostile last message of a mebibyte: NUL, unpaired surrogates, markup, a right-to-left override and a run
    // of combining marks, over and over.
    QString hostile = QStringLiteral("M\u0000<b>x</b><img src=\"/etc\">\u202Eevil") + QChar(0xD800) + QChar(0xDC00);
    hostile.append(QString(200, QChar(0x0301)));
    // The text starts at 233 characters and doubles 13 times, to 1,908,736, the first size that is
    // not below 1 << 20.
    while (hostile.size() < (1 << 20))
        hostile += hostile;
    info.message = hostile;
    info.messagePrefix = QStringLiteral("You: ");
    info.messageTime = QDateTime::currentDateTime();
    info.unreadCount = 12;
    info.status = 1;
    info.newContactRequest = true;
    // At 64 points the text area is empty; the badge stays at its right edge, inside the target.
    for (QSize const size : {QSize(240, 58), QSize(64, 58)}) {
        QImage const image = paint(info, size);
        QRect const inside = target(size);
        // The whole image less the target leaves the border, where one faintly painted pixel is
        // enough to fail.
        EXPECT_EQ(count(image, image.rect(), painted) - count(image, inside, painted), 0)
            << size.width() << "x" << size.height();
    }
}

TEST_F(ContactRendererTest, ALongNameIsElidedBeforeTheTime)
{
    ContactRenderInfo info = row();
    info.name = QString(10000, QLatin1Char('W'));
    info.messageTime = QDateTime::currentDateTime();
    QImage const image = paint(info);
    int const timeWidth = QFontMetrics(ui::fonts::mediumPx(12))
                              .horizontalAdvance(rendering::timeText(info.messageTime, QDateTime::currentDateTime()));
    int const textRight = kPad + 240 - 10 - 1;
    // The area covers the time and the 2 pixels before it. The time's own pixels lie in it too, so
    // the tally of 0 also needs the time to be drawn in a colour that dark() does not match.
    QRect const timeArea(textRight + 1 - timeWidth - 2, kPad + 8, timeWidth + 2, 19);
    EXPECT_EQ(count(image, timeArea, dark), 0) << "the name stops 2 points before the time";
    // Without this a row that drew no name at all would pass the check above.
    EXPECT_GT(count(image, QRect(kPad + 60, kPad + 8, 100, 19), dark), 100) << "the name is there";
}

TEST_F(ContactRendererTest, SecondLineIsOneLineOfSingleSpaces)
{
    ContactRenderInfo info = row();
    // With no name, the upper part of the text area has to stay empty, and all paint found there
    // belongs to the message.
    info.name.clear();
    info.message = QStringLiteral("first\n\n\nsecond   \t third\r\nfourth");
    QImage const image = paint(info);
    QRect const text(kPad + 10 + 42 + 8, kPad + 8, 240 - 20 - 50, 42);
    // A line of 19 pixels that ends 2 above the bottom of the text area: the area covers y from 28
    // to 69, the line from 49 to 67.
    QRect const line(text.left(), text.bottom() - 2 - 19 + 1, text.width(), 19);
    // Despite its name this matches every pixel with any alpha, whatever its colour. Equal tallies
    // for the area and the line therefore mean that nothing spilled out of the line.
    auto const grey = [](QRgb p) { return qAlpha(p) > 0; };
    EXPECT_GT(count(image, line, grey), 50);
    EXPECT_EQ(count(image, text, grey), count(image, line, grey)) << "nothing above the message line";
}

TEST_F(ContactRendererTest, PrefixInTheAccentColourBeforeTheMessage)
{
    ContactRenderInfo info = row();
    info.messagePrefix = QStringLiteral("You: ");
    info.message = QStringLiteral("hello");
    QImage const image = paint(info);
    QRect const line(kPad + 60, kPad + 58 - 8 - 2 - 19, 170, 19);
    auto const accent = [](QRgb p) { return qAlpha(p) > 100 && qBlue(p) > 0xc0 && qRed(p) < 0x80; };
    auto const grey = [](QRgb p) { return qAlpha(p) > 100 && qAbs(qRed(p) - qBlue(p)) < 12; };
    // Measured without the trailing space, so the gap between prefix and message falls outside
    // both areas.
    int const prefixRight = line.left() + QFontMetrics(ui::fonts::mediumPx(14)).horizontalAdvance("You:");
    EXPECT_GT(count(image, QRect(line.left(), line.top(), prefixRight - line.left(), 19), accent), 5);
    // Grey is the message's colour, so a single such pixel here would mean that the message begins
    // under the prefix.
    EXPECT_EQ(count(image, QRect(line.left(), line.top(), prefixRight - line.left(), 19), grey), 0);
    EXPECT_GT(count(image, QRect(prefixRight + 2, line.top(), 100, 19), grey), 5);
}

TEST_F(ContactRendererTest, KindsAndSelection)
{
    ContactRenderInfo info = row();
    info.message = QStringLiteral("hello there");
    QRect const text(kPad + 60, kPad + 8, 170, 42);

    info.kind = 1;
    QImage const nameOnly = paint(info);
    // Centred in the text area: 11 above, 20 for the name and 11 below make up the 42. The message
    // is set in the info, yet this kind must not paint it.
    QRect const middle(text.left(), text.top() + 11, text.width(), 20);
    EXPECT_GT(count(nameOnly, middle, dark), 30) << "the name centred vertically";
    EXPECT_EQ(count(nameOnly, text, painted), count(nameOnly, middle, painted)) << "and nothing else";

    info.kind = 2;
    EXPECT_EQ(count(paint(info), text, painted), 0) << "the avatar alone";

    // The kind is still 2 here, so the text area holds nothing but the selection.
    info.selected = true;
    QImage const selected = paint(info);
    QRgb const corner = selected.pixel(kPad + 1, kPad + 1);
    EXPECT_EQ(qAlpha(corner), 64);
    // No pixel of the target may be fully clear, which shows that the selection fills the whole
    // rectangle, including the corners around the round avatar.
    EXPECT_EQ(count(selected, target(QSize(240, 58)), [](QRgb p) { return qAlpha(p) == 0; }), 0);
}

TEST_F(ContactRendererTest, LeavesThePainterAsItWas)
{
    QImage image(300, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::red, 3));
    painter.setFont(QFont(QStringLiteral("Roboto"), 31));
    // Pen and font are read back from the painter, so the comparison at the end is between values
    // the painter itself reported.
    QPen const pen = painter.pen();
    QFont const font = painter.font();
    // Opacity and clip differ from a new painter's defaults, so a renderer that reset them instead
    // of restoring them would be noticed.
    painter.setOpacity(0.5);
    painter.setClipRect(QRect(0, 0, 200, 80));
    ContactRenderInfo info = row();
    // Both ways of drawing are run on the same painter: the avatar with its cut-out badge first,
    // then the full row.
    info.avatarOnly = true;
    info.unreadCount = 3;
    renderer->render(painter, QRect(0, 0, 62, 58), info);
    info.avatarOnly = false;
    renderer->render(painter, QRect(0, 0, 240, 58), info);
    EXPECT_EQ(painter.pen(), pen);
    EXPECT_EQ(painter.font(), font);
    EXPECT_DOUBLE_EQ(painter.opacity(), 0.5);
    EXPECT_TRUE(painter.hasClipping());
    EXPECT_EQ(painter.clipBoundingRect(), QRectF(0, 0, 200, 80));
    // A new painter has this hint off, so finding it on would mean that the renderer left it
    // behind.
    EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
}

} // namespace
