// The panel's controls, used as a person uses them, leave the layer with the values that, set on the layer directly,
// give the same composed frame; typed pixels put the layer's edges there.

#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/layer_settings/layer_settings_fixture.h"

#include <functional>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using layer_settings_fixture::LayerSettingsTest;
using layer_settings_fixture::Looks;

// One control and the values it must leave on the layer. The test runs start, then use, and
// compares the result with start changed by expect.
struct FrameCase
{
    // Shown in failure messages and, with underscores for spaces, used in the names of the kept
    // pictures.
    char const* name;
    // Set on the layer directly before the control is used, and again before the direct values.
    std::function<void(Looks&)> start;
    // Works the control through the fixture, as clicks, typing or a choice of row.
    std::function<void(LayerSettingsTest&)> use;
    // What the control must have set: the start with these changes.
    std::function<void(Looks&)> expect;
};

// For cases that start from, or keep, a default Looks.
void nothing(Looks&) {}

using LayerSettingsFrames = LayerSettingsTest;

// Each case reaches the same values twice, once through the panel and once with apply(), and
// compares both the stored values and the composed pixels. The frame from before the control was
// used serves as a third point, to show that something changed at all.
TEST_F(LayerSettingsFrames, EachControlComposesAsTheSameValuesSetDirectly)
{
    // These three helpers return the action instead of doing it, since the table is built before
    // any case runs. They capture the char pointers by value, which is enough for string literals.
    auto const button = [](char const* name) {
        return [name](LayerSettingsTest& test) { test.click(test.part<ui::controls::FlatButton>(name)); };
    };
    // The row number is also the expected scaleBehavior: row 2 must give 2.
    auto const mode = [](int row) {
        return [row](LayerSettingsTest& test) {
            test.chooseRow(test.part<ui::controls::ComboBox>("layerSettingsScaleBehavior"), row);
        };
    };
    // Digits are in the unit the field shows, not always the one stored: 150 for the zoom gives a
    // scale of 1.5 and 30 for the radius gives 0.3, while 50 for the opacity stays 50.
    auto const typed = [](char const* name, char const* digits) {
        return [name, digits](LayerSettingsTest& test) {
            test.typeInto(test.boxOf(test.field(name)), QString::fromLatin1(digits));
        };
    };
    // Rotation counts quarter turns and wraps at both ends: counter-clockwise from 0 gives 3,
    // clockwise from 3 gives 0. A case has its own start where the control needs another value to
    // move away from; a new case must change the picture, or the last check of the loop fails.
    std::vector<FrameCase> const cases{
        {"rotate clockwise", nothing, button("layerSettingsRotateClockwise"),
         [](Looks& l) { l.transform.rotation = 1; }},
        {"rotate counter-clockwise from 0", nothing, button("layerSettingsRotateCounterClockwise"),
         [](Looks& l) { l.transform.rotation = 3; }},
        {"rotate clockwise from 270", [](Looks& l) { l.transform.rotation = 3; },
         button("layerSettingsRotateClockwise"), [](Looks& l) { l.transform.rotation = 0; }},
        {"flip horizontally", nothing, button("layerSettingsFlipHorizontal"),
         [](Looks& l) { l.transform.flipHorizontal = true; }},
        {"flip vertically back", [](Looks& l) { l.transform.flipVertical = true; }, button("layerSettingsFlipVertical"),
         [](Looks& l) { l.transform.flipVertical = false; }},
        {"fill", nothing, mode(1), [](Looks& l) { l.transform.scaleBehavior = 1; }},
        {"fit by height", nothing, mode(2), [](Looks& l) { l.transform.scaleBehavior = 2; }},
        {"fit by width", [](Looks& l) { l.transform.scaleBehavior = 1; }, mode(3),
         [](Looks& l) { l.transform.scaleBehavior = 3; }},
        {"stretch", nothing, mode(4), [](Looks& l) { l.transform.scaleBehavior = 4; }},
        {"fit", [](Looks& l) { l.transform.scaleBehavior = 4; }, mode(0),
         [](Looks& l) { l.transform.scaleBehavior = 0; }},
        {"zoom typed 150", nothing, typed("layerSettingsZoom", "150"), [](Looks& l) { l.transform.scale = 1.5f; }},
        {"zoom slider to its end", nothing,
         [](LayerSettingsTest& test) { test.clickSliderEnd(test.sliderOf(test.field("layerSettingsZoom")), true); },
         [](Looks& l) { l.transform.scale = 4.0f; }},
        {"corner radius typed 30", nothing, typed("layerSettingsCornerRadius", "30"),
         [](Looks& l) { l.radius = 0.3f; }},
        {"opacity typed 50", nothing, typed("layerSettingsOpacity", "50"), [](Looks& l) { l.opacity = 50; }},
        {"opacity slider to its start", nothing,
         [](LayerSettingsTest& test) { test.clickSliderEnd(test.sliderOf(test.field("layerSettingsOpacity")), false); },
         [](Looks& l) { l.opacity = 0; }},
    };
    for (FrameCase const& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Looks for every case, so that no case inherits what the one before it left.
        Looks start;
        c.start(start);
        apply(start);
        QImage const before = settledFrame();
        ASSERT_FALSE(before.isNull()) << "no frame";

        c.use(*this);
        // Read before waiting for the frame and compared again after it, which catches a panel
        // that writes to the layer once more while things settle.
        Looks const used = looks();
        QImage const byPanel = settledFrame();
        ASSERT_FALSE(byPanel.isNull()) << "no frame";
        EXPECT_EQ(looks(), used) << "the panel went on writing";

        Looks expected = start;
        c.expect(expected);
        // Goes through the defaults and the start first, so that the expected values are set anew
        // rather than found already in place from the panel's turn.
        apply(Looks());
        apply(start);
        apply(expected);
        QImage const direct = settledFrame();
        ASSERT_FALSE(direct.isNull()) << "no frame";
        // Values are compared as well as pixels, because two different settings can happen to
        // compose the same picture.
        EXPECT_EQ(used, expected);
        EXPECT_EQ(looks(), expected) << "the panel wrote back another value";
        // firstDifferentPixel gives -1 when the images are equal; no tolerance is allowed here, as
        // both frames come from the same composer.
        bool const same = test_support::firstDifferentPixel(byPanel, direct) == -1;
        EXPECT_TRUE(same) << "largest difference " << test_support::largestChannelDifference(byPanel, direct);
        // The pair is kept only on a mismatch, for comparing by eye.
        if (!same) {
            QString const name = QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_'));
            test_support::keepPicture(byPanel, QStringLiteral("frame_") + name + QStringLiteral("_panel"));
            test_support::keepPicture(direct, QStringLiteral("frame_") + name + QStringLiteral("_direct"));
        }
        // Without this, a control that does nothing could pass wherever the expected values look
        // the same as the start.
        EXPECT_NE(test_support::firstDifferentPixel(before, byPanel), -1) << "the control changed nothing";
        // Click away, so that a field typed into loses its focus before the next case.
        click(part<QWidget>("layerSettingsTitle"));
    }
}

// X 320, Y 180, W 640, H 360 typed at 1280 x 720 put a colour layer's edges there in the composed frame.
TEST_F(LayerSettingsFrames, TypedPixelsPutTheLayersEdgesThere)
{
    QColor const colour(200, 30, 30);
    core::facade::SourceChoice choice;
    choice.kind = core::video::source::info::Type::Blank;
    choice.color = colour;
    ASSERT_TRUE(layers().placeSources(layerId, {choice}));
    // Waits until the pixel at the layer's centre has exactly the chosen colour. The geometry is
    // in fractions of the frame, hence the multiplication: a centre at 0.5, 0.5 would be pixel
    // 640, 360 at 1280 x 720.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
        QImage const frame = settledFrame();
        QRectF const g = layerGeometry();
        return !frame.isNull() &&
               frame.pixelColor(int(g.center().x() * frame.width()), int(g.center().y() * frame.height())) == colour;
    })) << "the colour never showed";

    typeInto(editor("layerSettingsX"), QStringLiteral("320"));
    typeInto(editor("layerSettingsY"), QStringLiteral("180"));
    typeInto(editor("layerSettingsW"), QStringLiteral("640"));
    typeInto(editor("layerSettingsH"), QStringLiteral("360"));
    // Takes the focus away from the last field, so that the height is no longer being edited when
    // the geometry is read.
    click(part<QWidget>("layerSettingsTitle"));
    // The typed pixels as fractions of the frame: 320 / 1280 = 180 / 720 = 0.25 and 640 / 1280 =
    // 360 / 720 = 0.5.
    EXPECT_EQ(geometry(), QRectF(0.25, 0.25, 0.5, 0.5));

    QImage const frame = settledFrame();
    // The edges below are pixel positions for this size only.
    ASSERT_EQ(frame.size(), QSize(1280, 720));
    QRect const edges = boundsOf(frame, colour, 8);
    test_support::keepPicture(frame, QStringLiteral("frame_typed_pixels"));
    EXPECT_NEAR(edges.left(), 320, 1);
    EXPECT_NEAR(edges.top(), 180, 1);
    // The last coloured column and row, not the first ones past the layer: 320 + 640 - 1 = 959,
    // and 180 + 360 - 1 = 539 below.
    EXPECT_NEAR(edges.right(), 959, 1);
    EXPECT_NEAR(edges.bottom(), 539, 1);
    // The editors show what was typed.
    EXPECT_EQ(editor("layerSettingsX")->value(), 320);
    EXPECT_EQ(editor("layerSettingsY")->value(), 180);
    EXPECT_EQ(editor("layerSettingsW")->value(), 640);
    EXPECT_EQ(editor("layerSettingsH")->value(), 360);
}

} // namespace
