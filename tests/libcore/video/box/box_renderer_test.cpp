/*
 * Renders boxes on the software context and compares pixels exactly, with no tolerance. The tests
 * establish the drawing order of clear colour, layers, blur and objects, the cases in which render
 * returns null, and how the preview follows the last frame that was really rendered. Each test
 * builds its own core, context and boxes, gives layers a colour through box_test::showColor, and
 * then reads the returned frame or the preview. Expected pictures are made from the box's own
 * output where text is involved, so no reference images are needed.
 */
#include "libcore/video/box/box.h"

#include "libcore/media/image_sample.h"
#include "libcore/video/blur/i_blur.h"
#include "libcore/video/effects/video_box_effect_context.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/render/cpu_context.h"
#include "tests/libcore/video/box/box_test_support.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using box_test::TestCore;
using core::video::IObjectItem;
using core::video::box::Box;

QSize const kFrame(320, 180);

// A box split in two halves, red and blue, with a blur area across the seam in the middle.
void buildSplitBox(Box& box)
{
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and
    // reports its own failures as well.
    ASSERT_TRUE(box.setPipMode(core::video::pip::VerticallySplitted));
    auto const layers = box.layers();
    ASSERT_EQ(layers.size(), 2);
    box_test::showColor(*layers[0], Qt::red);
    box_test::showColor(*layers[1], Qt::blue);
    // On a 320 by 180 frame this area spans x 96 to 224 and y 54 to 126, so it covers the centre
    // (160, 90) but stays clear of the corners that are probed for pure colours.
    box.blurInterface()->setVertices({{{0.3, 0.3}, {0.7, 0.7}}});
    box.blurInterface()->setVisible(true);
}

// Alpha counts too: QColor::rgba() carries the colour's alpha, so an almost opaque pixel of the
// right colour fails.
bool isPure(QRgb pixel, QColor const& color)
{
    return pixel == color.rgba();
}

TEST(BoxRendererSoftware, LayersThenBlurThenObjects)
{
    TestCore core(kFrame);
    core::video::render::CpuContext context;
    Box plain(&core, false, false, nullptr, nullptr);
    // Two boxes with the same layers and blur, one of them with a text object, so that the
    // object's share of the picture can be told apart.
    Box withText(&core, false, false, nullptr, nullptr);
    buildSplitBox(plain);
    buildSplitBox(withText);
    // createObjectItem returns a bare pointer, and the shared pointer made here takes ownership of
    // it.
    withText.objectList()->appendObject(
        QSharedPointer<IObjectItem>(withText.createObjectItem(IObjectItem::Type::Text, true)));

    auto const layersAndBlur = plain.render(nullptr, kFrame, kFrame, &context, false);
    ASSERT_TRUE(layersAndBlur);
    QImage const base = layersAndBlur->image().copy();
    ASSERT_EQ(base.size(), kFrame);
    // The halves are drawn, in whichever direction the mode splits, and the blur mixes them at the seam.
    QRgb const corners[] = {base.pixel(2, 2), base.pixel(kFrame.width() - 3, kFrame.height() - 3)};
    EXPECT_TRUE(isPure(corners[0], Qt::red) || isPure(corners[0], Qt::blue))
        << std::hex << corners[0] << " " << corners[1];
    EXPECT_NE(corners[0], corners[1]);
    QRgb const seam = base.pixel(kFrame.width() / 2, kFrame.height() / 2);
    // Pure red has no blue and pure blue has no red, so both channels above zero mean that the two
    // halves were mixed.
    EXPECT_GT(qRed(seam), 0);
    EXPECT_GT(qBlue(seam), 0);

    // The objects go over the blurred picture: the same as painting the text over the frame without it.
    QImage expected = base.copy();
    core::video::effects::VideoBoxEffectContext effects;
    withText.objectList()->draw(&expected, &effects, kFrame);
    // If the text left no mark, the final comparison would pass even for a renderer that skips the
    // objects.
    ASSERT_NE(expected, base) << "the text drew nothing";
    auto const full = withText.render(nullptr, kFrame, kFrame, &context, false);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->image(), expected);
}

TEST(BoxRendererSoftware, WithoutVisibleLayersTheClearColourStillGetsBlurAndObjects)
{
    TestCore core(kFrame);
    core::video::render::CpuContext context;
    Box box(&core, false, false, nullptr, nullptr);
    box.setClearColor(Qt::green);
    for (auto const& layer : box.layers())
        layer->setHidden(true);
    box.objectList()->appendObject(QSharedPointer<IObjectItem>(box.createObjectItem(IObjectItem::Type::Text, true)));
    auto const frame = box.render(nullptr, kFrame, kFrame, &context, false);
    ASSERT_TRUE(frame);
    QImage const& image = frame->image();
    EXPECT_TRUE(isPure(image.pixel(1, 1), Qt::green));
    EXPECT_TRUE(isPure(image.pixel(kFrame.width() - 2, kFrame.height() - 2), Qt::green));
    // Counts the pixels that differ from the clear colour, since the place and shape of the text
    // depend on the font; only the two probed corners must stay green.
    int notGreen = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            notGreen += !isPure(image.pixel(x, y), Qt::green);
    EXPECT_GT(notGreen, 0) << "the text is drawn over the clear colour";
}

TEST(BoxRendererSoftware, HiddenBoxRendersNothingAndKeepsItsPreview)
{
    TestCore core(kFrame);
    core::video::render::CpuContext context;
    Box box(&core, false, false, nullptr, nullptr);
    EXPECT_TRUE(box.previewSize().isEmpty()) << "never rendered";
    box_test::showColor(*box.layers().first(), Qt::red);
    ASSERT_TRUE(box.render(nullptr, kFrame, kFrame, &context, false));
    EXPECT_EQ(box.previewSize(), kFrame);

    box.setHidden(true);
    // Asks for 64 by 36 on purpose: had the hidden box rendered after all, the preview size would
    // no longer be 320 by 180.
    EXPECT_EQ(box.render(nullptr, QSize(64, 36), kFrame, &context, false), nullptr);
    EXPECT_EQ(box.previewSize(), kFrame);
    QImage shown(kFrame, QImage::Format_ARGB32_Premultiplied);
    // Black is neither the layer's colour nor the clear colour, so a red centre can only come from
    // the kept preview.
    shown.fill(Qt::black);
    QPainter painter(&shown);
    box.drawPreview(&painter, QRectF(QPointF(0, 0), kFrame));
    painter.end();
    EXPECT_TRUE(isPure(shown.pixel(kFrame.width() / 2, kFrame.height() / 2), Qt::red));

    // An empty box that may be empty renders nothing either.
    box.setHidden(false);
    box.setCanBeEmpty(true);
    EXPECT_TRUE(box.render(nullptr, kFrame, kFrame, &context, false)) << "a layer with a source is not empty";
    // Hidden layers alone are not enough for a null frame: without setCanBeEmpty(true) such a box
    // still renders its clear colour, as the test above shows.
    Box empty(&core, false, false, nullptr, nullptr);
    for (auto const& layer : empty.layers())
        layer->setHidden(true);
    empty.setCanBeEmpty(true);
    EXPECT_EQ(empty.render(nullptr, kFrame, kFrame, &context, false), nullptr);
}

TEST(BoxRendererSoftware, ThumbnailAndFullSizeFramesAlternateInPlace)
{
    TestCore core(kFrame);
    core::video::render::CpuContext context;
    Box box(&core, false, false, nullptr, nullptr);
    box_test::showColor(*box.layers().first(), Qt::red);
    // Goes down to 176 by 99, which has the same 16:9 shape, and back up, so the size has to
    // change in both directions. On the software context the last argument true causes no lag:
    // each frame already shows red.
    for (QSize const size : {kFrame, QSize(176, 99), kFrame}) {
        auto const frame = box.render(nullptr, size, kFrame, &context, true);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->image().size(), size);
        EXPECT_EQ(box.previewSize(), size);
        EXPECT_TRUE(isPure(frame->image().pixel(size.width() / 2, size.height() / 2), Qt::red));
    }
}

} // namespace
