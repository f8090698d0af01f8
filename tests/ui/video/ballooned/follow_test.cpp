// The open balloons show what is changed on the selected layer elsewhere (and write the shown value back once), and
// follow the selection: another selected layer is shown, and the one selected before no longer reaches them.

#include "tests/support/test_main.h"
#include "tests/ui/video/ballooned/balloons_fixture.h"

#include <cmath>
#include <functional>
#include <string>

// Changes values on the layer through the layers facade while a balloon is open, lets events run,
// then reads both the balloon's controls and the layer. One test per balloon stays on a single
// layer; since the controls hold whole numbers, a finer value comes back to the layer rounded, and
// the tables list both sides. The parameterised test describes each balloon by a row of accessor
// functions and moves the selection between two layers under the same open balloon. The settle
// between a change and the checks gives the balloon time to show it and to write back.
VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace {

using balloons_fixture::Kind;
using core::facade::LayerPalette;
using core::facade::Layers;
using core::facade::LayerTransformInfo;

class BalloonsFollow : public balloons_fixture::BalloonsTest
{
};

TEST_F(BalloonsFollow, TheTransformBalloonShowsChangesMadeElsewhere)
{
    auto* const transform = open<ui::video::ballooned::Transform>(Kind::Transform);
    ASSERT_NE(transform, nullptr);
    auto* const mode = transform->findChild<ui::controls::ComboBox*>();
    auto const buttons = flatButtons(transform);
    // Buttons 3 and 4, the two flips, are read by index below, so a row of another length must end
    // the test here.
    ASSERT_EQ(buttons.size(), 5u);
    auto const sliders = numberSliders(transform);
    ASSERT_EQ(sliders.size(), 2u);

    struct Case
    {
        int scaleBehavior;
        bool flipHorizontal;
        bool flipVertical;
        float radius;
        int opacity;
        // The radius as the balloon shows it, and as it is written back.
        int shownRadius;
        float keptRadius;
    };
    // Shown is the radius times 100, rounded; kept is the shown number divided by 100. In the
    // first row 0.257 is 25.7 percent, shown as 26 and stored as 0.26.
    Case const cases[] = {
        {3, true, false, 0.257f, 35, 26, 0.26f},
        {4, false, true, 1.0f, 0, 100, 1.0f},
        // Half a percent rounds away from zero.
        {0, false, false, 0.125f, 100, 13, 0.13f},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.scaleBehavior);
        LayerTransformInfo moved;
        moved.scaleBehavior = c.scaleBehavior;
        moved.flipHorizontal = c.flipHorizontal;
        moved.flipVertical = c.flipVertical;
        // The three values are set before the one settle, so the write-back of the rounded radius
        // must not undo the new transform or opacity.
        ASSERT_TRUE(layers().setTransform(layerId, moved));
        ASSERT_TRUE(layers().setCornerRadius(layerId, c.radius));
        ASSERT_TRUE(layers().setOpacity(layerId, c.opacity));
        settle(50);
        EXPECT_EQ(mode->currentIndex(), c.scaleBehavior);
        EXPECT_EQ(buttons[3]->activatedStateId(), c.flipHorizontal ? 1 : 0);
        EXPECT_EQ(buttons[4]->activatedStateId(), c.flipVertical ? 1 : 0);
        EXPECT_EQ(fieldOf(sliders[0])->value(), c.shownRadius);
        EXPECT_EQ(sliderOf(sliders[0])->value(), c.shownRadius);
        EXPECT_EQ(fieldOf(sliders[1])->value(), c.opacity);
        EXPECT_EQ(sliderOf(sliders[1])->value(), c.opacity);
        // Compared exactly: the layer must now hold the float for the shown percentage, not the
        // one set above.
        EXPECT_EQ(layers().cornerRadius(layerId), c.keptRadius);
        EXPECT_EQ(layers().opacity(layerId), c.opacity);
        EXPECT_EQ(layers().layer(layerId)->transform, moved);
    }
}

TEST_F(BalloonsFollow, TheZoomBalloonShowsChangesMadeElsewhereAndWritesTheShownValueBack)
{
    auto* const zoom = open<ui::video::ballooned::Zoom>(Kind::Zoom);
    ASSERT_NE(zoom, nullptr);
    auto* const part = numberSliders(zoom).at(0);
    struct Case
    {
        float scale;
        int shown;
        float kept;
    };
    // 1.234 is 123.4 percent, shown as 123 and kept as 1.23; 2.005 is 200.5 percent, shown as 201
    // and kept as 2.01. The rows with 4.0 and 1.0 are the two ends of the slider and must come
    // back unchanged.
    Case const cases[] = {{1.234f, 123, 1.23f}, {4.0f, 400, 4.0f}, {2.005f, 201, 2.01f}, {1.0f, 100, 1.0f}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.scale);
        LayerTransformInfo moved;
        moved.scale = c.scale;
        // The zoom balloon has no control for the rotation. It is set so that a write-back which
        // replaced the whole transform with defaults plus the scale would be noticed.
        moved.rotation = 2;
        ASSERT_TRUE(layers().setTransform(layerId, moved));
        settle(50);
        EXPECT_EQ(fieldOf(part)->value(), c.shown);
        EXPECT_EQ(sliderOf(part)->value(), c.shown);
        LayerTransformInfo const kept = layers().layer(layerId)->transform;
        EXPECT_FLOAT_EQ(kept.scale, c.kept);
        EXPECT_EQ(kept.rotation, 2);
    }
}

TEST_F(BalloonsFollow, TheColourBalloonShowsChangesMadeElsewhere)
{
    auto* const palette = open<ui::video::ballooned::Palette>(Kind::Palette);
    ASSERT_NE(palette, nullptr);
    auto const sliders = colourSliders(palette);
    ASSERT_EQ(sliders.size(), 6u);
    // Each row gets a different number, so two sliders wired to each other's value cannot pass.
    LayerPalette moved;
    moved.greyscale = true;
    moved.brightness = 10;
    moved.contrast = -20;
    moved.saturation = 30;
    moved.red = -40;
    moved.green = 50;
    moved.blue = -255;
    ASSERT_TRUE(layers().setPalette(layerId, moved));
    settle(50);
    // In the order of the rows on the balloon: brightness, contrast, saturation, red, green, blue.
    int const shown[] = {10, -20, 30, -40, 50, -255};
    for (std::size_t i = 0; i < sliders.size(); ++i)
        EXPECT_EQ(sliders[i]->value(), shown[i]) << "row " << i;
    // Written back as shown, with the greyscale flag kept.
    EXPECT_EQ(layers().palette(layerId), moved);
}

// For each balloon: its control's value, a change of the layer's that it shows, and the layer's value of it.
struct Followed
{
    // Becomes the last part of the test's name, so it must be unique in the table and use only
    // letters, digits and underscores.
    char const* name;
    Kind kind;
    std::function<int(QWidget*)> shown;
    std::function<void(Layers&, int, int)> set;
    std::function<int(Layers&, int)> value;
    // The first layer's value, the second's, and the first's later one.
    int first;
    // The three values of a row must differ from each other, or a balloon still showing the wrong
    // layer or an old value would pass.
    int second;
    int later;
};

Followed const followed[] = {
    {"opacity", Kind::Transform,
     [](QWidget* b) {
         return balloons_fixture::BalloonsTest::fieldOf(balloons_fixture::BalloonsTest::numberSliders(b).at(1))
             ->value();
     },
     [](Layers& l, int id, int v) { l.setOpacity(id, v); }, [](Layers& l, int id) { return *l.opacity(id); }, 70, 20,
     90},
    {"zoom", Kind::Zoom,
     [](QWidget* b) {
         return balloons_fixture::BalloonsTest::fieldOf(balloons_fixture::BalloonsTest::numberSliders(b).at(0))
             ->value();
     },
     [](Layers& l, int id, int v) {
         LayerTransformInfo t;
         // The table gives the zoom in percent: 150 is set as 1.5. The reading function rounds,
         // because a float product just under a whole number would lose one percent if it were cut
         // off.
         t.scale = float(v) / 100.0f;
         l.setTransform(id, t);
     },
     [](Layers& l, int id) { return int(std::lround(l.layer(id)->transform.scale * 100.0f)); }, 150, 300, 250},
    {"contrast", Kind::Palette,
     [](QWidget* b) { return balloons_fixture::BalloonsTest::colourSliders(b).at(1)->value(); },
     [](Layers& l, int id, int v) {
         // Replaces the whole palette, which is enough here because the contrast is the one value
         // this row reads back.
         LayerPalette p;
         p.contrast = v;
         l.setPalette(id, p);
     },
     [](Layers& l, int id) { return l.palette(id)->contrast; }, 70, -180, 90},
};

class BalloonsFollowSelection : public balloons_fixture::BalloonsTest, public ::testing::WithParamInterface<Followed>
{
};

TEST_P(BalloonsFollowSelection, ShowsTheLayerSelectedNowAndNoLongerTheOneBefore)
{
    Followed const& f = GetParam();
    int const second = layers().addLayer(layers().layer(layerId)->sceneId);
    ASSERT_NE(second, 0);
    // Both layers get their values before the balloon opens, so the first check also shows that
    // adding a layer left the selection on the first one.
    f.set(layers(), layerId, f.first);
    f.set(layers(), second, f.second);

    QWidget* balloon = nullptr;
    // The content class is a template argument of open, so the kind known at run time has to be
    // turned into a type here.
    switch (f.kind) {
    case Kind::Transform:
        balloon = open<ui::video::ballooned::Transform>(f.kind);
        break;
    case Kind::Zoom:
        balloon = open<ui::video::ballooned::Zoom>(f.kind);
        break;
    case Kind::Palette:
        balloon = open<ui::video::ballooned::Palette>(f.kind);
        break;
    }
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(f.shown(balloon), f.first);

    // The balloon is not reopened: the same widget must move over to the second layer.
    ASSERT_TRUE(layers().selectLayer(second));
    settle(50);
    EXPECT_EQ(f.shown(balloon), f.second);

    // The layer selected before changes: neither the balloon nor the layer selected now follows it.
    f.set(layers(), layerId, f.later);
    settle(50);
    EXPECT_EQ(f.shown(balloon), f.second);
    // Catches a write to the wrong layer. For opacity the first layer goes to 90 while the second
    // must stay at 20, and the first must keep its 90 instead of receiving the 20 on show.
    EXPECT_EQ(f.value(layers(), second), f.second);
    EXPECT_EQ(f.value(layers(), layerId), f.later);
}

INSTANTIATE_TEST_SUITE_P(Balloons, BalloonsFollowSelection, ::testing::ValuesIn(followed),
                         [](::testing::TestParamInfo<Followed> const& info) { return std::string(info.param.name); });

} // namespace
