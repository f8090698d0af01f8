/*
 * Both public counts come from one tally by type, rebuilt from the scene model on every call, with
 * nothing cached between calls. The walk goes from slot boxes and then the global box down through
 * layers and players to playlist entries. One caller sums the tally, the other looks up a single
 * type.
 */
#include "libcore/video/box/count_sources.h"

#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/pocket_stage_info.h"

#include <map>

namespace core::video::box {

namespace {

using Counts = std::map<source::info::Type, int>;

// Adds to the caller's tally instead of resetting it, so successive boxes accumulate. A descriptor
// listed in two playlists counts twice.
void countBox(IBox* box, bool activeOnly, Counts& counts)
{
    for (auto const& layer : box->layers()) {
        player::Player* const player = layer ? layer->player() : nullptr;
        QSharedPointer<player::PlayList> const playlist = player ? player->playlist() : nullptr;
        if (!playlist)
            continue;
        for (int const identifier : playlist->orderedIdentifiers()) {
            QSharedPointer<source::info::Info> const info = playlist->item(identifier);
            if (!info)
                continue;
            // Only phone descriptors can be dropped here; other kinds count even when activeOnly
            // is set.
            if (activeOnly) {
                auto const* const phone = qobject_cast<source::info::PocketStageInfo const*>(info.data());
                if (phone && phone->hasError())
                    continue;
            }
            ++counts[info->type()];
        }
    }
}

Counts countByType(ICore* core, bool activeOnly)
{
    Counts counts;
    ICollection* const boxes = core ? core->boxCollection() : nullptr;
    if (!boxes)
        return counts;
    for (std::size_t index = 0; index < boxes->count(); ++index) {
        // A slot without a box yields null and is skipped.
        if (IBox* const box = boxes->boxAtIndex(index))
            countBox(box, activeOnly, counts);
    }
    if (IBox* const global = boxes->globalBox())
        countBox(global, activeOnly, counts);
    return counts;
}

} // namespace

int countSources(ICore* core)
{
    int total = 0;
    for (auto const& [type, count] : countByType(core, false))
        total += count;
    return total;
}

int countActiveSourcesWithType(ICore* core, source::info::Type type)
{
    Counts const counts = countByType(core, true);
    // A type never met has no entry, so it gives 0.
    auto const found = counts.find(type);
    return found == counts.end() ? 0 : found->second;
}

} // namespace core::video::box
