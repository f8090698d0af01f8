/*
 * Sets one application theme at a time, then builds each control afresh on a small window, waits
 * until that is exposed and lets it settle before handing it to keepWidgetPicture. The movie
 * panels and the Stream button get their state from direct calls. The lock buttons take theirs
 * from a layer of the live box, which the next theme's pass meets again. A full run asks for 20
 * pictures per theme: 16 movie panels, two lock buttons and two Stream buttons.
 */
#pragma once

// Pictures of the layer controls in both themes at the entry's scale (QT_FONT_DPI): the movie panel over layers of
// the widths and heights that change its row (playlist and single item), the lock button open and closed over a
// hovered layer, and the Stream button in its two states.

#include "core/facade/layers.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/layer/i_layer.h"
#include "tests/support/pictures.h"
#include "tests/ui/interface_engine.h"
#include "tests/ui/legibility.h"
#include "ui/controls/flat_button.h"
#include "ui/helpers/dpi.h"
#include "ui/video/layer_controls/common_buttons.h"
#include "ui/video/movie/control_panel.h"
#include "ui/video/stream_button_style_applier.h"

#include <QPalette>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace controls_pictures {

using ui::helpers::considerDpiX;
using ui::helpers::considerDpiY;

class ControlsPictures : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override { startInterface(); }
    void TearDown() override { stopInterface(); }

    // A stand-in for a layer's picture: a flat blue-grey the controls lie over.
    static std::unique_ptr<QWidget> layerBackdrop(QSize const& size)
    {
        // Has no parent, so it is a window of its own and the caller owns it; size must already be
        // scaled to pixels.
        auto made = std::make_unique<QWidget>();
        QPalette palette = made->palette();
        palette.setColor(QPalette::Window, QColor(70, 110, 130));
        made->setPalette(palette);
        made->setAutoFillBackground(true);
        made->setFixedSize(size);
        made->move(40, 40);
        return made;
    }

    // The names carry the unscaled loop values, not the window's width: 40 by 76 gives a window 46
    // units wide and a name starting movie_panel_40x76_single. A failed ASSERT leaves only this
    // helper, and keepAll goes on to the next one.
    void keepMoviePanels(QString const& tag)
    {
        for (int const available : {40, 120, 170, 224}) {
            for (int const height : {76, 56}) {
                for (bool const playlist : {false, true}) {
                    auto layer = layerBackdrop(QSize(considerDpiX(available + 6), considerDpiY(height)));
                    // The panel gets the dark theme in both passes, so the theme in the tag is the
                    // application's, not the panel's. The window, as its parent, deletes it.
                    auto* const panel = new ui::video::movie::ControlPanel(
                        application->themeManager()->vezmoraDarkTheme(), layer.get());
                    // The values go in before the update calls, so that these refresh the labels
                    // and buttons from them before the window is shown.
                    panel->setActivatedSourceDuration(3725000);
                    panel->setPlaybackPosition(0.5f);
                    panel->setVolume(0.7f);
                    panel->setLoopingMode(1);
                    panel->setIsPlaylistMode(playlist);
                    panel->updatePrevNextButtonsState();
                    panel->updateTimeLabel();
                    panel->updateRepeatButtonState();
                    panel->updatePlayButtonState();
                    panel->updatePosition();
                    layer->show();
                    ASSERT_TRUE(QTest::qWaitForWindowExposed(layer.get()));
                    settle(100);
                    test_support::keepWidgetPicture(
                        *layer, QStringLiteral("movie_panel_%1x%2_%3_%4")
                                    .arg(available)
                                    .arg(height)
                                    .arg(playlist ? QStringLiteral("playlist") : QStringLiteral("single"))
                                    .arg(tag));
                }
            }
        }
    }

    void keepLockButtons(QString const& tag)
    {
        core::video::box::IBox* const live = collection()->boxByID(collection()->liveBoxID());
        ASSERT_NE(live, nullptr);
        // A layer is made only when the box has none, so the second theme's pass reuses the first
        // one's.
        if (live->layers().isEmpty())
            live->createLayer();
        auto const layer = live->layers().front();
        layer->setGeometryIfAllowed(QRectF(0.1, 0.1, 0.8, 0.8));
        settle();
        int const id = core()->layers().order(live->id()).value(0);
        for (bool const locked : {false, true}) {
            layer->setLock(locked);
            auto backdrop = layerBackdrop(ui::helpers::considerDpi(QSize(200, 100)));
            auto* const buttons = new ui::video::CommonButtons(backdrop.get(), core());
            buttons->setLayer(id);
            // The lock button shows only over a hovered layer, so hovering is set by hand, without
            // a real pointer.
            buttons->setMouseOverLayer(true);
            backdrop->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(backdrop.get()));
            settle(300);
            test_support::keepWidgetPicture(*backdrop,
                                            QStringLiteral("lock_button_%1_%2").arg(locked ? "closed" : "open", tag));
        }
        // The next theme's pass places this same layer again, so it is left unlocked.
        layer->setLock(false);
    }

    void keepStreamButton(QString const& tag)
    {
        for (int const state : {0, 1}) {
            auto backdrop = std::make_unique<QWidget>();
            backdrop->setFixedSize(ui::helpers::considerDpi(QSize(120, 50)));
            backdrop->move(40, 40);
            auto* const button =
                new ui::controls::FlatButton(QStringLiteral("stream"), considerDpiX(4), QStringLiteral("Stream"),
                                             backdrop.get(), ui::controls::FlatButton::Custom);
            button->setMinimumWidth(considerDpiX(84));
            button->setFixedHeight(considerDpiY(30));
            button->move(considerDpiX(10), considerDpiY(10));
            // Declared after the window, so it is destroyed before the button it styles.
            ui::video::StreamButtonStyleApplier style(button);
            button->activateState(state);
            backdrop->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(backdrop.get()));
            // Ends the change to the new state at once, so the picture does not depend on timing.
            button->finishAnimation();
            settle(300);
            test_support::keepWidgetPicture(*backdrop,
                                            QStringLiteral("stream_button_%1_%2").arg(state ? "live" : "start", tag));
        }
    }

    // The scale only goes into the picture names and resizes nothing. The theme is set before the
    // helpers run, since they build their widgets under it.
    void keepAll(QString const& scale)
    {
        for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
            SCOPED_TRACE(theme.toStdString());
            test_support::useTheme(*application, theme);
            QString const tag = theme + QLatin1Char('_') + scale;
            keepMoviePanels(tag);
            keepLockButtons(tag);
            keepStreamButton(tag);
        }
    }
};

} // namespace controls_pictures
