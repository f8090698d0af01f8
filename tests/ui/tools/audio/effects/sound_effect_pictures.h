/*
 * Takes one selector per theme through its states by setters and pointer clicks and keeps a
 * picture of each. Each change is settled before the grab, and the picture's name joins state,
 * theme and scale. The provider reads a list that is lengthened midway, so the second opening of
 * the menu shows more entries than the first. A menu is a separate window, so its pictures are put
 * together from two grabs.
 */
#pragma once

// Pictures of the sound effect block in both built-in themes, for a person to look at: empty, with rows (one
// checked), folded, with its menu open on a row (the row's effect checked, another hovered) and with a menu long
// enough to scroll. The 100 % and 200 % sheets are two entries of the folder's program.

#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/ui/tools/audio/audio_widgets_fixture.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/list.h"
#include "ui/tools/audio/effect_menu_popup.h"
#include "ui/tools/audio/sound_effect_selector.h"

#include <QPainter>

namespace audio_widgets {

class SoundEffectPictures : public AudioWidgetsTest
{
protected:
    // The scale is only a label in the picture names; nothing here sets the scale itself.
    void drawAll(char const* scale)
    {
        QStringList offered = {"Helium Soft", "Helium Medium", "Helium Hard", "Metallic", "Bird", "Scuba"};
        for (auto const& theme : test_support::standardThemes()) {
            loadTheme(theme);
            QWidget host;
            paintThemeGround(host);
            host.resize(int(300_dpx), int(220_dpy));
            // The provider holds the list by reference, so names added later show at the next
            // opening. The host owns the selector and deletes it at the end of each theme's pass.
            auto* const selector = new ui::tools::audio::SoundEffectSelector(
                [&offered] {
                    std::vector<ui::tools::audio::EffectMenuPopup::EffectInfo> effects;
                    for (QString const& name : offered)
                        effects.push_back({name});
                    return effects;
                },
                QStringLiteral("Helium Soft"), &host);
            selector->setGeometry(host.rect().adjusted(0, 0, -int(8_dpx), 0));
            // Room on the left for the menu.
            host.move(int(320_dpx), 40);
            showTopLevel(&host);
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(theme.name), QLatin1String(scale));

            keep(host, QStringLiteral("sound_effects_empty") + suffix);
            selector->setEffectList({"Helium Soft", "Metallic", "Bird"});
            selector->setSelectedEffect(QStringLiteral("Metallic"));
            settle();
            keep(host, QStringLiteral("sound_effects_rows") + suffix);
            test_support::pointerClick(selector->findChild<QWidget*>(QStringLiteral("effectsExpand")));
            settle();
            keep(host, QStringLiteral("sound_effects_folded") + suffix);
            test_support::pointerClick(selector->findChild<QWidget*>(QStringLiteral("effectsExpand")));
            settle();

            auto const rows = selector->rows();
            auto* const second = *std::next(rows.begin());
            test_support::pointerClick(second->findChild<QWidget*>(QStringLiteral("effectName")));
            settle();
            ui::tools::audio::EffectMenuPopup* menu = selector->openMenu();
            ASSERT_NE(menu, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
            // Entry 1 is "Helium Medium" and the row's own "Metallic" is entry 3, so the hovered
            // and the checked entry differ.
            test_support::moveCursorTo(menu->list()->item(1));
            settle();
            keepWithMenu(host, *menu, QStringLiteral("sound_effects_menu") + suffix);
            menu->hide();
            settle();

            // Six names grow to 24 with "Effect 1" to "Effect 18". The copy brings the six back
            // for the next theme.
            QStringList const shortList = offered;
            for (int i = 0; offered.size() < 24; ++i)
                offered << QStringLiteral("Effect %1").arg(i + 1);
            test_support::pointerClick(second->findChild<QWidget*>(QStringLiteral("effectName")));
            settle();
            menu = selector->openMenu();
            ASSERT_NE(menu, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
            test_support::moveCursorAway();
            settle();
            keepWithMenu(host, *menu, QStringLiteral("sound_effects_menu_long") + suffix);
            menu->hide();
            settle();
            offered = shortList;
        }
    }

    static void keep(QWidget& widget, QString const& name)
    {
        test_support::keepPicture(test_support::widgetPicture(widget), name);
    }

    // The host with the menu window drawn where it stands on the screen.
    static void keepWithMenu(QWidget& host, QWidget& menu, QString const& name)
    {
        // Both rectangles are in screen coordinates. With the menu at x 100 and the host at x 320,
        // the union starts at 100, so the menu is drawn at 0 and the host at 220.
        QRect const hostRect(host.mapToGlobal(QPoint()), host.size());
        QRect const menuRect(menu.mapToGlobal(QPoint()), menu.size());
        QRect const both = hostRect.united(menuRect);
        // The image is sized in device pixels: at a ratio of 2, a union of 400 x 300 needs 800 x
        // 600. With the ratio set, the painter still works in logical units.
        QImage sheet(both.size() * host.devicePixelRatioF(), QImage::Format_ARGB32);
        sheet.setDevicePixelRatio(host.devicePixelRatioF());
        // A new image has undefined contents, and the two windows need not cover the whole union.
        sheet.fill(Qt::transparent);
        QPainter painter(&sheet);
        painter.drawPixmap(hostRect.topLeft() - both.topLeft(), host.grab());
        painter.drawPixmap(menuRect.topLeft() - both.topLeft(), menu.grab());
        painter.end();
        test_support::keepPicture(sheet, name);
    }
};

} // namespace audio_widgets
