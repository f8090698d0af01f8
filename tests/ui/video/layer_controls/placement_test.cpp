#include "tests/support/test_main.h"
#include "ui/video/layer_controls/placement.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <QApplication>

VZ_TEST_MAIN(widgets_application)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

using ui::video::helper::layerGeometryToScreenGeometry;
using ui::video::helper::layoutControlPanelInsideLayer;

// Each edge and size is the product with the widget's size, truncated: a layer at x 0.5, width 0.5 on a 101-pixel
// widget covers pixels 50 to 99, not 50 to 100.
TEST(LayerPlacement, LayerRectangleInPixels)
{
    struct Case
    {
        char const* name;
        QSize widget;
        QRectF layer;
        QRect expected;
    };
    Case const cases[] = {
        {"right half of an odd width", {101, 50}, {0.5, 0.0, 0.5, 1.0}, {50, 0, 50, 50}},
        {"whole picture", {640, 360}, {0.0, 0.0, 1.0, 1.0}, {0, 0, 640, 360}},
        {"thirds truncate", {100, 100}, {1.0 / 3, 1.0 / 3, 1.0 / 3, 1.0 / 3}, {33, 33, 33, 33}},
        {"partly outside", {200, 100}, {-0.25, 0.5, 0.5, 0.75}, {-50, 50, 100, 75}},
    };
    for (auto const& c : cases) {
        QWidget widget;
        widget.resize(c.widget);
        EXPECT_EQ(layerGeometryToScreenGeometry(c.layer, &widget), c.expected) << c.name;
    }
    EXPECT_FALSE(layerGeometryToScreenGeometry({0, 0, 1, 1}, nullptr).isValid());
}

// The panel centres on the part of the layer that can be seen and sits 16 units above that part's bottom.
TEST(LayerPlacement, PanelInsideTheVisiblePart)
{
    struct Case
    {
        char const* name;
        QRect layer;
        QPoint expected;
    };
    QRect const area(0, 0, 400, 300);
    // A 41 by 21 panel: (41 - 1) / 2 = 20 left of the centre, 20 above its bottom row.
    Case const cases[] = {
        // Visible 100..299 across, 50..249 down: centre (0 + 199) / 2 = 99 in the layer's own coordinates.
        {"wholly visible", {100, 50, 200, 200}, {99 - 20, 199 - 16 - 20}},
        // Half outside on the left: visible 0..99 of a layer starting at -100, so the centre is (100 + 199) / 2.
        {"half outside left", {-100, 0, 200, 100}, {149 - 20, 99 - 16 - 20}},
        // Below the area: the visible part ends at 299, 249 rows into the layer.
        {"cut at the bottom", {0, 50, 400, 400}, {199 - 20, 249 - 16 - 20}},
    };
    for (auto const& c : cases) {
        QWidget panel;
        panel.resize(41, 21);
        layoutControlPanelInsideLayer(&panel, area, c.layer);
        EXPECT_EQ(panel.pos(), c.expected) << c.name;
    }
    layoutControlPanelInsideLayer(nullptr, area, {0, 0, 10, 10});
}
