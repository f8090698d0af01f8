// The store key of an object's effect stack: the stack's own ID in the settings store, the same for every call and
// every edit of the stack, another for another stack, and none for an ID that names no living stack.
#include "core/facade/effect_catalog.h"
#include "libcore/video/effects/stack.h"
#include "tests/core/facade/effect_catalog_fixture.h"
#include "tests/support/test_main.h"

VZ_USE_TEST_MAIN(gui_application);

namespace effect_catalog_stack_key_test {

using effect_catalog_fixture::CatalogFixture;
using effect_catalog_fixture::EffectHash;

class EffectCatalogStackKey : public CatalogFixture
{
};

TEST_F(EffectCatalogStackKey, IsTheStacksStoreIdWhileTheStackLives)
{
    EffectHash const hash = addPicture(QStringLiteral("Kappa"));
    ASSERT_FALSE(hash.isZero());
    int const first = addStackObject();
    int const second = addStackObject();
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);

    int const key = catalog.stackStoreKey(first);
    EXPECT_GT(key, 0);
    EXPECT_NE(catalog.stackStoreKey(second), key);
    EXPECT_GT(catalog.stackStoreKey(second), 0);

    ASSERT_GE(catalog.pushBackInstance(first, hash), 0);
    settle();
    EXPECT_EQ(catalog.stackStoreKey(first), key) << "an edit keeps the key";

    // The same stack read through the engine: its store object is the key.
    auto* const item = dynamic_cast<core::video::EffectsObjectItem*>(made.at(first).data());
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->effectsStack());
    EXPECT_EQ(item->effectsStack()->ID(), key);

    deleteObject(first);
    settle();
    EXPECT_EQ(catalog.stackStoreKey(first), -1) << "a stack taken out of its scene";
    for (int const unknown : {0, -3, 99999}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(catalog.stackStoreKey(unknown), -1);
    }
}

} // namespace effect_catalog_stack_key_test
