#pragma once

// Pictures of the three balloons as the bar opens them, in both themes at the entry's scale (QT_FONT_DPI): the
// transform balloon with a flip on and with its scale-mode list open, the zoom balloon, and the colour balloon with
// the pointer over a row.

#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/ui/legibility.h"
#include "tests/ui/video/ballooned/balloons_fixture.h"

namespace balloons_fixture {

class BalloonPictures : public BalloonsTest
{
protected:
    // The balloon's whole window: its body, its arrow and what lies under it.
    static void keepBalloon(QWidget* content, QString const& name)
    {
        ASSERT_NE(content, nullptr) << name.toStdString();
        test_support::keepWidgetPicture(*content->window(), name);
    }

    void keepAll(QString const& scale)
    {
        // Values that show on every control.
        core::facade::LayerTransformInfo transform;
        transform.flipHorizontal = true;
        transform.scaleBehavior = 1;
        transform.scale = 1.5f;
        layers().setTransform(layerId, transform);
        layers().setCornerRadius(layerId, 0.25f);
        layers().setOpacity(layerId, 80);
        core::facade::LayerPalette palette;
        palette.brightness = 40;
        palette.contrast = -60;
        palette.saturation = 120;
        palette.red = -255;
        palette.green = 255;
        layers().setPalette(layerId, palette);
        settle();

        for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
            SCOPED_TRACE(theme.toStdString());
            test_support::useTheme(*application, theme);
            settle(50);
            QString const tag = theme + QLatin1Char('_') + scale;

            auto* const transformBalloon = open<ui::video::ballooned::Transform>(Kind::Transform);
            ASSERT_NE(transformBalloon, nullptr);
            test_support::moveCursorTo(transformBalloon, QPoint(1, 1));
            settle(400);
            keepBalloon(transformBalloon, QStringLiteral("balloon_transform_") + tag);

            // The scale-mode list open over the balloon.
            auto* const mode = transformBalloon->findChild<ui::controls::ComboBox*>();
            click(mode);
            ui::controls::ComboBoxView* view = nullptr;
            ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
                view = mode->findChild<ui::controls::ComboBoxView*>();
                return view && view->isVisible();
            }));
            settle(400);
            QImage picture = test_support::widgetPicture(*transformBalloon->window());
            {
                QPainter painter(&picture);
                QPoint const at =
                    view->window()->mapToGlobal(QPoint(0, 0)) - transformBalloon->window()->mapToGlobal(QPoint(0, 0));
                painter.drawImage(at, test_support::widgetPicture(*view->window()));
            }
            test_support::keepPicture(picture, QStringLiteral("balloon_transform_list_") + tag);
            ASSERT_TRUE(test_support::pressKeys({QStringLiteral("Escape")}));
            settle(100);
            if (view->isVisible())
                click(mode);
            closeBalloon();

            auto* const zoom = open<ui::video::ballooned::Zoom>(Kind::Zoom);
            ASSERT_NE(zoom, nullptr);
            test_support::moveCursorTo(zoom, QPoint(1, 1));
            settle(400);
            keepBalloon(zoom, QStringLiteral("balloon_zoom_") + tag);
            closeBalloon();

            auto* const colours = open<ui::video::ballooned::Palette>(Kind::Palette);
            ASSERT_NE(colours, nullptr);
            // Over the label of the third row: the row lights up.
            auto const sliders = colourSliders(colours);
            ASSERT_EQ(sliders.size(), 6u);
            QWidget* const row = sliders[2]->parentWidget();
            test_support::moveCursorTo(row, QPoint(DPIXof(20), row->height() / 2));
            settle(400);
            keepBalloon(colours, QStringLiteral("balloon_colour_") + tag);
            closeBalloon();
        }
    }

    static int DPIXof(int points) { return static_cast<int>(ui::common::types::DPIX(points)); }
};

} // namespace balloons_fixture
