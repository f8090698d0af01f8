#include "tests/support/test_main.h"
#include "tests/ui/tools/virtual_background/background_preview_fixture.h"
#include "ui/controls/plain_text.h"

#include <QCursor>
#include <QSignalSpy>
#include <QTest>

VZ_USE_TEST_MAIN(interface_application);

namespace background_preview_test {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

class BackgroundPreviewCard : public BackgroundPreviewFixture
{
protected:
    // The thumbnail's own widget: the only child of its size.
    QWidget* thumbnailWidget() const
    {
        for (QWidget* const child : preview->findChildren<QWidget*>())
            if (child->size() == preview->thumbnailSize())
                return child;
        return nullptr;
    }
};

TEST_F(BackgroundPreviewCard, AnEmptyNameReadsTransparentAndANameIsShownAsGiven)
{
    make();
    EXPECT_EQ(preview->shownName(), "Transparent");
    preview->setBackgroundName(QStringLiteral("Office"));
    EXPECT_EQ(preview->shownName(), "Office");
    preview->setBackgroundName(QString());
    EXPECT_EQ(preview->shownName(), "Transparent");
}

TEST_F(BackgroundPreviewCard, ThumbnailsAreMadeAtTheCardsThumbnailSize)
{
    make();
    EXPECT_EQ(preview->thumbnailSize(), QSize(DPIX(72), DPIY(42)));
}

// Nothing loaded yet reads as transparent: a checkerboard of two greys. A picture fills the whole thumbnail, its
// halves where they were.
TEST_F(BackgroundPreviewCard, ANullThumbnailIsACheckerboardAndAPictureFillsTheThumbnail)
{
    make();
    QWidget* const thumbnail = thumbnailWidget();
    ASSERT_NE(thumbnail, nullptr);
    QImage const board = thumbnail->grab().toImage();
    QColor const first = board.pixelColor(DPIX(2), DPIY(6));
    QColor const second = board.pixelColor(DPIX(6), DPIY(6));
    EXPECT_NE(first, second) << "no checkerboard";
    EXPECT_EQ(first.alpha(), 255);

    preview->setBackgroundThumbnail(twoColours(QSize(130, 80)));
    settle();
    QImage const shown = thumbnail->grab().toImage();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 4), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() * 3 / 4), QColor(Qt::blue));
}

TEST_F(BackgroundPreviewCard, AClickIsReported)
{
    make();
    QSignalSpy clicks(preview.get(), &BackgroundPreview::clicked);
    // A button takes a click only with the pointer over it.
    QCursor::setPos(preview->mapToGlobal(preview->rect().center()));
    QTest::mouseClick(preview.get(), Qt::LeftButton, {}, preview->rect().center());
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(BackgroundPreviewCard, ALongNameIsElided)
{
    make();
    preview->setBackgroundName(QStringLiteral("A background with a name far too long for the card to show"));
    settle();
    bool elided = false;
    for (auto* const label : preview->findChildren<ui::controls::PlainText*>())
        elided = elided || label->isRenderedTextElided();
    EXPECT_TRUE(elided);
}

// Hovered, the card takes the lighter colour of the controls and the accent border; left again, it goes back.
TEST_F(BackgroundPreviewCard, HoverLightsTheCardUp)
{
    make();
    QImage const rest = test_support::widgetPicture(*preview);
    hover(true);
    QImage const lit = test_support::widgetPicture(*preview);
    hover(false);
    QImage const back = test_support::widgetPicture(*preview);
    QPoint const edge(preview->width() / 2, 1);
    EXPECT_NE(rest.pixelColor(edge), lit.pixelColor(edge));
    EXPECT_EQ(rest.pixelColor(edge), back.pixelColor(edge));
}

TEST_F(BackgroundPreviewCard, PicturesAt100Percent)
{
    drawAll("100");
}

} // namespace background_preview_test
