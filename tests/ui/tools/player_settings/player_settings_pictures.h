#pragma once

// Pictures of the "Playlist" section in both built-in themes, for a person to look at: without a layer, for a layer
// of one source, open for a playlist layer, with each repeat mode and shuffle, paused, folded with its header
// buttons hidden, and with its menu open. The 100 % and 200 % sheets are two entries of the folder's program.

#include "tests/support/pictures.h"
#include "tests/ui/tools/player_settings/player_settings_fixture.h"

#include <QPainter>

namespace player_settings_test {

class PlayerSettingsPictures : public PlayerSettingsTest
{
protected:
    void drawAll(char const* scale)
    {
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle(50);
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(theme.name), QLatin1String(scale));
            removeAllLayers();
            // Nothing selected and no active layer in the live scene.
            collection()->objectController()->selectLayer(nullptr);
            collection()->boxByID(collection()->liveBoxID())->setActiveLayer(nullptr);
            showPanel();
            keep(QStringLiteral("player_settings_no_layer") + suffix);

            int const single = addLayer(false);
            select(single);
            keep(QStringLiteral("player_settings_single_source") + suffix);

            int const id = addLayer(true, 4);
            select(id);
            // The first playlist shown opens the section.
            settle(400);
            EXPECT_TRUE(body()->isRolledOut());
            keep(QStringLiteral("player_settings_open") + suffix);
            ASSERT_TRUE(core()->layers().play(id));
            settle(100);
            keep(QStringLiteral("player_settings_playing") + suffix);
            click(button("playerRepeat"));
            click(button("playerShuffle"));
            keep(QStringLiteral("player_settings_repeat_list_shuffle") + suffix);
            click(button("playerRepeat"));
            ASSERT_TRUE(core()->layers().pause(id));
            settle(100);
            keep(QStringLiteral("player_settings_repeat_item_paused") + suffix);

            QImage menuPicture;
            {
                WhenReady const menuStep([] { return test_support::openMenu() != nullptr; },
                                         [&] {
                                             QMenu* const menu = test_support::openMenu();
                                             EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
                                             QTest::qWait(100);
                                             menuPicture = withWindow(*menu);
                                             menu->close();
                                         });
                click(button("playerMoreButton"));
                settle(200);
                EXPECT_TRUE(menuStep.ran());
            }
            if (!menuPicture.isNull())
                test_support::keepPicture(menuPicture, QStringLiteral("player_settings_menu") + suffix);

            click(section()->findChild<ui::controls::BaseButton*>(QStringLiteral("toolExpanderHeader")));
            settle(400);
            keep(QStringLiteral("player_settings_folded") + suffix);
            panelHost.reset();
            settle();
        }
    }

    void keep(QString const& name) { test_support::keepPicture(test_support::widgetPicture(*panelHost), name); }

    // The panel with the menu window drawn where it stands on the screen.
    QImage withWindow(QWidget& window) const
    {
        QRect const hostRect(panelHost->mapToGlobal(QPoint()), panelHost->size());
        QRect const windowRect(window.mapToGlobal(QPoint()), window.size());
        QRect const both = hostRect.united(windowRect);
        QImage sheet(both.size() * panelHost->devicePixelRatioF(), QImage::Format_ARGB32);
        sheet.setDevicePixelRatio(panelHost->devicePixelRatioF());
        sheet.fill(Qt::transparent);
        QPainter painter(&sheet);
        painter.drawPixmap(hostRect.topLeft() - both.topLeft(), panelHost->grab());
        painter.drawPixmap(windowRect.topLeft() - both.topLeft(), window.grab());
        painter.end();
        return sheet;
    }
};

} // namespace player_settings_test
