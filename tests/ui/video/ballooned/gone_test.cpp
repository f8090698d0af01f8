// The selected layer deleted while a balloon is open, and still held for a moment (as a frame being drawn holds
// it): the balloon moves on to the layer selected now and never writes to the deleted one.

#include "tests/support/test_main.h"
#include "tests/ui/video/ballooned/balloons_fixture.h"

#include <functional>
#include <optional>
#include <string>

VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace {

using balloons_fixture::Kind;
using balloons_fixture::Looks;

struct GoneCase
{
    char const* name;
    Kind kind;
    // Every control of the balloon, as a user uses it.
    std::function<void(balloons_fixture::BalloonsTest&, QWidget*)> useAll;
    // One control, and what it makes of a plain layer.
    std::function<void(balloons_fixture::BalloonsTest&, QWidget*)> useOne;
    std::function<void(Looks&)> expect;
};

// The resets first, so that a write of the other controls would show.
void useTransform(balloons_fixture::BalloonsTest& test, QWidget* balloon)
{
    test.click(test.resetOf(balloon));
    test.chooseRow(balloon->findChild<ui::controls::ComboBox*>(), 2);
    auto const sliders = test.numberSliders(balloon);
    test.typeInto(test.fieldOf(sliders.at(0)), QStringLiteral("45"));
    test.clickSliderEnd(test.sliderOf(sliders.at(1)), false);
    for (std::size_t i = 1; i < 5; ++i)
        test.click(test.flatButtons(balloon).at(i));
}

void useZoom(balloons_fixture::BalloonsTest& test, QWidget* balloon)
{
    test.click(test.resetOf(balloon));
    test.typeInto(test.fieldOf(test.numberSliders(balloon).at(0)), QStringLiteral("300"));
    test.clickSliderEnd(test.sliderOf(test.numberSliders(balloon).at(0)), true);
}

void usePalette(balloons_fixture::BalloonsTest& test, QWidget* balloon)
{
    test.click(test.resetOf(balloon));
    for (QSlider* const slider : test.colourSliders(balloon))
        test.clickSliderEnd(slider, true);
}

GoneCase const goneCases[] = {
    {"Transform", Kind::Transform, useTransform,
     [](balloons_fixture::BalloonsTest& test, QWidget* b) { test.click(test.flatButtons(b).at(2)); },
     [](Looks& l) { l.transform.rotation = 1; }},
    {"Zoom", Kind::Zoom, useZoom,
     [](balloons_fixture::BalloonsTest& test, QWidget* b) {
         test.typeInto(test.fieldOf(test.numberSliders(b).at(0)), QStringLiteral("300"));
     },
     [](Looks& l) { l.transform.scale = 3.0f; }},
    {"Palette", Kind::Palette, usePalette,
     [](balloons_fixture::BalloonsTest& test, QWidget* b) { test.clickSliderEnd(test.colourSliders(b).at(3), true); },
     [](Looks& l) { l.palette.red = 255; }},
};

class BalloonLayerGone : public balloons_fixture::BalloonsTest, public ::testing::WithParamInterface<GoneCase>
{
protected:
    QWidget* openKind(Kind kind)
    {
        switch (kind) {
        case Kind::Transform:
            return open<ui::video::ballooned::Transform>(kind);
        case Kind::Zoom:
            return open<ui::video::ballooned::Zoom>(kind);
        case Kind::Palette:
            return open<ui::video::ballooned::Palette>(kind);
        }
        return nullptr;
    }

    // Nothing for a layer the engine let go (the selection may still hold a layer taken out of its scene).
    std::optional<Looks> looksIfAny(int id) const
    {
        if (!layers().layer(id))
            return std::nullopt;
        Looks made;
        made.transform = layers().layer(id)->transform;
        made.palette = *layers().palette(id);
        made.radius = *layers().cornerRadius(id);
        made.opacity = *layers().opacity(id);
        return made;
    }
};

TEST_P(BalloonLayerGone, WritesNothingAndFollowsTheNextSelection)
{
    GoneCase const& c = GetParam();
    // A scene keeps at least one layer: a second one stays when the selected one goes.
    core::video::box::IBox* const live = collection()->boxByID(collection()->liveBoxID());
    int const remaining = layers().addLayer(live->id());
    ASSERT_NE(remaining, 0);
    ASSERT_TRUE(layers().selectLayer(layerId));

    QPointer<QWidget> const balloon = openKind(c.kind);
    ASSERT_FALSE(balloon.isNull());

    // The layer is deleted from its scene behind the balloon's back, while something still holds it (as a frame
    // being drawn does for a moment): it is alive, but in no scene.
    ASSERT_TRUE(layers().setOpacity(layerId, 60));
    settle(50);
    QSharedPointer<core::video::layer::ILayer> const held = engineLayer;
    live->removeLayer(engineLayer);
    engineLayer.reset();
    settle(50);
    ASSERT_EQ(live->layers().size(), 1);
    std::optional<Looks> const deletedLooks = looksIfAny(layerId);
    ASSERT_TRUE(deletedLooks.has_value());
    EXPECT_EQ(deletedLooks->opacity, 60);

    // The balloon edits the layer selected now, if any, and never the deleted one.
    int const selected = layers().selectedLayer();
    EXPECT_NE(selected, layerId);
    if (c.kind == Kind::Transform)
        EXPECT_FALSE(cropOf(balloon)->isVisible()) << "the layer selected now plays nothing";
    std::optional<Looks> expected = looksIfAny(selected);
    c.useOne(*this, balloon);
    settle(50);
    if (expected) {
        c.expect(*expected);
        EXPECT_EQ(looksIfAny(selected), expected);
    }
    c.useAll(*this, balloon);
    settle(50);
    ASSERT_FALSE(balloon.isNull());
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_EQ(live->layers().size(), 1);
    EXPECT_EQ(looksIfAny(layerId), deletedLooks) << "the deleted layer was written to";
}

// Outside the live scene the selection keeps a deleted layer: the balloon edits it no more, its controls write
// nothing anywhere, and the next selection is edited as usual.
TEST_P(BalloonLayerGone, ADeletedLayerTheSelectionKeepsIsEditedNoMore)
{
    GoneCase const& c = GetParam();
    core::video::box::IBox* const other = sceneAt(1);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other->id(), collection()->liveBoxID());
    int const deleted = layers().addLayer(other->id());
    int const kept = layers().addLayer(other->id());
    ASSERT_NE(deleted, 0);
    ASSERT_NE(kept, 0);
    ASSERT_TRUE(layers().selectLayer(deleted));
    QPointer<QWidget> const balloon = openKind(c.kind);
    ASSERT_FALSE(balloon.isNull());

    std::optional<Looks> const deletedLooks = looksIfAny(deleted);
    std::optional<Looks> const keptLooks = looksIfAny(kept);
    ASSERT_TRUE(layers().removeLayer(deleted));
    settle(50);
    ASSERT_EQ(layers().selectedLayer(), deleted) << "the selection moved on: nothing left to check";
    ASSERT_EQ(layers().layer(deleted)->sceneId, -1);

    c.useAll(*this, balloon);
    c.useOne(*this, balloon);
    settle(50);
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_EQ(looksIfAny(deleted), deletedLooks) << "the deleted layer was written to";
    EXPECT_EQ(looksIfAny(kept), keptLooks);
    if (c.kind == Kind::Transform)
        EXPECT_FALSE(cropOf(balloon)->isVisible());

    ASSERT_TRUE(layers().selectLayer(kept));
    settle(50);
    Looks expected = *looksIfAny(kept);
    c.useOne(*this, balloon);
    settle(50);
    c.expect(expected);
    EXPECT_EQ(looksIfAny(kept), expected);
}

INSTANTIATE_TEST_SUITE_P(Balloons, BalloonLayerGone, ::testing::ValuesIn(goneCases),
                         [](::testing::TestParamInfo<GoneCase> const& info) { return std::string(info.param.name); });

} // namespace
