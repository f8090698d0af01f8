#include "libcore/video/layout/free_layout.h"
#include "libcore/video/layout/grid_layout.h"
#include "libcore/video/layout/layout_factory.h"

#include "tests/libcore/video/layout/layout_test_item.h"
#include "tests/support/test_main.h"

#include <QRectF>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace pip = core::video::pip;
using core::video::layout::createLayout;
using core::video::layout::CustomableLayout;
using core::video::layout::GlobalLayout;
using core::video::layout::GridLayout;
using core::video::layout::LayoutItems;

namespace {

enum class Made
{
    Free,
    Grid,
    Global,
};

struct FactoryCase
{
    char const* name;
    pip::Type mode;
    Made made;
    std::size_t required;
    // Where the layout puts as many fresh items as the mode requires; empty where the free layouts decide.
    std::vector<QRectF> places;
};

// Each mode's layout, told apart by its class, by the layers it requires and by where it places them: a 1 x 2 grid
// and a 2 x 1 grid both require two.
std::vector<FactoryCase> const factoryCases = {
    {"free_pip", pip::FreePip, Made::Free, 1, {}},
    {"vertically_splitted", pip::VerticallySplitted, Made::Grid, 2, {QRectF(0, 0, 0.5, 1), QRectF(0.5, 0, 0.5, 1)}},
    {"horizontally_splitted", pip::HorizontallySplitted, Made::Grid, 2, {QRectF(0, 0, 1, 0.5), QRectF(0, 0.5, 1, 0.5)}},
    {"cross_splitted",
     pip::CrossSplitted,
     Made::Grid,
     4,
     {QRectF(0, 0, 0.5, 0.5), QRectF(0.5, 0, 0.5, 0.5), QRectF(0, 0.5, 0.5, 0.5), QRectF(0.5, 0.5, 0.5, 0.5)}},
    {"global", pip::Global, Made::Global, 0, {}},
};

TEST(LayoutFactory, EachModeGetsItsOwnLayout)
{
    for (FactoryCase const& c : factoryCases) {
        SCOPED_TRACE(c.name);
        auto const layout = createLayout(c.mode);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(dynamic_cast<CustomableLayout*>(layout.get()) != nullptr, c.made == Made::Free);
        EXPECT_EQ(dynamic_cast<GridLayout*>(layout.get()) != nullptr, c.made == Made::Grid);
        EXPECT_EQ(dynamic_cast<GlobalLayout*>(layout.get()) != nullptr, c.made == Made::Global);
        EXPECT_EQ(layout->requiredItemCount(), c.required);
        if (c.places.empty())
            continue;
        LayoutItems items;
        for (std::size_t i = 0; i < c.places.size(); ++i)
            items.push_back(layout_test::makeItem(QRectF()));
        layout->setItems(items);
        std::size_t index = 0;
        for (auto const& item : items) {
            EXPECT_EQ(item->geometry(), c.places[index]) << "item " << index;
            ++index;
        }
    }
}

TEST(LayoutFactory, ModesOutsideTheTableAreRefused)
{
    for (int mode : {-1, 5, 1000}) {
        SCOPED_TRACE(mode);
        try {
            createLayout(static_cast<pip::Type>(mode));
            ADD_FAILURE() << "no exception";
        } catch (std::runtime_error const& e) {
            EXPECT_EQ(std::string(e.what()), "Unsupported pip mode.");
        }
    }
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
