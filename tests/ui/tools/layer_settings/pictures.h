/*
 * Drives the shown panel through a fixed series of states and stores one picture of each under a
 * name built from state, theme and scale. Layer values are set through the facade, while the
 * balloon and the list are opened by real clicks. Each state is undone before the next, so the
 * second theme starts from the same panel as the first. The colour source comes last because it
 * replaces the picture that the earlier states need.
 */
#pragma once

// Pictures of the panel in both themes at the entry's scale (QT_FONT_DPI): a picture layer with values on every
// control, the same layer locked, the native-size balloon open, the scale-behaviour list open, and a colour layer
// with its source row.

#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/ui/legibility.h"
#include "tests/ui/tools/layer_settings/layer_settings_fixture.h"
#include "ui/tools/layer_settings/layer_native_size_button.h"

namespace layer_settings_fixture {

class LayerSettingsPictures : public LayerSettingsTest
{
protected:
    void keep(QString const& name)
    {
        // The pointer rests two pixels inside the bottom right corner, so that a control clicked
        // just before is not pictured with the pointer over it.
        test_support::moveCursorTo(panel.get(), QPoint(panel->width() - 2, panel->height() - 2));
        settle(300);
        test_support::keepWidgetPicture(*panel, name);
    }

    // The panel with a popup window of its own drawn over it where it shows.
    void keepWith(QWidget* popup, QString const& name)
    {
        settle(400);
        // Both rectangles are in screen coordinates, and their union gives the canvas its origin.
        // With the panel at 20,20 and a popup at 10,300 the origin is 10,20: the panel is drawn at
        // 10,0 and the popup at 0,280.
        QRect const area = panel->geometry() | popup->window()->frameGeometry();
        QImage picture(area.size() * panel->devicePixelRatioF(), QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is handed on.
            QPainter painter(&picture);
            painter.drawImage(panel->geometry().topLeft() - area.topLeft(), test_support::widgetPicture(*panel));
            painter.drawImage(popup->window()->mapToGlobal(QPoint(0, 0)) - area.topLeft(),
                              test_support::widgetPicture(*popup->window()));
        }
        test_support::keepPicture(picture, name);
    }

    // The scale goes only into the picture names and resizes nothing here. A failed ASSERT leaves
    // this function but not its caller.
    void keepAll(QString const& scale)
    {
        // Values away from the plain looks: the zoom field shows 150, the corner radius 25 and the
        // opacity 80.
        core::facade::LayerTransformInfo transform;
        transform.flipHorizontal = true;
        transform.scaleBehavior = 1;
        transform.scale = 1.5f;
        layers().setTransform(layerId, transform);
        layers().setCornerRadius(layerId, 0.25f);
        layers().setOpacity(layerId, 80);
        settle(100);

        for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
            SCOPED_TRACE(theme.toStdString());
            test_support::useTheme(*application, theme);
            settle(100);
            QString const tag = theme + QLatin1Char('_') + scale;
            keep(QStringLiteral("layer_settings_picture_") + tag);

            layers().setLocked(layerId, true);
            settle(100);
            keep(QStringLiteral("layer_settings_locked_") + tag);
            layers().setLocked(layerId, false);
            settle(100);

            auto* const native = part<ui::tools::layer_settings::LayerNativeSizeButton>("layerSettingsNativeSize");
            auto* const icon = native->findChild<ui::controls::FlatButton*>();
            // The icon shows because the 640 x 504 layer differs from the 96 x 40 picture. The fit
            // button is never clicked here, so this holds for the second theme too.
            ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return icon->isVisible(); }));
            click(icon);
            ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return native->isBalloonShown(); }));
            QWidget* balloon = nullptr;
            // This keeps the button inside the balloon; keepWith goes from it to its window.
            for (QWidget* const window : QApplication::topLevelWidgets())
                for (auto* const button : window->findChildren<ui::controls::FlatButton*>())
                    if (button->isVisible() && button->text() == QStringLiteral("Scale to source size"))
                        balloon = button;
            ASSERT_NE(balloon, nullptr);
            keepWith(balloon, QStringLiteral("layer_settings_native_size_") + tag);
            ASSERT_TRUE(test_support::pressKeys({QStringLiteral("Escape")}));
            if (native->isBalloonShown())
                click(part<QWidget>("layerSettingsTitle"));
            settle(200);

            auto* const list = part<ui::controls::ComboBox>("layerSettingsScaleBehavior");
            click(list);
            ui::controls::ComboBoxView* view = nullptr;
            ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
                view = list->findChild<ui::controls::ComboBoxView*>();
                return view && view->isVisible();
            }));
            keepWith(view, QStringLiteral("layer_settings_scale_list_") + tag);
            ASSERT_TRUE(test_support::pressKeys({QStringLiteral("Escape")}));
            settle(100);
            // Only a list still open is clicked, since a click on a closed one would open it
            // again.
            if (view->isVisible())
                click(list);
            settle(100);
        }

        core::facade::SourceChoice colour;
        colour.kind = core::video::source::info::Type::Blank;
        colour.color = QColor(40, 120, 220);
        ASSERT_TRUE(layers().placeSources(layerId, {colour}));
        ASSERT_TRUE(
            test_support::eventuallyRunningEvents([&] { return part<QWidget>("layerSettingsSource")->isVisible(); }));
        for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
            test_support::useTheme(*application, theme);
            settle(100);
            keep(QStringLiteral("layer_settings_colour_source_") + theme + QLatin1Char('_') + scale);
        }
    }
};

} // namespace layer_settings_fixture
