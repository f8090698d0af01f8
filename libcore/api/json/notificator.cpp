#include "libcore/api/json/notificator.h"

#include "core/core/core.h"
#include "libcore/api/json/source_names.h"
#include "libcore/network/web/api/client.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/pip/pip.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/info.h"

#include <QPointer>
#include <QRectF>

#include <json/json.h>

#include <utility>

namespace core::api::json {

namespace {

QString styledText(Json::Value const& value)
{
    return QString::fromUtf8(value.toStyledString().c_str());
}

Json::Value sourceObject(core::video::source::info::Info const& info, int id, int activated)
{
    Json::Value source(Json::objectValue);
    source["type"] = sourceTypeApiName(info.type());
    source["display_name"] = info.name().toStdString();
    source["id"] = id;
    source["active"] = id == activated ? 1 : 0;
    Json::Value config = sourceConfig(info);
    if (!config.isNull())
        source["config"] = std::move(config);
    return source;
}

Json::Value layerObject(QSharedPointer<core::video::layer::ILayer> const& layer, unsigned number, bool active)
{
    Json::Value object(Json::objectValue);
    object["pip_number"] = number;
    object["active"] = active ? 1 : 0;
    QRectF const geometry = layer->geometry();
    object["x"] = geometry.x();
    object["y"] = geometry.y();
    object["width"] = geometry.width();
    object["height"] = geometry.height();

    core::video::player::Player* const player = layer->player();
    QSharedPointer<core::video::player::PlayList> const playlist =
        player ? player->playlist() : QSharedPointer<core::video::player::PlayList>();
    if (!playlist)
        return object;
    int const activated = player->activatedItem();
    for (int const id : playlist->orderedIdentifiers()) {
        QSharedPointer<core::video::source::info::Info> const info = playlist->item(id);
        if (info)
            object["sources"].append(sourceObject(*info, id, activated));
    }
    return object;
}

Json::Value presetObject(core::video::box::ICollection* collection, core::video::box::IBox* box, int id)
{
    Json::Value preset(Json::objectValue);
    preset["index"] = Json::UInt64(collection->indexById(id));
    preset["live"] = box->isLiveBox();
    preset["name"] = box->name().toStdString();
    preset["pip_mode"] = core::video::pip::pipTypeToQString(box->pipMode()).toStdString();

    QSharedPointer<core::video::layer::ILayer> const active = box->activeLayer();
    unsigned number = 0;
    for (QSharedPointer<core::video::layer::ILayer> const& layer : box->layers()) {
        // Null entries keep their place in the numbering.
        unsigned const n = number++;
        if (layer)
            preset["layers"].append(layerObject(layer, n, layer == active));
    }
    return preset;
}

} // namespace

Json::Value makePresetsNotification(core::video::ICore* videoCore)
{
    Json::Value notification(Json::objectValue);
    notification["type"] = "presets_state_changed";
    core::video::box::ICollection* const collection = videoCore ? videoCore->boxCollection() : nullptr;
    if (!collection)
        return notification;
    // The slots only: the global box is not among them.
    for (int const id : collection->allBoxIDs()) {
        core::video::box::IBox* const box = collection->boxByID(id);
        if (box)
            notification["data"]["presets"].append(presetObject(collection, box, id));
    }
    return notification;
}

class Notificator::Impl : public QObject
{
    Q_OBJECT

public:
    Impl(Notificator* owner, core::Core* core);

    // Whether a client would receive a notification now; empty means always.
    std::function<bool()> audience;

public slots:
    void onPresetsChanged();
    void onAuthorizationChanged();
    void connectBox(int id);

private:
    void connectLayers(int id);
    void connectLayer(QSharedPointer<core::video::layer::ILayer> const& layer);
    void sendPresets();

    // A snapshot is owed: a change came since the last one was sent, and sendPresets is queued.
    bool m_presetsPending = false;

    Notificator* m_owner;
    core::video::ICore* m_videoCore;
    core::network::web::api::Client* m_webClient;
};

Notificator::Impl::Impl(Notificator* owner, core::Core* core)
    : m_owner(owner), m_videoCore(core ? core->videoCore() : nullptr),
      m_webClient(core ? core->webClient() : nullptr)
{
    if (m_webClient)
        connect(m_webClient, &core::network::web::api::Client::statusChanged, this, &Impl::onAuthorizationChanged);

    core::video::box::ICollection* const collection = m_videoCore ? m_videoCore->boxCollection() : nullptr;
    if (!collection)
        return;
    // The new box is connected before the snapshot about it is built.
    connect(collection, &core::video::box::ICollection::newBoxCreated, this, [this](int id) { connectBox(id); });
    connect(collection, &core::video::box::ICollection::liveBoxChanged, this, &Impl::onPresetsChanged);
    // The collection announces a new or a removed box before it packs its slots; the snapshot waits for the
    // packing so that every preset is listed at the index a client will use for it.
    connect(collection, &core::video::box::ICollection::newBoxCreated, this, &Impl::onPresetsChanged,
            Qt::QueuedConnection);
    connect(collection, &core::video::box::ICollection::boxRemoved, this, &Impl::onPresetsChanged,
            Qt::QueuedConnection);
    for (int const id : collection->allBoxIDs())
        connectBox(id);
}

void Notificator::Impl::connectBox(int id)
{
    core::video::box::ICollection* const collection = m_videoCore ? m_videoCore->boxCollection() : nullptr;
    core::video::box::IBox* const box = collection ? collection->boxByID(id) : nullptr;
    if (!box)
        return;
    using core::video::box::IBox;
    // The connection ends with the box, which may outlive this object: the guard keeps a later change of the
    // box's layers from reaching a notificator that is gone.
    QPointer<Impl> const self(this);
    connect(
        box, &IBox::layersChanged, box,
        [self, id] {
            if (self)
                self->connectLayers(id);
        },
        Qt::DirectConnection);
    connect(box, &IBox::activeLayerChanged, this, &Impl::onPresetsChanged);
    connect(box, &IBox::pipModeChanged, this, &Impl::onPresetsChanged, Qt::QueuedConnection);
    connect(box, &IBox::liveModeChanged, this, &Impl::onPresetsChanged);
    connect(box, &IBox::nameChanged, this, &Impl::onPresetsChanged);
    connect(box, &IBox::layersChanged, this, &Impl::onPresetsChanged);
    connectLayers(id);
}

void Notificator::Impl::connectLayers(int id)
{
    core::video::box::ICollection* const collection = m_videoCore ? m_videoCore->boxCollection() : nullptr;
    core::video::box::IBox* const box = collection ? collection->boxByID(id) : nullptr;
    if (!box)
        return;
    for (QSharedPointer<core::video::layer::ILayer> const& layer : box->layers()) {
        if (layer)
            connectLayer(layer);
    }
}

void Notificator::Impl::connectLayer(QSharedPointer<core::video::layer::ILayer> const& layer)
{
    // Each signal is disconnected before it is connected, so a layer met again (every change of its box's layer
    // list) still gives one notification per change.
    using core::video::layer::ILayer;
    disconnect(layer.data(), &ILayer::geometryChanged, this, &Impl::onPresetsChanged);
    connect(layer.data(), &ILayer::geometryChanged, this, &Impl::onPresetsChanged, Qt::QueuedConnection);

    core::video::player::Player* const player = layer->player();
    if (!player)
        return;
    using core::video::player::IPlayer;
    disconnect(player, &IPlayer::itemActivated, this, &Impl::onPresetsChanged);
    connect(player, &IPlayer::itemActivated, this, &Impl::onPresetsChanged);

    QSharedPointer<core::video::player::PlayList> const playlist = player->playlist();
    if (!playlist)
        return;
    using core::video::player::PlayList;
    disconnect(playlist.data(), &PlayList::itemAdded, this, &Impl::onPresetsChanged);
    connect(playlist.data(), &PlayList::itemAdded, this, &Impl::onPresetsChanged);
    disconnect(playlist.data(), &PlayList::itemDeleted, this, &Impl::onPresetsChanged);
    connect(playlist.data(), &PlayList::itemDeleted, this, &Impl::onPresetsChanged);
    disconnect(playlist.data(), &PlayList::itemMoved, this, &Impl::onPresetsChanged);
    connect(playlist.data(), &PlayList::itemMoved, this, &Impl::onPresetsChanged);
}

void Notificator::Impl::onPresetsChanged()
{
    // The snapshot lists every preset with all its layers and sources, so building one per change made a burst
    // (an import, a scene with many layers made at once) cost the square of the project. The change only marks
    // the snapshot as owed; it is built once, from the state of that moment, when the event loop next runs.
    if (m_presetsPending)
        return;
    m_presetsPending = true;
    QMetaObject::invokeMethod(this, &Impl::sendPresets, Qt::QueuedConnection);
}

void Notificator::Impl::sendPresets()
{
    if (!m_presetsPending)
        return;
    m_presetsPending = false;
    // Asked when the snapshot would be built, not when the change came: a client admitted in between gets it.
    if (audience && !audience())
        return;
    emit m_owner->jsonNotification(styledText(makePresetsNotification(m_videoCore)));
}

void Notificator::Impl::onAuthorizationChanged()
{
    char const* state = nullptr;
    switch (m_webClient->status()) {
    case core::network::web::api::Client::Authorized:
        state = "authorized";
        break;
    case core::network::web::api::Client::Unauthorized:
        state = "unauthorized";
        break;
    default:
        // A sign-in still waiting for the web service is not a state of its own for clients.
        return;
    }
    // A presets snapshot that is owed goes first: clients hear the changes in the order they happened.
    sendPresets();
    Json::Value notification(Json::objectValue);
    notification["type"] = "authorization_state_changed";
    notification["data"]["state"] = state;
    emit m_owner->jsonNotification(styledText(notification));
}

Notificator::Notificator(core::Core* core) : QObject(nullptr), d(new Impl(this, core)) {}

Notificator::~Notificator()
{
    delete d;
}

void Notificator::setAudience(std::function<bool()> anyoneListens)
{
    d->audience = std::move(anyoneListens);
}

} // namespace core::api::json

#include "notificator.moc"

#include "moc_notificator.cpp"
