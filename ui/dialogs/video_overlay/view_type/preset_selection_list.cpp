/*
 * Wraps a list control that updateList() empties and fills again with one row per source. Each row
 * gets the render settings and does its own choosing and marking, so this class handles no
 * selection. Nothing here listens for added or removed scenes and cameras: the rows are as current
 * as the last call.
 */
#include "ui/dialogs/video_overlay/view_type/preset_selection_list.h"

#include "core/facade/facades.h"
#include "core/facade/scenes.h"
#include "core/facade/sources.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/list.h"
#include "ui/dialogs/video_overlay/view_type/preview_source_item.h"

#include <QVBoxLayout>

namespace ui::dialogs::video_overlay::view_type {

class PresetSelectionList::Impl
{
public:
    Impl(PresetSelectionList* owner, core::facade::Facades* facades, RenderSettings* settings)
        : owner(owner), facades(facades), settings(settings), list(new ui::controls::List(owner))
    {
        list->setScrollMargin(2_dpx);
        list->setScrollWidth(4_dpx);
        list->setSelectionMode(ui::controls::SelectionMode::SingleSelection);
        list->setFixedWidth(228_dpx);
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 8_dpy, 0, 8_dpy);
        layout->setSpacing(0);
        layout->addWidget(list);
    }

    PresetSelectionList* const owner;
    core::facade::Facades* const facades;
    RenderSettings* const settings;
    ui::controls::List* const list;
};

PresetSelectionList::PresetSelectionList(core::facade::Facades* facades, RenderSettings* settings, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, facades, settings))
{}

PresetSelectionList::~PresetSelectionList() = default;

void PresetSelectionList::updateList()
{
    d->list->clear();
    // Needs no facades, so the list has at least this row after an update.
    d->list->addItem(new LiveSelectionListItem(d->settings));
    if (d->facades) {
        core::facade::Scenes& scenes = d->facades->scenes();
        for (core::facade::SceneInfo const& scene : scenes.list())
            if (scenes.exists(scene.id))
                d->list->addItem(new PresetSelectionListItem(scene.id, scene.name, d->settings, &scenes));
        for (core::facade::CameraSource const& camera : d->facades->sources().cameras())
            d->list->addItem(new CameraSelectionListItem(camera.deviceId, d->settings));
    }
    // Fits the list to its rows, and so must come after the last addItem(). One live row, three
    // scenes and two cameras make 6 rows, 144 high at scale 1.
    d->list->setFixedHeight(PreviewSourceItem::defaultItemHeight() * d->list->count());
}

ui::controls::List* PresetSelectionList::list() const
{
    return d->list;
}

} // namespace ui::dialogs::video_overlay::view_type

#include "moc_preset_selection_list.cpp"
