#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/qr_code_widget.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <qrencode.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::controls::IconedButton;
using ui::controls::QRCodeWidget;

// The modules of a text as the encoder gives them, row by row: true for a dark one.
std::vector<bool> qrModulesOf(QString const& text, int* width)
{
    QRcode* const code = QRcode_encodeString(text.toUtf8().constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    EXPECT_NE(code, nullptr);
    if (!code)
        return {};
    *width = code->width;
    std::vector<bool> modules;
    for (int i = 0; i < code->width * code->width; ++i)
        modules.push_back(code->data[i] & 1);
    QRcode_free(code);
    return modules;
}

// Reads a picture with the zbarimg program, as a phone camera would read the screen.
struct QrReading
{
    int exitCode;
    QByteArray text;
};

QrReading qrReadPicture(QImage const& picture)
{
    QTemporaryDir folder;
    EXPECT_TRUE(folder.isValid());
    QString const path = folder.filePath(QStringLiteral("code.png"));
    EXPECT_TRUE(picture.save(path));
    QProcess reader;
    reader.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), path});
    EXPECT_TRUE(reader.waitForFinished(20000)) << "zbarimg did not finish";
    QByteArray output = reader.readAllStandardOutput();
    if (output.endsWith('\n'))
        output.chop(1);
    return QrReading{reader.exitStatus() == QProcess::NormalExit ? reader.exitCode() : -1, output};
}

bool qrIsDark(QImage const& image, QPoint const& at)
{
    return qGray(image.pixel(at)) < 128;
}

class QRCodeWidgetTest : public test_support::ThemedWidgets
{
protected:
    void TearDown() override
    {
        widget.reset();
        ThemedWidgets::TearDown();
    }

    void make(int margin, int radius, QSize const& size)
    {
        widget = std::make_unique<QRCodeWidget>(margin, radius);
        widget->resize(size);
    }

    // Where the code should be: the largest square the widget holds, inset by the margin and centred.
    QRect expectedCodeRect(int margin) const
    {
        int const side = std::min(widget->width(), widget->height()) - 2 * margin;
        return QRect((widget->width() - side) / 2, (widget->height() - side) / 2, side, side);
    }

    // Every module's centre in the widget's picture matches the encoder: the code is a square of n by n modules
    // filling the expected rectangle.
    void expectModules(QString const& text, int margin, char const* when)
    {
        int n = 0;
        std::vector<bool> const modules = qrModulesOf(text, &n);
        ASSERT_GT(n, 0);
        QImage const picture = test_support::widgetPicture(*widget);
        QRect const code = expectedCodeRect(margin);
        double const module = static_cast<double>(code.width()) / n;
        int wrong = 0;
        for (int row = 0; row < n; ++row)
            for (int column = 0; column < n; ++column) {
                QPoint const at(static_cast<int>(code.x() + (column + 0.5) * module),
                                static_cast<int>(code.y() + (row + 0.5) * module));
                if (qrIsDark(picture, at) != modules[row * n + column])
                    ++wrong;
            }
        EXPECT_EQ(wrong, 0) << when << ": modules of " << n;
    }

    std::unique_ptr<QRCodeWidget> widget;
};

// The grabbed card reads back as the text it was given, in plain letters, in other scripts and as an address.
TEST_F(QRCodeWidgetTest, TheCardReadsBackAsItsText)
{
    QString const texts[] = {
        QStringLiteral("VZ-PAIR-4821-XQ"),
        QStringLiteral("Пароль: ключ ✓ 配对"),
        QStringLiteral("https://pair.example.org/connect?code=93f1&device=Studio%20PC#top"),
        QString(400, QLatin1Char('z')),
    };
    int index = 0;
    for (QString const& text : texts) {
        make(24, 12, QSize(240, 240));
        widget->updateQRCode(text);
        QImage const picture = test_support::widgetPicture(*widget);
        test_support::keepPicture(picture, QStringLiteral("qr_code_%1").arg(index++));
        QrReading const reading = qrReadPicture(picture);
        EXPECT_EQ(reading.exitCode, 0) << text.toStdString();
        EXPECT_EQ(QString::fromUtf8(reading.text), text);
    }
}

// A 200 by 200 card with a version-1 code (21 modules) draws modules of 200 / 21 pixels into its image, shown
// scaled to 180 by 180 at (10, 10); outside it the white card shows.
TEST_F(QRCodeWidgetTest, DrawsTheModulesScaledIntoTheMargin)
{
    QString const text = QStringLiteral("HELLO-21");
    int n = 0;
    qrModulesOf(text, &n);
    ASSERT_EQ(n, 21) << "a version-1 code";
    make(10, 8, QSize(200, 200));
    widget->updateQRCode(text);
    expectModules(text, 10, "200 by 200");
    QImage const picture = test_support::widgetPicture(*widget);
    EXPECT_EQ(picture.pixelColor(5, 100), QColor(Qt::white)) << "the card inside the margin";
    EXPECT_EQ(picture.pixelColor(100, 195), QColor(Qt::white));
    EXPECT_TRUE(qrIsDark(picture, QPoint(11, 11))) << "the finder's corner starts at the margin";
    EXPECT_TRUE(qrIsDark(picture, QPoint(188, 11))) << "and ends at the far margin";
    test_support::keepPicture(picture, QStringLiteral("qr_code_200"));
}

// A resize draws the code again at the new size: a widget taller than wide shows its square code in the middle of
// a blank card, where a stretched old image would fill the whole height. It reads back all the same.
TEST_F(QRCodeWidgetTest, AResizeDrawsTheCodeAgain)
{
    QString const text = QStringLiteral("VZ-RESIZE");
    make(20, 8, QSize(200, 200));
    widget->updateQRCode(text);
    widget->resize(240, 320);
    expectModules(text, 20, "240 by 320");
    QImage const picture = test_support::widgetPicture(*widget);
    QRect const code = expectedCodeRect(20);
    for (int x = 20; x < 220; ++x) {
        for (int y = 5; y < code.top() - 1; ++y)
            ASSERT_EQ(picture.pixelColor(x, y), QColor(Qt::white)) << x << "," << y << " lies above the code";
        for (int y = code.bottom() + 2; y < 315; ++y)
            ASSERT_EQ(picture.pixelColor(x, y), QColor(Qt::white)) << x << "," << y << " lies below the code";
    }
    test_support::keepPicture(picture, QStringLiteral("qr_code_tall"));
    QrReading const reading = qrReadPicture(picture);
    EXPECT_EQ(reading.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(reading.text), text);
}

// Whatever the card's shape, the code is whole, square and centred: the dark modules span a square inside the
// margin, the outer corners of the three finder patterns lie where that square's corners are, and it reads back.
TEST_F(QRCodeWidgetTest, TheCodeStaysWholeSquareAndCentredOnCardsOfAnyShape)
{
    QString const text = QStringLiteral("https://pair.example.org/connect?code=93f1");
    int n = 0;
    qrModulesOf(text, &n);
    ASSERT_GT(n, 21);
    int const margin = 12;
    struct Case
    {
        QSize size;
        char const* name;
    } const cases[] = {
        {{420, 180}, "qr_code_wide"},   {{640, 160}, "qr_code_very_wide"}, {{180, 420}, "qr_code_narrow"},
        {{240, 240}, "qr_code_square"}, {{241, 240}, "qr_code_one_wider"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        make(margin, 8, c.size);
        widget->updateQRCode(text);
        QImage const picture = test_support::widgetPicture(*widget);
        test_support::keepPicture(picture, QString::fromLatin1(c.name));

        // The card's own outline is dark too; only what lies inside the margin belongs to the code.
        QRect const inside = QRect(QPoint(0, 0), c.size).adjusted(margin, margin, -margin, -margin);
        QRect dark;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (qrIsDark(picture, QPoint(x, y)))
                    dark |= QRect(x, y, 1, 1);
        ASSERT_FALSE(dark.isEmpty());
        QRect const code = expectedCodeRect(margin);
        double const module = static_cast<double>(code.width()) / n;
        EXPECT_LE(std::abs(dark.width() - dark.height()), 1) << "square";
        EXPECT_LE(std::abs(dark.left() - code.left()), 1);
        EXPECT_LE(std::abs(dark.top() - code.top()), 1);
        EXPECT_LE(std::abs(dark.right() - code.right()), 1);
        EXPECT_LE(std::abs(dark.bottom() - code.bottom()), 1);
        EXPECT_LE(std::abs(dark.center().x() - c.size.width() / 2), 1) << "centred across";
        EXPECT_LE(std::abs(dark.center().y() - c.size.height() / 2), 1) << "centred down";

        // The finders' outer corners: top left, top right and bottom left, each a dark module inside the card.
        int const inset = static_cast<int>(module / 2);
        QPoint const corners[] = {{code.left() + inset, code.top() + inset},
                                  {code.right() - inset, code.top() + inset},
                                  {code.left() + inset, code.bottom() - inset}};
        for (QPoint const& corner : corners) {
            EXPECT_TRUE(inside.contains(corner)) << corner.x() << "," << corner.y();
            EXPECT_TRUE(qrIsDark(picture, corner)) << corner.x() << "," << corner.y();
        }
        // The fourth corner of a code has no finder.
        EXPECT_FALSE(qrIsDark(picture, QPoint(code.right() - inset, code.bottom() - inset)));
        expectModules(text, margin, c.name);
        QrReading const reading = qrReadPicture(picture);
        EXPECT_EQ(reading.exitCode, 0);
        EXPECT_EQ(QString::fromUtf8(reading.text), text);
    }
}

// A card squeezed below twice its margin (a layout may do that) has no room left for the code: it shows the blank
// card rather than the code drawn mirrored over it.
TEST_F(QRCodeWidgetTest, ACardWithoutRoomInsideItsMarginShowsNoCode)
{
    make(20, 4, QSize(30, 30));
    QImage const blank = test_support::widgetPicture(*widget);
    widget->updateQRCode(QStringLiteral("VZ-SQUEEZED"));
    EXPECT_EQ(test_support::widgetPicture(*widget), blank);
}

// A text the code cannot hold, or none, leaves a blank card rather than the previous code.
TEST_F(QRCodeWidgetTest, ATextThatCannotBeEncodedShowsABlankCard)
{
    make(10, 8, QSize(200, 200));
    widget->updateQRCode(QStringLiteral("VZ-BEFORE"));
    QImage const blank = [&] {
        QRCodeWidget empty(10, 8);
        empty.resize(200, 200);
        return test_support::widgetPicture(empty);
    }();
    EXPECT_NE(test_support::widgetPicture(*widget), blank);

    for (QString const& text : {QString(4000, QLatin1Char('x')), QString()}) {
        widget->updateQRCode(QStringLiteral("VZ-BEFORE"));
        widget->updateQRCode(text);
        QImage const picture = test_support::widgetPicture(*widget);
        EXPECT_EQ(picture, blank) << text.size() << " characters";
        EXPECT_EQ(qrReadPicture(picture).exitCode, 4) << "zbarimg finds no code";
    }
}

// Only a clickable card darkens under the pointer and shows its reset button, whose click it reports.
TEST_F(QRCodeWidgetTest, AClickableCardDarkensAndOffersReset)
{
    make(10, 8, QSize(200, 200));
    widget->updateQRCode(QStringLiteral("VZ-CLICK"));
    auto* const reset = test_support::descendantOfType<IconedButton>(widget.get());
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->size(), QSize(18, 18));
    showTopLevel(widget.get());
    test_support::moveCursorAway();
    QImage const plain = test_support::widgetPicture(*widget);
    QSignalSpy clicked(widget.get(), &QRCodeWidget::clicked);

    EXPECT_FALSE(widget->isClickable());
    test_support::moveCursorTo(widget.get(), QPoint(5, 5));
    EXPECT_FALSE(reset->isVisible()) << "not clickable";
    EXPECT_EQ(test_support::widgetPicture(*widget), plain) << "not clickable: no darkening";

    widget->setClickable(true);
    EXPECT_TRUE(widget->isClickable());
    EXPECT_TRUE(reset->isVisible()) << "clickable while hovered";
    QImage const dark = test_support::widgetPicture(*widget);
    QColor const darkCard = dark.pixelColor(5, 100);
    EXPECT_LT(darkCard.red(), 200);
    EXPECT_GT(darkCard.red(), 150) << "black at alpha 80 over white";
    EXPECT_EQ(reset->geometry().center(), widget->rect().center()) << "the reset button sits in the middle";
    test_support::keepPicture(dark, QStringLiteral("qr_code_hovered"));

    test_support::pointerClick(reset);
    EXPECT_EQ(clicked.count(), 1);

    test_support::moveCursorAway();
    EXPECT_FALSE(reset->isVisible());
    EXPECT_EQ(test_support::widgetPicture(*widget), plain);

    test_support::moveCursorTo(widget.get(), QPoint(5, 5));
    EXPECT_TRUE(reset->isVisible());
    widget->setClickable(false);
    EXPECT_FALSE(reset->isVisible());
    EXPECT_EQ(test_support::widgetPicture(*widget), plain);
}

} // namespace
