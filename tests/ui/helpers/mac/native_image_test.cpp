/*
 * Draws a named SVG icon through renderSVGToNSImage and svgIconToPixmap, then checks the size and
 * the alpha of what comes back. The fixture sets up the icon renderer and the application around
 * each test and insists on a pixel ratio of 2, on which the expected pixel sizes depend. Some
 * results are also handed to keepPicture under a name.
 */
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/common/svg_icon/svg_raster_options.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/mac/native_image.h"
#include "ui/helpers/svg_pixmap.h"

#include <QDir>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::common::SvgIcon;
using ui::common::SVGRasterOptions;
using ui::helpers::mac::renderSVGToNSImage;

// Any alpha above 0 counts, so faint antialiased edge pixels are included; each comparison adds 0
// or 1.
int paintedPixels(QImage const& image)
{
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 0;
    return painted;
}

// The screen has a pixel ratio of 2 here.
class NativeImageTest : public test_support::SteppedAnimations
{
protected:
    // The base fixture comes first, then the renderer, then the application. A failed ratio check
    // is fatal, so the test body is skipped, while TearDown still runs.
    void SetUp() override
    {
        SteppedAnimations::SetUp();
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
        ASSERT_DOUBLE_EQ(ui::helpers::devicePixelRatio(), 2.0);
    }
    // Undoes SetUp in reverse. The explicit reset matters: left to the member's destructor, the
    // application would outlive both the renderer's deinit and the base TearDown.
    void TearDown() override
    {
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
        SteppedAnimations::TearDown();
    }
    std::unique_ptr<ui::Application> application;
};

TEST_F(NativeImageTest, TheIconIsDrawnOversampledAndScaledToTheSizeInPoints)
{
    SvgIcon icon(QStringLiteral("common_play"));
    ASSERT_TRUE(icon.isValid());
    struct Case
    {
        SVGRasterOptions options;
        char const* picture;
    } const cases[] = {{{1, 1}, "native_image_plain"}, {{2, 2}, "native_image_oversampled"}};
    for (Case const& c : cases) {
        QImage const image = renderSVGToNSImage(&icon, QSize(16, 16), c.options);
        test_support::keepPicture(image, QString::fromLatin1(c.picture));
        // 16 points at a ratio of 2, whatever the first raster was.
        EXPECT_EQ(image.size(), QSize(32, 32)) << c.picture;
        EXPECT_DOUBLE_EQ(image.devicePixelRatio(), 2.0);
        // A blank image of the right size would pass the checks above; this asks for more than 32
        // of the 1024 pixels.
        EXPECT_GT(paintedPixels(image), 32) << c.picture;
    }
    EXPECT_EQ(renderSVGToNSImage(&icon, QSize(16, 16)).size(), QSize(32, 32));
    EXPECT_TRUE(renderSVGToNSImage(nullptr, QSize(16, 16)).isNull());
    // One zero side is enough for a null image, unlike the pixmap route, which falls back to the
    // icon's own size.
    EXPECT_TRUE(renderSVGToNSImage(&icon, QSize(0, 16)).isNull());
}

// The plain pixmap of an icon: the size asked for, or the icon's own when either side is under 1.
TEST_F(NativeImageTest, TheIconAsAPixmapOverTransparency)
{
    SvgIcon icon(QStringLiteral("common_play"));
    ASSERT_TRUE(icon.isValid());
    struct Case
    {
        QSize asked;
        QSize expected;
    } const cases[] = {
        {QSize(24, 20), QSize(24, 20)},
        {QSize(0, 20), icon.recomendedSize()},
        {QSize(-1, -1), icon.recomendedSize()},
    };
    for (Case const& c : cases) {
        QImage const image = ui::helpers::svgIconToPixmap(icon, c.asked).toImage();
        EXPECT_EQ(image.size(), c.expected) << c.asked.width() << "x" << c.asked.height();
        EXPECT_GT(paintedPixels(image), 8);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the corner stays transparent";
    }
    QImage const byPath = ui::helpers::svgIconToPixmap(QStringLiteral("common_play")).toImage();
    test_support::keepPicture(byPath, QStringLiteral("svg_icon_pixmap"));
    EXPECT_EQ(byPath.size(), icon.recomendedSize());
    // QImage equality compares pixels, so the path and icon overloads must draw alike, not just
    // agree on size.
    EXPECT_EQ(byPath, ui::helpers::svgIconToPixmap(icon).toImage());
    // An icon that does not load gives a transparent pixmap of the size asked for.
    QImage const missing = ui::helpers::svgIconToPixmap(QStringLiteral("no_such_icon"), QSize(8, 8)).toImage();
    EXPECT_EQ(missing.size(), QSize(8, 8));
    EXPECT_EQ(paintedPixels(missing), 0);
}

} // namespace
