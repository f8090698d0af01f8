// The Vulkan transition types without a device: which object draws each type, what the factory caches per group
// and which parameters a type sets on the shared object.

#include "libcore/video/metal/transitions/transition_type.h"
#include "libcore/video/metal/transitions/transition_type_factory.h"

#include <gtest/gtest.h>

#include <QColor>

#include <string>
#include <typeindex>
#include <typeinfo>

namespace metal_transition_types_test {
namespace {

using namespace core::video::metal;

TEST(MetalTransitionTypes, EachTypeHasItsGroupAndClass)
{
    struct Row
    {
        int type;
        int group;
        std::type_index kind;
        bool twoPass;
        bool scissor;
        char const* vertex;
    };
    Row const rows[] = {
        {0, 0, typeid(TransitionTypeCrossfade), false, false, "passVerticesShader"},
        {1, 1, typeid(TransitionTypeThroughColor), false, false, "passVerticesShader"},
        {2, 1, typeid(TransitionTypeThroughColor), false, false, "passVerticesShader"},
        {3, 3, typeid(TransitionTypeFlow), true, false, "transformVerticesShader"},
        {4, 3, typeid(TransitionTypeFlow), true, false, "transformVerticesShader"},
        {5, 5, typeid(TransitionTypeWipe), true, true, "passVerticesShader"},
        {6, 5, typeid(TransitionTypeWipe), true, true, "passVerticesShader"},
        {7, 11, typeid(TransitionTypePopup), true, false, "transformVerticesShader"},
        {10, 11, typeid(TransitionTypePopup), true, false, "transformVerticesShader"},
        {11, 11, typeid(TransitionTypePopup), true, false, "transformVerticesShader"},
        {12, 12, typeid(TransitionTypeSplit), true, true, "passVerticesShader"},
        {15, 12, typeid(TransitionTypeSplit), true, true, "passVerticesShader"},
    };
    for (Row const& row : rows) {
        EXPECT_EQ(TransitionTypeFactory::typeToGroup(row.type), row.group) << "type " << row.type;
        // Without a context no pipeline is built, so every object stays invalid: it is still made and cached.
        TransitionTypeFactory factory(nullptr);
        TransitionType* const instance = factory.create(row.type);
        ASSERT_NE(instance, nullptr) << "type " << row.type;
        EXPECT_EQ(std::type_index(typeid(*instance)), row.kind) << "type " << row.type;
        EXPECT_EQ(instance->isTwoPass(), row.twoPass) << "type " << row.type;
        EXPECT_EQ(instance->usesScissor(), row.scissor) << "type " << row.type;
        EXPECT_EQ(instance->vertexShaderName().toStdString(), row.vertex) << "type " << row.type;
        EXPECT_FALSE(instance->isValid());
        EXPECT_EQ(factory.create(row.type), instance) << "type " << row.type;
    }
}

TEST(MetalTransitionTypes, RandomCutAndOtherValuesHaveNoObject)
{
    TransitionTypeFactory factory(nullptr);
    for (int const type : {16, 17, 18, -1}) {
        EXPECT_EQ(TransitionTypeFactory::typeToGroup(type), type);
        EXPECT_EQ(factory.create(type), nullptr) << "type " << type;
    }
}

TEST(MetalTransitionTypes, AGroupSharesOneObjectWithTheTypesParameters)
{
    TransitionTypeFactory factory(nullptr);

    auto* const flow = dynamic_cast<TransitionTypeFlow*>(factory.create(3));
    ASSERT_NE(flow, nullptr);
    EXPECT_TRUE(flow->isHorizontal());
    EXPECT_EQ(factory.create(4), flow);
    EXPECT_FALSE(flow->isHorizontal());
    EXPECT_EQ(factory.create(3), flow);
    EXPECT_TRUE(flow->isHorizontal());

    auto* const colour = dynamic_cast<TransitionTypeThroughColor*>(factory.create(2));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->transitionColor(), QColor(255, 255, 255, 255));
    EXPECT_EQ(factory.create(1), colour);
    EXPECT_EQ(colour->transitionColor(), QColor(0, 0, 0, 255));

    auto* const wipe = dynamic_cast<TransitionTypeWipe*>(factory.create(6));
    ASSERT_NE(wipe, nullptr);
    EXPECT_FALSE(wipe->isHorizontal());

    auto* const popup = dynamic_cast<TransitionTypePopup*>(factory.create(8));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->type(), 8);
    EXPECT_EQ(factory.create(11), popup);
    EXPECT_EQ(popup->type(), 11);

    struct SplitRow
    {
        int type;
        bool horizontal;
        bool outwards;
    };
    SplitRow const splits[] = {{12, true, true}, {13, false, true}, {14, true, false}, {15, false, false}};
    for (SplitRow const& row : splits) {
        auto* const split = dynamic_cast<TransitionTypeSplit*>(factory.create(row.type));
        ASSERT_NE(split, nullptr);
        EXPECT_EQ(split->isHorizontal(), row.horizontal) << "type " << row.type;
        EXPECT_EQ(split->isOutDirection(), row.outwards) << "type " << row.type;
    }
    // Values that are not splits leave the split's direction alone.
    auto* const split = static_cast<TransitionTypeSplit*>(factory.create(15));
    split->setType(3);
    EXPECT_FALSE(split->isHorizontal());
    EXPECT_FALSE(split->isOutDirection());
}

TEST(MetalTransitionTypes, ThroughAColourDrawsOnePictureAtATime)
{
    TransitionTypeThroughColor colour(nullptr);
    EXPECT_EQ(colour.textureCount(), 1);
    struct Row
    {
        double progress;
        bool outgoing;
        bool incoming;
    };
    Row const rows[] = {{0.0, true, false}, {0.49, true, false}, {0.5, false, true}, {1.0, false, true}};
    for (Row const& row : rows) {
        colour.setProgress(row.progress);
        EXPECT_EQ(colour.drawsOutgoing(), row.outgoing) << "at " << row.progress;
        EXPECT_EQ(colour.drawsIncoming(), row.incoming) << "at " << row.progress;
    }
    TransitionTypeCrossfade crossfade(nullptr);
    EXPECT_EQ(crossfade.textureCount(), 2);
    EXPECT_EQ(crossfade.canvasSize(), QSize(-1, -1));
    EXPECT_EQ(crossfade.progress(), 0.0f);
}

} // namespace
} // namespace metal_transition_types_test
