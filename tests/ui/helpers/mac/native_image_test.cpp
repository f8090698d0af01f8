#include "tests/support/test_main.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/common/svg_icon/svg_raster_options.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/mac/native_image.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::common::SvgIcon;
using ui::common::SVGRasterOptions;
using ui::helpers::mac::renderSVGToNSImage;

void keep(QImage const& image, QString const& name)
{
    QDir().mkpath(VZ_UI_HELPERS_PICTURES_FOLDER);
    EXPECT_TRUE(image.save(QStringLiteral(VZ_UI_HELPERS_PICTURES_FOLDER "/") + name + ".png"));
}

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
    void SetUp() override
    {
        SteppedAnimations::SetUp();
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
        ASSERT_DOUBLE_EQ(ui::helpers::devicePixelRatio(), 2.0);
    }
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
        keep(image, QString::fromLatin1(c.picture));
        // 16 points at a ratio of 2, whatever the first raster was.
        EXPECT_EQ(image.size(), QSize(32, 32)) << c.picture;
        EXPECT_DOUBLE_EQ(image.devicePixelRatio(), 2.0);
        EXPECT_GT(paintedPixels(image), 32) << c.picture;
    }
    EXPECT_EQ(renderSVGToNSImage(&icon, QSize(16, 16)).size(), QSize(32, 32));
    EXPECT_TRUE(renderSVGToNSImage(nullptr, QSize(16, 16)).isNull());
    EXPECT_TRUE(renderSVGToNSImage(&icon, QSize(0, 16)).isNull());
}

} // namespace
