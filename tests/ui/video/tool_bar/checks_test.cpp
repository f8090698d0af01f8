#include "core/facade/scenes.h"
#include "libcore/video/effects/dummy_effect.h"
#include "libcore/video/effects/stack.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/paint/paint.h"
#include "libcore/video/text/text.h"
#include "libcore/video/time/i_clock.h"
#include "libcore/video/time/time.h"
#include "libcore/video/titles/i_lower_third_model.h"
#include "libcore/video/virtual_background/virtual_background.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/tool_bar/tool_bar_fixture.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

using core::video::IObjectItem;
using tool_bar_fixture::ToolBarWindowTest;
using ui::video::tool_bar::ToolId;

// The check marks follow the edited scene's last overlay of each kind, and the selected layer's virtual background.
class ToolBarChecks : public ToolBarWindowTest
{
protected:
    void SetUp() override
    {
        ToolBarWindowTest::SetUp();
        panelSettings()->setVideoToolBarExpanded(true);
        ASSERT_NO_FATAL_FAILURE(start());
    }

    bool checked(ToolId tool) const { return strip()->isToolChecked(tool); }

    bool becomes(ToolId tool, bool on) const
    {
        return QTest::qWaitFor([&] { return checked(tool) == on; }, 3000);
    }

    QSharedPointer<IObjectItem> make(IObjectItem::Type type)
    {
        std::size_t const before = objectsOf(type).size();
        controller()->createObject(type);
        settleWindow();
        auto const made = objectsOf(type);
        return made.size() > before ? made.back() : nullptr;
    }

    static QSharedPointer<core::video::effects::Stack> stackOf(QSharedPointer<IObjectItem> const& object)
    {
        auto* const item = dynamic_cast<core::video::EffectsObjectItem*>(object.data());
        return item ? item->effectsStack() : nullptr;
    }
};

// A scene without overlays marks nothing; each overlay's own switch moves its mark.
TEST_F(ToolBarChecks, EachMarkFollowsItsOverlay)
{
    for (ToolId const tool : {ToolId::Text, ToolId::Draw, ToolId::Time, ToolId::Titles, ToolId::Effects})
        EXPECT_FALSE(checked(tool)) << int(tool);

    auto const text = make(IObjectItem::Type::Text);
    auto const drawing = make(IObjectItem::Type::Draw);
    auto const time = make(IObjectItem::Type::Time);
    ASSERT_TRUE(text && drawing && time);
    auto const paint = qobject_cast<core::video::DrawObjectItem*>(drawing.data())->paintInterface();
    auto const clock = qobject_cast<core::video::TimeObjectItem*>(time.data())->timeInterface();

    struct Case
    {
        char const* name;
        ToolId tool;
        std::function<void(bool)> turn;
    };
    Case const cases[] = {
        {"text", ToolId::Text, [&](bool on) { text->setVisible(on); }},
        {"drawing", ToolId::Draw, [&](bool on) { paint->setVisible(on); }},
        {"clock", ToolId::Time,
         [&](bool on) {
             if (on)
                 clock->clock()->enable();
             else
                 clock->clock()->disable();
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        c.turn(true);
        EXPECT_TRUE(becomes(c.tool, true));
        c.turn(false);
        EXPECT_TRUE(becomes(c.tool, false));
        c.turn(true);
        EXPECT_TRUE(becomes(c.tool, true));
    }
}

// An effect stack is marked while one of its effects is on: not while it is empty or all its effects are off.
TEST_F(ToolBarChecks, TheEffectsMarkFollowsTheStacksEffects)
{
    auto const object = make(IObjectItem::Type::EffectStack);
    auto const stack = stackOf(object);
    ASSERT_TRUE(stack);
    settleWindow();
    EXPECT_FALSE(checked(ToolId::Effects)) << "an empty stack";
    stack->replaceEffects({QSharedPointer<core::video::effects::DummyEffect>::create(),
                           QSharedPointer<core::video::effects::DummyEffect>::create()});
    stack->setEnabled(0, false);
    stack->setEnabled(1, false);
    settleWindow();
    EXPECT_TRUE(becomes(ToolId::Effects, false)) << "only effects that are off";
    stack->setEnabled(1, true);
    EXPECT_TRUE(becomes(ToolId::Effects, true));
    stack->setEnabled(1, false);
    EXPECT_TRUE(becomes(ToolId::Effects, false));
    stack->setEnabled(0, true);
    EXPECT_TRUE(becomes(ToolId::Effects, true));
    stack->remove(0);
    EXPECT_TRUE(becomes(ToolId::Effects, false)) << "the effect that was on is gone";
}

// Of two texts only the last one in the scene's order drives the mark; the titles mark follows the title on air.
TEST_F(ToolBarChecks, OnlyTheLastObjectOfAKindCounts)
{
    auto const first = make(IObjectItem::Type::Text);
    auto const second = make(IObjectItem::Type::Text);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(objectsOf(IObjectItem::Type::Text).back(), second);
    first->setVisible(true);
    second->setVisible(false);
    settleWindow();
    EXPECT_TRUE(becomes(ToolId::Text, false)) << "the first text does not count";
    second->setVisible(true);
    EXPECT_TRUE(becomes(ToolId::Text, true));
    first->setVisible(false);
    settleWindow();
    EXPECT_TRUE(checked(ToolId::Text));
    // The last one taken away: the first is the last now.
    controller()->deleteObject(second);
    EXPECT_TRUE(becomes(ToolId::Text, false));
    first->setVisible(true);
    EXPECT_TRUE(becomes(ToolId::Text, true));

    auto const titles = make(IObjectItem::Type::Title);
    ASSERT_TRUE(titles);
    auto const model = qobject_cast<core::video::LowerThirdObjectItem*>(titles.data())->lowerThirdModel();
    ASSERT_TRUE(model);
    model->initBeforeShowing();
    auto const made = model->getUserCreatedLowerThirds();
    ASSERT_FALSE(made.empty()) << "the scene got no first title";
    EXPECT_FALSE(checked(ToolId::Titles));
    model->activateUserLowerThird(made.front().id);
    EXPECT_TRUE(becomes(ToolId::Titles, true));
}

// Another scene edited: the marks are the new scene's, and the scene left behind no longer reaches them; the edited
// scene taken away leaves the marks to the scene edited after it.
TEST_F(ToolBarChecks, TheMarksMoveWithTheEditedSceneAndSurviveItsRemoval)
{
    auto const text = make(IObjectItem::Type::Text);
    ASSERT_TRUE(text);
    text->setVisible(true);
    ASSERT_TRUE(becomes(ToolId::Text, true));

    int const first = collection()->previewBoxID();
    if (collection()->idAtIndex(1) < 0)
        collection()->createBoxAtIndex(1);
    core::video::box::IBox* const other = collection()->boxAtIndex(1);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other->id(), first);
    collection()->editBoxWithID(other->id());
    ASSERT_EQ(collection()->previewBoxID(), other->id());
    EXPECT_TRUE(becomes(ToolId::Text, false));
    text->setVisible(false);
    text->setVisible(true);
    settleWindow();
    QTest::qWait(100);
    EXPECT_FALSE(checked(ToolId::Text)) << "the scene left behind";

    // A text on the new scene, then the scene itself taken away while the strip follows it.
    auto const theirs = make(IObjectItem::Type::Text);
    ASSERT_TRUE(theirs);
    theirs->setVisible(true);
    ASSERT_TRUE(becomes(ToolId::Text, true));
    int const removed = other->id();
    ASSERT_TRUE(engine->facades->scenes().remove(removed));
    settleWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return collection()->previewBoxID() != removed; }, 3000));
    // The scene edited now gives the mark: the first one, whose text is on.
    ASSERT_NE(previewBox(), nullptr);
    auto const texts = objectsOf(IObjectItem::Type::Text);
    bool const expected = !texts.empty() && texts.back()->isVisible();
    EXPECT_EQ(collection()->previewBoxID(), first);
    EXPECT_TRUE(becomes(ToolId::Text, expected));
    // Clicks on the strip still work.
    ASSERT_TRUE(clickTab(ToolId::Time));
    EXPECT_EQ(objectsOf(IObjectItem::Type::Time).size(), 1u);
}

// The virtual-background mark is the selected layer's.
TEST_F(ToolBarChecks, TheVirtualBackgroundMarkFollowsTheSelectedLayer)
{
    auto const layer = controller()->selectedLayer();
    ASSERT_TRUE(layer) << "the first scene has a layer";
    auto* const background = layer->virtualBackground();
    ASSERT_NE(background, nullptr);
    EXPECT_FALSE(checked(ToolId::VirtualBackground));
    background->enable();
    EXPECT_TRUE(becomes(ToolId::VirtualBackground, background->isEnabled()));
    EXPECT_TRUE(checked(ToolId::VirtualBackground));
    background->disable();
    EXPECT_TRUE(becomes(ToolId::VirtualBackground, false));
}

} // namespace
