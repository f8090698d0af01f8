#pragma once

// Pictures of the preset widget in both built-in themes, for a person to look at: a scene edited beside the live
// one with layers of three colours and two text objects, plain, with the pointer over a layer row, with a layer
// and with an object selected; and the live scene's preset with its selected layer. The 100 % and 200 % sheets are
// two entries of the folder's program, each with its QT_FONT_DPI.

#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/ui/legibility.h"
#include "tests/ui/tools/presets/preset/preset_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"

namespace preset_widget_test {

class PresetPictures : public PresetTest
{
protected:
    void drawAll(char const* scale)
    {
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle();
            QString const suffix =
                QStringLiteral("%1_%2").arg(QString::fromLatin1(theme.name), QString::fromLatin1(scale));
            drawEdited(suffix);
            drawLive(suffix);
        }
    }

    void keep(QString const& name, QString const& suffix)
    {
        settle(400);
        test_support::keepWidgetPicture(*preset, QStringLiteral("preset_%1_%2").arg(name, suffix));
    }

    QSize size() const { return QSize(int(320_dpx), int(420_dpy)); }

    void drawEdited(QString const& suffix)
    {
        IBox* const box = editedScene();
        fillLayers(box, 3);
        addText(box, QStringLiteral("Lower line"));
        ObjectPtr const top = addText(box, QStringLiteral("Headline"));
        makePreset(box, VideoPresetType::Preview, size());
        keep(QStringLiteral("preview"), suffix);

        auto const layerRows = rows<VideoLayerItem>();
        test_support::moveCursorTo(layerRows.at(1),
                                   QPoint(layerRows.at(1)->width() / 3, layerRows.at(1)->height() / 2));
        keep(QStringLiteral("preview_hover"), suffix);
        // Off the preset but on the screen, so that it hears the pointer leave.
        QCursor::setPos(preset->mapToGlobal(QPoint(preset->width() + 40, preset->height() / 2)));
        settle();

        collection()->objectController()->selectLayer(layerOf(layerRows.at(1)));
        keep(QStringLiteral("preview_layer_selected"), suffix);
        collection()->objectController()->selectObject(top);
        keep(QStringLiteral("preview_object_selected"), suffix);
        collection()->objectController()->selectObject(nullptr);
        preset.reset();
        settle();
    }

    void drawLive(QString const& suffix)
    {
        IBox* const box = live();
        collection()->editBoxWithID(box->id());
        fillLayers(box, 2);
        addText(box, QStringLiteral("Caption"));
        makePreset(box, VideoPresetType::Live, size());
        collection()->objectController()->selectLayer(layerOf(rows<VideoLayerItem>().front()));
        keep(QStringLiteral("live_layer_selected"), suffix);
        preset.reset();
        settle();
    }
};

} // namespace preset_widget_test
