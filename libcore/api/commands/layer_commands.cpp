#include "libcore/api/commands/layer_commands.h"

#include "core/core/core.h"
#include "libcore/api/lookups.h"
#include "libcore/api/results/general_result.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"

#include <QRectF>

namespace core::api::commands {

namespace {

QString text(char const* error)
{
    return QString::fromLatin1(error);
}

// The box at the index when it is in the free layout, the only one whose layers a client may move or remove; null
// with the error to answer otherwise.
core::video::box::IBox* findFreeLayoutBox(core::Core* core, std::uint64_t index, QString& error)
{
    core::video::box::IBox* const box = findVideoBox(core, index, error);
    if (box && box->pipMode() != core::video::pip::FreePip) {
        error = text(errors::kBadBoxType);
        return nullptr;
    }
    return box;
}

} // namespace

void ActivatePlaylistItem::execute(core::Core* core)
{
    QString error;
    core::video::box::IBox* const box = getVideoBox(core, low32(m_index), error);
    if (!box) {
        emitResult(text(errors::kBadBoxIndex));
        return;
    }
    error.clear();
    auto const layer = findVideoBoxLayer(box, m_pipNumber, error);
    if (!layer) {
        emitResult(error);
        return;
    }
    core::video::player::Player* const player = layer->player();
    if (!player) {
        emitResult(text(errors::kInternalError));
        return;
    }
    player->activateItem(low32(m_id));
    emitResult();
}

void DeleteLayer::execute(core::Core* core)
{
    QString error;
    core::video::box::IBox* const box = findFreeLayoutBox(core, m_index, error);
    if (!box) {
        emitResult(error);
        return;
    }
    auto const layer = findVideoBoxLayer(box, m_pipNumber, error);
    if (!layer) {
        emitResult(error);
        return;
    }
    // The box keeps a layer its rules need; that is still a success for the client.
    box->removeLayer(layer);
    emitResult();
}

void EditLayer::execute(core::Core* core)
{
    QString error;
    core::video::box::IBox* const box = findFreeLayoutBox(core, m_index, error);
    if (!box) {
        emitResult(error);
        return;
    }
    if (m_rect.left() < 0 || m_rect.top() < 0 || m_rect.width() < 0 || m_rect.height() < 0) {
        emitResult(text(errors::kBadValue));
        return;
    }
    core::video::ICore* const video = core->videoCore();
    QSize const frame = core::video::resolution::size(video->resolutionType());
    if (frame.width() <= 0 || frame.height() <= 0) {
        emitResult(text(errors::kInternalError));
        return;
    }

    QList<core::video::box::IBox::LayerPtr> order = box->layers();
    core::video::box::IBox::LayerPtr layer;
    if (m_pipNumber < static_cast<std::uint64_t>(box->layerCount()) && m_pipNumber < std::uint64_t(order.size()))
        layer = order.at(static_cast<int>(m_pipNumber));
    else
        layer = box->createLayer();
    // The box refuses a new layer while it is out of the mode it was made in.
    if (!layer) {
        emitResult(text(errors::kInternalError));
        return;
    }

    double const width = frame.width();
    double const height = frame.height();
    QRectF const geometry(m_rect.left() / width, m_rect.top() / height, m_rect.width() / width,
                          m_rect.height() / height);
    // A locked layer keeps its place; the order is applied all the same.
    layer->setGeometryIfAllowed(geometry);

    if (m_order == Front || m_order == Back) {
        order.removeAll(layer);
        if (m_order == Front)
            order.append(layer);
        else
            order.prepend(layer);
    }
    box->setLayersOrder(order);
    emitResult();
}

namespace {

// Finds the box and the layer for a transform change; null with the error to answer.
QSharedPointer<core::video::layer::ILayer> transformTarget(core::Core* core, std::uint64_t index, std::uint64_t number,
                                                           QString& error)
{
    core::video::box::IBox* const box = findVideoBox(core, index, error);
    return box ? findVideoBoxLayer(box, number, error) : nullptr;
}

} // namespace

void SetFlip::execute(core::Core* core)
{
    QString error;
    auto const layer = transformTarget(core, m_index, m_pipNumber, error);
    if (!layer) {
        emitResult(error);
        return;
    }
    core::video::LayerTransform transform = layer->layerTransform();
    if (m_flipType == Vertically)
        transform.flipVertical = !transform.flipVertical;
    else
        transform.flipHorizontal = !transform.flipHorizontal;
    layer->setLayerTransform(transform);
    emitResult();
}

void SetRotate::execute(core::Core* core)
{
    QString error;
    auto const layer = transformTarget(core, m_index, m_pipNumber, error);
    if (!layer) {
        emitResult(error);
        return;
    }
    core::video::LayerTransform transform = layer->layerTransform();
    // Counted modulo 4, so that a value outside 0 to 3 in memory still turns by one quarter.
    int const current = ((static_cast<int>(transform.rotation) % 4) + 4) % 4;
    int const next = m_rotateType == Right ? (current + 1) % 4 : (current + 3) % 4;
    transform.rotation = static_cast<core::video::Rotation>(next);
    layer->setLayerTransform(transform);
    emitResult();
}

} // namespace core::api::commands
