#include "libcore/api/commands/preset_commands.h"

#include "core/core/core.h"
#include "libcore/api/lookups.h"
#include "libcore/api/results/general_result.h"
#include "libcore/api/results/results.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/info.h"

#include <QRectF>

namespace core::api::commands {

namespace {

constexpr std::size_t kSlotCount = 200;

QString text(char const* error)
{
    return QString::fromLatin1(error);
}

core::video::box::ICollection* collectionOf(core::Core* core)
{
    core::video::ICore* const video = core ? core->videoCore() : nullptr;
    return video ? video->boxCollection() : nullptr;
}

// The slot a new box lands in: the collection keeps its boxes packed, so the first empty one.
std::size_t firstFreeSlot(core::video::box::ICollection* collection)
{
    std::vector<int> const ids = collection->allBoxIDs();
    for (std::size_t slot = 0; slot < ids.size() && slot < kSlotCount; ++slot) {
        if (ids[slot] < 0)
            return slot;
    }
    return kSlotCount;
}

} // namespace

void ClearPreset::execute(core::Core* core)
{
    QString error;
    core::video::box::IBox* const box = findVideoBox(core, m_index, error);
    if (!box)
        return emitResult(error);
    QSharedPointer<core::video::layer::ILayer> const layer = findVideoBoxLayer(box, m_pipNumber, error);
    if (!layer)
        return emitResult(error);
    core::video::player::Player* const player = layer->player();
    if (!player)
        return emitResult(text(errors::kInternalError));
    QSharedPointer<core::video::player::PlayList> const playlist = player->playlist();
    if (!playlist)
        return emitResult(text(errors::kInternalError));
    playlist->clear();
    emitResult();
}

void DeletePreset::execute(core::Core* core)
{
    core::video::box::ICollection* const collection = collectionOf(core);
    if (!collection)
        return emitResult(text(errors::kInternalError));
    // The global box has no slot and the collection does not remove it; a request for it changes nothing.
    if (low32(m_index) < 0)
        return emitResult(text(errors::kBadBoxIndex));
    int const id = collection->idAtIndex(static_cast<std::size_t>(m_index));
    if (id < 0)
        return emitResult(text(errors::kBadBoxIndex));
    collection->removeBoxByID(id);
    emitResult();
}

void EditPreset::execute(core::Core* core)
{
    core::video::box::ICollection* const collection = collectionOf(core);
    if (!collection)
        return emitResult(text(errors::kInternalError));
    auto const index = static_cast<std::size_t>(m_index);
    core::video::box::IBox* box = collection->boxAtIndex(index);
    if (!box) {
        // A new box can only be put where the packed collection would place it; anywhere else (past the first
        // free slot, above the last slot, the global box that is not there) nothing is created.
        if (index >= kSlotCount || index != firstFreeSlot(collection))
            return emitResult(text(errors::kBadBoxIndex));
        collection->createBoxAtIndex(index);
        box = collection->boxAtIndex(index);
        if (!box)
            return emitResult(text(errors::kInternalError));
    }
    if (!m_name.isEmpty())
        box->setName(m_name);
    if (!box->setPipMode(m_type))
        return emitResult(text(errors::kBadPresetType));
    emitResult();
}

void GetCurrentPreset::execute(core::Core* core)
{
    core::video::box::ICollection* const collection = collectionOf(core);
    if (!collection)
        return emitResult(text(errors::kInternalError));
    std::size_t const index = collection->indexById(collection->liveBoxID());
    emitResult(QSharedPointer<results::LivePreset>::create(self(), static_cast<unsigned long>(index)));
}

void GetPresetState::execute(core::Core* core)
{
    QString error;
    core::video::box::IBox* const box = findVideoBox(core, m_index, error);
    if (!box)
        return emitResult(error);
    QSize const frame = core::video::resolution::size(core->videoCore()->resolutionType());
    double const w = frame.width();
    double const h = frame.height();

    QVector<results::PresetState::LayerInfo> infos;
    std::int32_t number = 0;
    for (QSharedPointer<core::video::layer::ILayer> const& layer : box->layers()) {
        std::int32_t const n = number++;
        if (!layer)
            continue;
        QRectF const g = layer->geometry();
        results::PresetState::LayerInfo info;
        info.number = n;
        // Each edge is truncated on its own, toward zero.
        info.geometry = QRect(static_cast<int>(g.x() * w), static_cast<int>(g.y() * h), static_cast<int>(g.width() * w),
                              static_cast<int>(g.height() * h));
        core::video::player::Player* const player = layer->player();
        QSharedPointer<core::video::player::PlayList> const playlist =
            player ? player->playlist() : QSharedPointer<core::video::player::PlayList>();
        if (playlist) {
            for (int const id : playlist->orderedIdentifiers()) {
                QSharedPointer<core::video::source::info::Info> const source = playlist->item(id);
                if (source)
                    info.sources.append(source);
            }
        }
        infos.append(info);
    }
    emitResult(QSharedPointer<results::PresetState>::create(self(), low32(m_index), box->name(), box->isLiveBox(),
                                                            box->pipMode(), infos));
}

void MakePresetActive::execute(core::Core* core)
{
    QString error;
    core::video::box::IBox* const box = findVideoBox(core, m_index, error);
    if (!box)
        return emitResult(error);
    core::video::box::ICollection* const collection = collectionOf(core);
    // While a transition runs the collection ignores the switch; the request still succeeds.
    if (m_effectType == Transition)
        collection->transTo(box->id());
    else
        collection->cutTo(box->id());
    emitResult();
}

} // namespace core::api::commands
