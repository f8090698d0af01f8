/*
 * Fills the fixture's collection with three scenes, then paints the panel and three pop-up menus
 * once per theme and hands each image to the picture helpers. keepAll drives it: prepareScenes
 * runs once, a first pass over the themes builds a panel each time, and a second pass calls
 * keepMenus. The scenes are shared by both passes, while panels, tiles and menus are built anew
 * after each theme switch.
 */
#pragma once

// Pictures of the scene strip (three scenes and the add slot, with a tile under the pointer), of the scenes
// panel, and of the tile menus open on the screen, in both themes; the scale is the entry's (QT_FONT_DPI).

#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/ui/legibility.h"
#include "tests/ui/video/strip/strip_fixture.h"
#include "ui/helpers/dpi.h"
#include "ui/video/box.h"
#include "ui/video/box_collection.h"
#include "ui/video/box_renderer.h"
#include "ui/video/scenes_panel.h"
#include "tests/support/ui_services.h"

namespace strip_pictures {

class StripPictures : public strip_fixture::StripTest
{
protected:
    void prepareScenes()
    {
        collection()->boxByID(collection()->liveBoxID())->setName(QStringLiteral("Welcome"));
        // The empty first entry only makes the index equal the slot: the loop starts at 1, since
        // the live scene is named above.
        char const* const names[] = {"", "Interview", "Slides"};
        for (int slot = 1; slot < 3; ++slot) {
            core::video::box::IBox* const scene = sceneAt(slot);
            scene->setName(QString::fromLatin1(names[slot]));
            // front() below needs at least one layer, so a scene without layers gets one first.
            if (scene->layerCount() == 0)
                scene->createLayer();
            // The hue tells the scenes apart: slot 1 gives 110, slot 2 gives 220.
            scene->layers().front()->player()->playlist()->pushSource(
                QSharedPointer<core::video::source::info::BlankInfo>::create(QColor::fromHsv(slot * 110, 160, 200)));
            scene->layers().front()->player()->play();
            addSoundLayer(scene);
        }
        collection()->editBoxWithID(collection()->idAtIndex(2));
        settle(1000);
    }

    static QImage menuPicture(QMenu* window) { return test_support::paintedAlone(*window); }

    void keepAll(QString const& scale)
    {
        prepareScenes();
        for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
            SCOPED_TRACE(theme.toStdString());
            test_support::useTheme(*application, theme);
            // Theme and scale both go into the name: theme "a" at scale "b" gives
            // scenes_panel_a_b, so the passes keep separate pictures.
            QString const tag = theme + QLatin1Char('_') + scale;
            {
                ui::video::ScenesPanel panel(core(), services(), nullptr);
                panel.resize(ui::helpers::considerDpi(QSize(760, 150)));
                panel.move(60, 60);
                // The pointer waits on the screen outside the panel, where a move into it is an enter.
                QCursor::setPos(1250, 1000);
                panel.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
                settle(400);
                test_support::keepWidgetPicture(panel, QStringLiteral("scenes_panel_") + tag);
                auto* const strip = panel.findChild<ui::video::BoxCollection*>();
                ASSERT_NE(strip, nullptr);
                ui::video::Box* hovered = nullptr;
                // The tile is picked by its slot, not by its place among the children.
                for (ui::video::Box* const box : strip->findChildren<ui::video::Box*>()) {
                    if (box->index() == 1)
                        hovered = box;
                }
                ASSERT_NE(hovered, nullptr);
                test_support::moveCursorTo(hovered);
                settle(300);
                ASSERT_NE(hovered->hoverButton(QStringLiteral("trans")), nullptr);
                EXPECT_TRUE(hovered->hoverButton(QStringLiteral("trans"))->isVisible()) << "the tile is hovered";
                test_support::keepWidgetPicture(panel, QStringLiteral("scenes_panel_hover_") + tag);
                // The pointer leaves the tile while the panel still exists; the panel is destroyed
                // at the end of this block, before the next theme switch.
                QCursor::setPos(1250, 1000);
            }
            settle();
        }
        // The menus last: a closed pop-up leaves the pointer's enter events to the next window that shows.
        for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
            SCOPED_TRACE(theme.toStdString());
            test_support::useTheme(*application, theme);
            keepMenus(theme + QLatin1Char('_') + scale);
            settle();
        }
    }

    void keepMenus(QString const& tag)
    {
        // This reference hides the fixture's vector of the same name and refers to an object that
        // vector owns, so it must not be used after menus_done().
        ui::video::BoxMenus& menus = menusFor(1);
        owner->move(200, 200);
        owner->show();
        // A fatal failure here leaves only keepMenus: keepAll goes on, and the tile and its menus
        // stay until TearDown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(owner));
        EXPECT_TRUE(whileOpen(
            [&](QMenu* window) {
                // Past the layout picker onto the first layer's entry.
                QTest::keyClick(window, Qt::Key_Down);
                QTest::keyClick(window, Qt::Key_Down);
                QTest::qWait(100);
                test_support::keepPicture(menuPicture(window), QStringLiteral("box_menu_") + tag);
            },
            [&] { menus.onMenuButtonClicked(); }));
        // The host's layerUnderPoint reads this member when called, so it is set before the menu
        // opens.
        under = collection()->boxAtIndex(1)->layers().back();
        EXPECT_TRUE(whileOpen(
            [&](QMenu* window) {
                test_support::keepPicture(menuPicture(window), QStringLiteral("right_button_menu_") + tag);
            },
            [&] { menus.showContextMenu(QPoint(30, 30)); }));
        // With no layer held, idOfLayer finds nothing and returns 0, which is how the host reports
        // empty space.
        under.reset();
        EXPECT_TRUE(whileOpen(
            [&](QMenu* window) {
                test_support::keepPicture(menuPicture(window), QStringLiteral("empty_space_menu_") + tag);
            },
            [&] { menus.showEmptySpaceMenu(QPoint(30, 30)); }));
        menus_done();
    }

    void menus_done()
    {
        // Menus go before the tiles they belong to, as in TearDown; the raw owner pointer is then
        // cleared because its widget is gone.
        menus.clear();
        owners.clear();
        owner = nullptr;
        focusedLayers.clear();
    }
};

} // namespace strip_pictures
