/*
 * Draws the buttons and strips once per standard theme and keeps ten pictures each time: four of
 * lock and visibility, two of the virtual background, four of the strips. drawAll loads a theme
 * and notes its name; the two draw methods then bind new widgets to a layer, put them on a card
 * and pass that card to keep after each change of state. The theme name and the scale are shared
 * fields from which keep builds the picture names, so drawAll has to set both before anything is
 * drawn.
 */
#pragma once

// Pictures of the layer row buttons in each of their states and of both strips, in both built-in themes, for a
// person to look at; the 100 % and 200 % sheets are two entries of the folder's program, each with its QT_FONT_DPI.

#include "libcore/video/virtual_background/virtual_background.h"
#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/tools/presets/buttons/buttons_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/helpers/dpi.h"
#include "tests/support/ui_services.h"

#include <QHBoxLayout>
#include <QPalette>

namespace buttons_pictures {

using namespace buttons_test;
using namespace ui::tools::presets;

class ButtonsPictures : public ButtonsTest
{
protected:
    // The scale name is only a label for the picture names; passing "200" enlarges nothing by
    // itself.
    void drawAll(char const* scaleName)
    {
        scale = QString::fromLatin1(scaleName);
        for (auto const& theme : test_support::standardThemes()) {
            // The theme is loaded before any widget is made, since card reads the background
            // colour just once, while building the card.
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle();
            themeName = QString::fromLatin1(theme.name);
            drawButtons();
            drawStrips();
        }
    }

    // A card in the colour of the presets panel's rows, the widget on it.
    QWidget* card(QWidget* widget, QSize const& size)
    {
        // Sizes in design points, as the buttons' own.
        auto* const owner = shown(new QWidget(), ui::helpers::considerDpi(size));
        QPalette palette = owner->palette();
        palette.setColor(QPalette::Window, application->themeManager()->currentTheme()->backgroundLight());
        owner->setPalette(palette);
        // A plain child widget paints its palette's Window colour only with this set.
        owner->setAutoFillBackground(true);
        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(8, 4, 8, 4);
        // The layout makes the card the widget's parent, so the widget is deleted together with
        // the card.
        layout->addWidget(widget);
        owner->show();
        settle(100);
        return owner;
    }

    void keep(QWidget* widget, QString const& name)
    {
        // The buttons glide between their states for a few hundred milliseconds.
        settle(800);
        // All three parts are filled in by one call: "buttons_plain" at scale "100" becomes
        // buttons_plain, the theme's name and 100, joined by underscores.
        test_support::keepPicture(test_support::widgetPicture(*widget),
                                  QStringLiteral("%1_%2_%3").arg(name, themeName, scale));
    }

    void drawButtons()
    {
        core::video::box::IBox* const scene = freshScene();
        LayerPtr const layer = scene->layers().front();
        struct State
        {
            char const* name;
            bool locked;
            bool hidden;
        };
        for (State const& state : {State{"plain", false, false}, State{"locked", true, false},
                                   State{"hidden", false, true}, State{"locked_hidden", true, true}}) {
            // The layer gets its state before the buttons are bound to it, and settling lets the
            // engine's queued reports arrive first.
            layer->setLock(state.locked);
            layer->setHidden(state.hidden);
            settle();
            auto* const row = new QWidget();
            auto* const layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* const lock = new LockButton(core());
            auto* const eye = new LayerVisibilityButton(core());
            auto* const menu = new LayerMenuButton(core(), test_support::uiServices());
            // The three pointer types differ, so the list has to name their common base; a bare
            // braced list would not compile.
            for (LayerBoundButton* const button : std::initializer_list<LayerBoundButton*>{lock, eye, menu}) {
                layout->addWidget(button);
                button->setScene(scene->id());
                button->setLayer(layerIdOf(scene, layer));
                // Without the hover the "plain" card would be empty: an unlocked lock, an open eye
                // and the menu show only under the pointer.
                button->setLayerHovered(true);
            }
            QWidget* const shownCard = card(row, QSize(160, 40));
            keep(shownCard, QStringLiteral("buttons_%1").arg(QLatin1String(state.name)));
        }
        // The loop ends with the layer locked and hidden, so both flags are cleared before the
        // background pictures use the same layer.
        layer->setLock(false);
        layer->setHidden(false);

        auto* const background = new VirtualBackgroundButton(core());
        auto* const properties = new PropertiesButton();
        auto* const remove = new RemoveButton();
        auto* const row = new QWidget();
        auto* const layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(background);
        layout->addWidget(properties);
        layout->addWidget(remove);
        background->setLayer(layerIdOf(scene, layer));
        background->setLayerHovered(true);
        // These two buttons are bound to no layer; the row's hover alone brings them into sight.
        properties->setParentHovered(true);
        remove->setParentHovered(true);
        QWidget* const shownCard = card(row, QSize(160, 40));
        keep(shownCard, QStringLiteral("buttons_background_off_properties_remove"));
        // Replaced by colour keying: the matting effect has no model here and would switch the background off again.
        layer->virtualBackground()->setMode(core::video::virtual_background::Replace);
        layer->virtualBackground()->setUseChromakey(true);
        layer->virtualBackground()->enable();
        settle();
        // Confirms that the next picture shows the background switched on; a failed expectation is
        // reported, yet the picture is still kept.
        EXPECT_TRUE(layer->virtualBackground()->isEnabled());
        EXPECT_EQ(background->iconButton()->activatedStateId(), 1);
        keep(shownCard, QStringLiteral("buttons_background_on"));
        layer->virtualBackground()->disable();
        settle();
    }

    // Both strips of a scene that can lose a layer, hovered and not, locked and not.
    void drawStrips()
    {
        core::video::box::IBox* const scene = freshScene();
        // The remove button exists only while the scene holds more layers than its layout needs,
        // so a second layer is added.
        scene->createLayer();
        LayerPtr const layer = scene->layers().front();
        auto* const common = new CommonLayerButtons(core(), test_support::uiServices());
        auto* const playlist = new PlaylistLayerButtons(core(), test_support::uiServices());
        auto* const column = new QWidget();
        auto* const layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(common);
        layout->addWidget(playlist);
        common->setScene(scene->id());
        common->setLayer(layerIdOf(scene, layer));
        playlist->setScene(scene->id());
        playlist->setLayer(layerIdOf(scene, layer));
        QWidget* const shownCard = card(column, QSize(260, 80));
        // Two by two gives four pictures. With the pointer away the unlocked card is empty, while
        // the locked one still shows the lock.
        for (bool const locked : {false, true}) {
            layer->setLock(locked);
            settle();
            for (bool const hovered : {true, false}) {
                common->setLayerHovered(hovered);
                playlist->setLayerHovered(hovered);
                keep(shownCard, QStringLiteral("strips_%1_%2")
                                    .arg(QLatin1String(locked ? "locked" : "unlocked"),
                                         QLatin1String(hovered ? "hovered" : "away")));
            }
        }
        layer->setLock(false);
        // The strips are bound to the front layer, so the one at the back can go without taking
        // theirs away.
        scene->removeLayer(scene->layers().back());
        settle();
    }

    QString themeName;
    QString scale;
};

} // namespace buttons_pictures
