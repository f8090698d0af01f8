#include "ui/main/empty_state_detector.h"

#include "libcore/video/box/i_box.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "ui/helpers/connections.h"

#include <QList>
#include <QPointer>
#include <QSharedPointer>

namespace ui::main {

namespace {

QSharedPointer<core::video::player::PlayList> playlistOf(core::video::layer::ILayer& layer)
{
    core::video::player::Player* const player = layer.player();
    return player ? player->playlist() : nullptr;
}

} // namespace

struct EmptyVideoBoxDetector::Impl
{
    QPointer<core::video::box::IBox> box;
    bool empty = true;
    QList<QMetaObject::Connection> connections;
};

EmptyVideoBoxDetector::EmptyVideoBoxDetector() : d(std::make_unique<Impl>()) {}

EmptyVideoBoxDetector::~EmptyVideoBoxDetector()
{
    ui::helpers::disconnectAll(d->connections);
}

void EmptyVideoBoxDetector::setBox(core::video::box::IBox* box)
{
    if (!box || box == d->box)
        return;
    d->box = box;
    onLayersChanged();
}

core::video::box::IBox* EmptyVideoBoxDetector::box() const
{
    return d->box;
}

bool EmptyVideoBoxDetector::isEmpty() const
{
    return d->empty;
}

void EmptyVideoBoxDetector::updateState()
{
    bool empty = true;
    if (core::video::box::IBox* const box = d->box) {
        QList<QSharedPointer<core::video::layer::ILayer>> const layers = box->layers();
        for (auto const& layer : layers) {
            if (!layer)
                continue;
            if (layer->isPlaylist()) {
                empty = false;
                break;
            }
            auto const playlist = playlistOf(*layer);
            if (playlist && !playlist->empty()) {
                empty = false;
                break;
            }
        }
        if (empty) {
            auto const objects = box->objectList();
            if (objects && objects->count() > 0)
                empty = false;
        }
        if (empty)
            empty = box->layerCount() < 2;
    }
    if (empty == d->empty)
        return;
    d->empty = empty;
    emit changed();
}

void EmptyVideoBoxDetector::onLayersChanged()
{
    ui::helpers::disconnectAll(d->connections);
    if (core::video::box::IBox* const box = d->box) {
        using core::video::box::IBox;
        auto const queued = Qt::QueuedConnection;
        d->connections << connect(box, &IBox::activeLayerChanged, this, &EmptyVideoBoxDetector::updateState, queued)
                       << connect(box, &IBox::layersChanged, this, &EmptyVideoBoxDetector::onLayersChanged, queued)
                       << connect(box, &IBox::objectsChanged, this, &EmptyVideoBoxDetector::updateState, queued);
        for (auto const& layer : box->layers()) {
            if (!layer)
                continue;
            d->connections << connect(layer.data(), &core::video::layer::ILayer::playlistTypeChanged, this,
                                      &EmptyVideoBoxDetector::updateState, queued);
            if (auto const playlist = playlistOf(*layer)) {
                using core::video::player::PlayList;
                d->connections << connect(playlist.data(), &PlayList::itemAdded, this,
                                          &EmptyVideoBoxDetector::updateState, queued)
                               << connect(playlist.data(), &PlayList::itemDeleted, this,
                                          &EmptyVideoBoxDetector::updateState, queued);
            }
        }
    }
    updateState();
}

} // namespace ui::main

#include "moc_empty_state_detector.cpp"
