#pragma once

// Pictures of the open main menu and each of its sub-menus, in one theme, on the ground of the program's windows:
// every open menu window painted where it stands on the screen, the sub-menu over its parent as a person sees it.

#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/main/main_menu/menu_fixture.h"

#include "libcore/feature/config.h"
#include "ui/common/types/dpi.h"

#include <QPainter>

namespace main_menu_pictures {

// The open menu windows, the top one first.
inline QList<QMenu*> openMenuWindows()
{
    QList<QMenu*> windows;
    for (QWidget* const widget : QApplication::topLevelWidgets())
        if (auto* const menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
            windows.append(menu);
    std::sort(windows.begin(), windows.end(), [](QMenu* a, QMenu* b) { return a->x() < b->x(); });
    return windows;
}

inline QImage pictureOfOpenMenus(QColor const& ground)
{
    QList<QMenu*> const windows = openMenuWindows();
    QRect area;
    for (QMenu* const window : windows)
        area |= window->geometry();
    area.adjust(-12, -12, 12, 12);
    qreal const ratio = windows.isEmpty() ? 1.0 : windows.first()->devicePixelRatioF();
    QImage image(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(ground);
    QPainter painter(&image);
    for (QMenu* const window : windows)
        painter.drawPixmap(window->pos() - area.topLeft(), window->grab());
    painter.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

class MenuPictures : public main_menu_fixture::MainMenuTest, public ::testing::WithParamInterface<QString>
{
protected:
    // Opens a fresh menu, presses the keys that open the wanted part of it, keeps the picture under the name.
    void keep(QString const& name, QStringList const& keys, QString const& scale)
    {
        ui::main::MainMenu menu(core::feature::InterfaceLayoutType::Regular, interfaceSettings.get(), shortcuts.get());
        whileOpen(
            [&](QMenu*) {
                if (!keys.isEmpty()) {
                    EXPECT_TRUE(main_menu_fixture::pressKeys(keys));
                }
                QTest::qWait(100);
                QColor const ground = test_support::windowGround(*application->themeManager()->currentTheme());
                test_support::keepPicture(pictureOfOpenMenus(ground),
                                          QStringLiteral("main_menu_%1_%2_%3").arg(name, GetParam(), scale));
                EXPECT_EQ(openMenuWindows().size(), keys.contains(QStringLiteral("Right")) ? 2 : 1)
                    << name.toStdString();
            },
            // The origin mark in the middle of a header button of 48 points, as the window header opens it.
            [&] { menu.execWithOrigin(QPoint(300, 120), static_cast<int>(ui::common::types::DPIX(24))); });
    }

    void keepAll(QString const& scale)
    {
        test_support::useTheme(*application, GetParam());
        panels()->setScenePanelShown(true);
        keep(QStringLiteral("closed"), {}, scale);
        keep(QStringLiteral("file"), {"Down", "Right"}, scale);
        keep(QStringLiteral("view"), {"Down", "Down", "Right"}, scale);
        keep(QStringLiteral("layer"), {"Down", "Down", "Down", "Right", "Down", "Down"}, scale);
        keep(QStringLiteral("settings"), {"Down", "Down", "Down", "Down"}, scale);
        keep(QStringLiteral("help"), {"Down", "Up", "Right"}, scale);
    }
};

} // namespace main_menu_pictures
