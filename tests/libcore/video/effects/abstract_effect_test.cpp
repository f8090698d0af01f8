/*
 * Tests what an effect class inherits from AbstractEffect when it overrides little, and the
 * DummyEffect that draws nothing. Two small local classes take the part of real effects: one
 * supplies just the draw, the other adds an area of its own. The tests call the methods directly
 * on one object at a time and compare the state before and after, so no effect stack or effect
 * file takes part.
 */
#include "libcore/video/effects/abstract_effect.h"
#include "libcore/video/effects/dummy_effect.h"

#include <QImage>
#include <QPainter>
#include <QSharedPointer>

#include <gtest/gtest.h>

using namespace core::video::effects;

namespace {

// The least an effect class writes: its draw.
class PlainEffect : public AbstractEffect
{
public:
    explicit PlainEffect(EffectHash const& hash) : AbstractEffect(EffectType::Vzv2Object, EngineType::Object, hash) {}

    void draw(QImage* image, VideoBoxEffectContext*) override { image->fill(Qt::red); }
};

// An effect with an area of its own, to show that contains() asks the overridden rect().
class AreaEffect : public PlainEffect
{
public:
    AreaEffect() : PlainEffect(EffectHash()) {}

    QRectF rect() const override { return QRectF(0.25, 0.25, 0.5, 0.5); }
};

TEST(AbstractEffect, BaseBehaviourOfAnEffectClass)
{
    auto const hash = calculateHash(QByteArray("package"));
    PlainEffect effect(hash);
    EXPECT_EQ(effect.type(), EffectType::Vzv2Object);
    EXPECT_EQ(effect.engineType(), EngineType::Object);
    EXPECT_EQ(effect.hash(), hash);
    EXPECT_TRUE(effect.saveSettings().isEmpty());
    EXPECT_EQ(effect.cursorShape(), core::misc::CursorShape::Arrow);
    EXPECT_FALSE(effect.mouseLeftButtonPressEvent(QPointF(0, 0)));

    // The base area is empty, so no point is inside it, not even its own corner.
    EXPECT_EQ(effect.rect(), QRectF(0, 0, 0, 0));
    // The base class keeps its empty area through both calls, so a class that wants an area has to
    // supply it by overriding rect(), as AreaEffect does.
    effect.setRect(QRectF(0, 0, 1, 1));
    effect.updateEffectArea(QSize(1920, 1080));
    EXPECT_EQ(effect.rect(), QRectF(0, 0, 0, 0));
    for (auto const& point : {QPointF(0, 0), QPointF(0.5, 0.5), QPointF(-1, -1)})
        EXPECT_FALSE(effect.contains(point)) << point.x();

    AreaEffect area;
    EXPECT_TRUE(area.contains(QPointF(0.5, 0.5)));
    // The area spans 0.25 to 0.75 on both axes, so x at 0.1 is outside while y at 0.5 is inside:
    // one axis out of range is enough.
    EXPECT_FALSE(area.contains(QPointF(0.1, 0.5)));
}

TEST(AbstractEffect, VisualStateAndFocus)
{
    PlainEffect effect{EffectHash()};
    EXPECT_EQ(effect.visualState(), VisualState::Hidden);
    EXPECT_FALSE(effect.focus());

    effect.show();
    EXPECT_EQ(effect.visualState(), VisualState::Shown);
    // show() and hide() go straight to the end states Shown and Hidden; the states in between,
    // Showing and Hiding, are set here through setVisualState().
    effect.setVisualState(VisualState::Hiding);
    EXPECT_EQ(effect.visualState(), VisualState::Hiding);
    effect.hide();
    EXPECT_EQ(effect.visualState(), VisualState::Hidden);
    effect.setVisualState(VisualState::Showing);
    EXPECT_EQ(effect.visualState(), VisualState::Showing);

    effect.setFocus();
    EXPECT_TRUE(effect.focus());
    effect.clearFocus();
    EXPECT_FALSE(effect.focus());

    // The numbers are stored with projects and presets.
    EXPECT_EQ(static_cast<int>(VisualState::Showing), 3);
    EXPECT_EQ(static_cast<int>(EffectType::Vzv1SimpleObject), 9);
    EXPECT_EQ(static_cast<int>(EffectType::Vzv2AnimatedObject), 14);
}

TEST(DummyEffect, LeavesTheFrameUnchanged)
{
    QSharedPointer<AbstractEffect> const effect(new DummyEffect);
    EXPECT_EQ(effect->type(), EffectType::Dummy);
    EXPECT_EQ(effect->engineType(), EngineType::None);
    EXPECT_TRUE(effect->hash().isZero());

    QImage frame(64, 48, QImage::Format_ARGB32_Premultiplied);
    frame.fill(QColor(10, 20, 30, 200));
    QImage const before = frame.copy();
    effect->show();
    effect->draw(&frame, nullptr);
    EXPECT_EQ(frame, before);

    QImage preview(32, 24, QImage::Format_ARGB32_Premultiplied);
    preview.fill(Qt::blue);
    QImage const previewBefore = preview.copy();
    {
        // The inner scope ends the painter before the comparison, so painting on the preview is
        // finished when its pixels are read.
        QPainter painter(&preview);
        effect->drawForUser(&painter, QRectF(0, 0, 32, 24));
    }
    EXPECT_EQ(preview, previewBefore);
}

} // namespace
