#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/youtube/youtube_fixture.h"

#include <QImage>
#include <QPainter>

VZ_USE_TEST_MAIN(interface_application);

namespace youtube_test {

namespace {

// The smallest rectangle holding every pixel the text put ink on.
QRect inkBox(QImage const& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The label's text as Qt draws it straight into the label's rectangle, wrapped at the label's width.
QImage drawnStraight(ui::controls::PlainText const& label)
{
    QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(label.font());
    painter.setPen(Qt::black);
    int const flags = (label.wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine) | int(label.alignment());
    painter.drawText(label.contentsRect(), flags, label.text());
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The label shows its text where Qt puts it at the label's width: every line whole, none pushed under the next.
void expectDrawnAsLaidOut(ui::controls::PlainText& label, std::string const& what)
{
    EXPECT_GE(label.height(), label.heightForWidth(label.width())) << what;
    QRect const shown = inkBox(test_support::paintedAlone(label));
    QRect const expected = inkBox(drawnStraight(label));
    ASSERT_FALSE(expected.isEmpty()) << what;
    // The label draws from a cached picture, whose antialiasing may differ by a pixel at the edges.
    EXPECT_NEAR(shown.left(), expected.left(), 1) << what;
    EXPECT_NEAR(shown.right(), expected.right(), 1) << what;
    EXPECT_NEAR(shown.top(), expected.top(), 1) << what;
    EXPECT_NEAR(shown.bottom(), expected.bottom(), 1) << what;
}

} // namespace

// At the screen's own DPI, unlike the folder's other entries: the fonts' pixel sizes, and with them where a line
// ends up against a whole pixel, are not those of 72 or 144 DPI.
using YoutubeErrorPageAtScreenDpi = YoutubeTest;

TEST_F(YoutubeErrorPageAtScreenDpi, AWrongFormAddressFromTheStartPageShowsBothLinesWhole)
{
    for (auto const& theme : test_support::standardThemes()) {
        loadTheme(theme);
        Dialog dialog;
        runModal<Dialog>(dialog, [&](Dialog& shown) {
            settle();
            ASSERT_EQ(page(shown), Start);
            type(shown, QStringLiteral("hello"));
            for (int i = 0; i < 4; ++i)
                settle();
            ASSERT_EQ(page(shown), Error);
            auto* const errorPage = shown.findChild<ui::dialogs::youtube::ErrorWidget*>();
            ASSERT_NE(errorPage, nullptr);
            auto const labels = errorPage->findChildren<ui::controls::PlainText*>();
            ASSERT_EQ(labels.size(), 2);
            for (auto* const label : labels) {
                // Either line fits the dialog's width once.
                EXPECT_EQ(label->heightForWidth(label->width()), label->sizeHint().height())
                    << label->text().toStdString();
                expectDrawnAsLaidOut(*label, label->text().toStdString());
            }
            test_support::keepPicture(dialog_test::picture(shown),
                                      QStringLiteral("youtube_error_typed_%1").arg(QString::fromLatin1(theme.name)));
            shown.reject();
        });
    }
}

} // namespace youtube_test
