// The colour adjustment as a user reaches it in the real main window: with a layer of the live scene opened for
// editing, the tools column of the scenes page shows the section; the pointer, through the X server, turns it on and
// moves a slider, and the layer takes the value; switching it off gives the layer its colours back.

#include "core/facade/layers.h"
#include "core/facade/scenes.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/ui/main/window/window_fixture.h"
#include "tests/ui/x_keys.h"
#include "ui/controls/check_box.h"
#include "ui/controls/slider.h"
#include "ui/tools/color_adjust_widget.h"
#include "ui/tools/tool_expander.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace window_test {

class ColorAdjustInWindow : public WindowTest
{
protected:
    // Events handled and animations stepped a little later each round, until the condition holds.
    bool eventually(std::function<bool()> const& condition)
    {
        return test_support::eventuallyRunningEvents([&] {
            stepAt(m_now + 100);
            return condition();
        });
    }

    // A click through the X server at a point of the widget (its centre when none).
    bool click(QWidget* widget, QPoint at = QPoint())
    {
        QPoint const global = widget->mapToGlobal(at.isNull() ? widget->rect().center() : at);
        bool const clicked = test_support::runXdotoolRunningEvents(
            {"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"});
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            stepAt(m_now + 100);
        }
        return clicked;
    }

    // The section as the window shows it: on screen, inside the window.
    ui::tools::ColorAdjustWidget* shownSection() const
    {
        auto* const section = child<ui::tools::ColorAdjustWidget>();
        return section && section->isVisible() && section->visibleRegion().boundingRect().height() > 0 ? section
                                                                                                       : nullptr;
    }
};

TEST_F(ColorAdjustInWindow, TheToolsColumnShowsTheSectionForASelectedLayerAndThePointerDrivesIt)
{
    build();
    showAndSettle();
    core::facade::Layers& layers = engine->facades->layers();
    int const liveScene = engine->facades->scenes().liveID();
    QList<int> const order = layers.order(liveScene);
    ASSERT_FALSE(order.isEmpty());
    int const layer = order.front();
    ASSERT_TRUE(layers.setPalette(layer, core::facade::LayerPalette()));
    // What the layer row's settings open: the layer selected, the scenes page turned to its properties.
    ASSERT_TRUE(layers.editLayer(layer));

    ui::tools::ColorAdjustWidget* section = nullptr;
    ASSERT_TRUE(eventually([&] { return (section = shownSection()) != nullptr; }))
        << "the tools column shows no colour adjustment";
    auto* const expander = section->findChild<ui::tools::ToolExpander*>();
    ASSERT_NE(expander, nullptr);
    EXPECT_EQ(expander->getTitle(), QStringLiteral("Color Adjustment"));
    EXPECT_FALSE(expander->haveContent());

    auto* const onOff = section->findChild<ui::controls::CheckBox*>(QStringLiteral("toolExpanderSwitch"));
    ASSERT_NE(onOff, nullptr);
    ASSERT_TRUE(click(onOff));
    ui::controls::Slider* red = nullptr;
    ASSERT_TRUE(eventually([&] {
        red = section->findChild<ui::controls::Slider*>(QStringLiteral("colorAdjustRed"));
        return red && red->isVisible() && red->visibleRegion().boundingRect().width() == red->width();
    })) << "the sliders did not roll out into view";

    ASSERT_TRUE(click(red, QPoint(red->width() - 2, red->height() / 2)));
    ASSERT_TRUE(eventually([&] { return layers.palette(layer)->red > 200; })) << "red " << layers.palette(layer)->red;
    EXPECT_EQ(layers.palette(layer)->brightness, 0);

    ASSERT_TRUE(click(onOff));
    ASSERT_TRUE(eventually([&] { return !expander->haveContent(); }));
    EXPECT_EQ(layers.palette(layer), core::facade::LayerPalette());
}

} // namespace window_test
