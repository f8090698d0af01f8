#include "tests/support/test_main.h"
#include "ui/layout_factory/layout_factory.h"

#include <QString>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using core::feature::InterfaceLayoutType;
using ui::layout_factory::ILayoutFactory;

// Each layout has one factory for the process, naming its own field; a type no layout has gets none, however often
// it is asked for, and asking for it disturbs neither of the others.
TEST(LayoutFactory, OneFactoryPerLayoutTypeAndNoneForAnUnknownType)
{
    struct Case
    {
        InterfaceLayoutType type;
        char const* field;
    };
    for (Case const& layout :
         {Case{InterfaceLayoutType::Regular, "regular_content"}, Case{InterfaceLayoutType::Lite, "lite_content"}}) {
        SCOPED_TRACE(layout.field);
        ILayoutFactory* const first = ILayoutFactory::getLayoutFactory(layout.type);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(ILayoutFactory::getLayoutFactory(layout.type), first);
        EXPECT_EQ(first->settingsField(), QString::fromLatin1(layout.field));
    }
    EXPECT_NE(ILayoutFactory::getLayoutFactory(InterfaceLayoutType::Regular),
              ILayoutFactory::getLayoutFactory(InterfaceLayoutType::Lite));

    auto const unknown = static_cast<InterfaceLayoutType>(7);
    EXPECT_EQ(ILayoutFactory::getLayoutFactory(unknown), nullptr);
    EXPECT_EQ(ILayoutFactory::getLayoutFactory(unknown), nullptr);
    EXPECT_EQ(ILayoutFactory::getLayoutFactory(InterfaceLayoutType::Regular)->settingsField(),
              QStringLiteral("regular_content"));
}

// The build's configuration is the regular layout.
TEST(LayoutFactory, TheBuildUsesTheRegularLayout)
{
    EXPECT_EQ(ui::layout_factory::currentInterfaceLayoutType(), InterfaceLayoutType::Regular);
}

} // namespace
