/*
 * Marks the entries that match the active layer's virtual background. Three events lead to a new
 * marking: another layer becomes active, the effects facade reports a change for the followed
 * layer, or new lists are set. The first and last ask the facade for the state, while a report
 * brings its own; all end in mark(), which compares every held image and video entry with that
 * state.
 */
#include "ui/tools/virtual_background/backgrounds/selected_list_item_watcher.h"

#include "core/facade/effects.h"
#include "core/facade/facades.h"
#include "ui/helpers/video_layer_watcher.h"
#include "ui/tools/virtual_background/backgrounds/i_background_info.h"

#include <QObject>

#include <utility>

namespace ui::tools::virtual_background::backgrounds {

namespace {

// Matches on mode and path only. In replace mode with path "a.png", the file entry with exactly
// that path matches and the transparent one does not; an entry without background info never
// matches.
bool isItemSelected(IListItem const& item, core::facade::VirtualBackgroundState const& state)
{
    std::shared_ptr<IBackgroundInfo> const info = item.backgroundInfo();
    if (!info)
        return false;
    switch (info->kind()) {
    case BackgroundKind::NoBackground:
        return state.mode == core::facade::BackgroundMode::Blur;
    case BackgroundKind::Transparent:
        return state.mode == core::facade::BackgroundMode::Replace && state.backgroundPath.isEmpty();
    case BackgroundKind::File:
        return state.mode == core::facade::BackgroundMode::Replace && info->filePath() == state.backgroundPath;
    }
    return false;
}

} // namespace

class SelectedListItemWatcher::Impl : public QObject
{
public:
    explicit Impl(core::facade::Facades* facades) : m_facades(facades), m_layers(facades)
    {
        connect(&m_layers, &ui::helpers::VideoLayerWatcher::activeLayerChanged, this, &Impl::onLayerChanged);
        if (m_facades) {
            connect(&m_facades->effects(), &core::facade::Effects::virtualBackgroundChanged, this,
                    [this](int layerId, core::facade::VirtualBackgroundState const& state) {
                        // 0 stands for no layer, so a report carrying that ID must not match while
                        // nothing is followed.
                        if (layerId != 0 && layerId == m_layer)
                            mark(state);
                    });
        }
        // Picks up a layer that was already active before the signal was connected.
        onLayerChanged();
    }

    void setItems(SplittedListItems items)
    {
        m_items = std::move(items);
        // New entries carry no marks from this watcher yet, so they are marked now rather than at
        // the next change.
        updateSelectedItem();
    }

private:
    void onLayerChanged()
    {
        int const layer = m_layers.activeLayer();
        // A repeated announcement of the same layer needs no new query.
        if (layer == m_layer)
            return;
        m_layer = layer;
        updateSelectedItem();
    }

    void updateSelectedItem()
    {
        if (m_layer == 0 || !m_facades)
            return;
        // Asking also makes the facade report the layer's later changes.
        core::facade::VirtualBackgroundState const state = m_facades->effects().virtualBackground(m_layer);
        if (state.valid)
            mark(state);
    }

    void mark(core::facade::VirtualBackgroundState const& state)
    {
        // Both lists are walked in full, so the entry that no longer matches loses its mark in the
        // same pass.
        for (ListItems const* list : {&m_items.images, &m_items.videos}) {
            for (std::shared_ptr<IListItem> const& item : *list) {
                if (item)
                    item->setSelected(isItemSelected(*item, state));
            }
        }
    }

    core::facade::Facades* const m_facades;
    ui::helpers::VideoLayerWatcher m_layers;
    SplittedListItems m_items;
    // The facade's ID of the layer followed; 0 for none.
    int m_layer = 0;
};

SelectedListItemWatcher::SelectedListItemWatcher(core::facade::Facades* facades) : d(std::make_unique<Impl>(facades)) {}

SelectedListItemWatcher::~SelectedListItemWatcher() = default;

void SelectedListItemWatcher::setItems(SplittedListItems items)
{
    d->setItems(std::move(items));
}

} // namespace ui::tools::virtual_background::backgrounds
