#include "core/facade/layers.h"

#include "core/core/core.h"
#include "core/facade/lookup_p.h"
#include "core/facade/sources_p.h"
#include "core/facade/weak_ids.h"
#include "libcore/misc/file_kinds.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/pdf/client.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/i_player.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/presentation/presentation_control.h"
#include "libcore/video/presentation/presentation_explorer.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/presentation_info.h"
#include "libcore/video/source/info/youtube_info.h"
#include "libcore/video/source/pdf_source.h"
#include "libcore/video/source/source.h"
#include "libcore/video/transition/transition.h"

#include <QBuffer>
#include <QDataStream>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QWeakPointer>

#include <algorithm>
#include <map>
#include <memory>

namespace core::facade {

namespace {

using core::video::box::IBox;
using core::video::box::ICollection;
using core::video::layer::ILayer;
using LayerPtr = QSharedPointer<ILayer>;

PlaylistItem playlistItemOf(int itemId, QSharedPointer<core::video::source::info::Info> const& info);

LayerTransformInfo toInfo(core::video::LayerTransform const& transform)
{
    LayerTransformInfo info;
    info.rotation = static_cast<int>(core::video::sum(transform.rotation, core::video::Rotation::None));
    info.flipHorizontal = transform.flipHorizontal;
    info.flipVertical = transform.flipVertical;
    info.scale = transform.scale;
    info.position = transform.position;
    info.scaleBehavior = static_cast<int>(transform.scaleBehavior);
    return info;
}

// Onto the layer's present transform, so that what the plain value does not carry (the GPU filter) stays.
core::video::LayerTransform applied(core::video::LayerTransform transform, LayerTransformInfo const& info)
{
    transform.rotation =
        core::video::sum(static_cast<core::video::Rotation>(info.rotation), core::video::Rotation::None);
    transform.flipHorizontal = info.flipHorizontal;
    transform.flipVertical = info.flipVertical;
    transform.scale = info.scale;
    transform.position = info.position;
    transform.scaleBehavior = static_cast<core::video::ScaleBehavior>(info.scaleBehavior);
    return core::video::makeValid(transform);
}

} // namespace

bool LayerTransformInfo::operator==(LayerTransformInfo const& other) const
{
    return rotation == other.rotation && flipHorizontal == other.flipHorizontal && flipVertical == other.flipVertical &&
           scale == other.scale && position == other.position && scaleBehavior == other.scaleBehavior;
}

class Layers::Impl
{
public:
    Impl(Layers* owner, core::Core& root) : owner(owner), root(root) {}

    ICollection* collection() const { return detail::collectionOf(root); }

    core::video::ObjectController* objects() const
    {
        ICollection* const boxes = collection();
        return boxes ? boxes->objectController() : nullptr;
    }

    IBox* scene(int sceneId) const { return detail::sceneOf(root, sceneId); }

    // The living layer of the ID, else null.
    LayerPtr find(int layerId) const { return ids.find(layerId); }

    // The layer's ID, handed out now if it has none. An entry whose layer is gone is dropped when its address comes
    // back for another layer: that one gets a new ID.
    int idOf(LayerPtr const& layer)
    {
        bool made = false;
        int const id = ids.idOf(layer, &made);
        if (made)
            connectLayer(layer, id);
        return id;
    }

    // The scene holding the layer, with its place among the scene's layers.
    IBox* sceneOf(LayerPtr const& layer) const
    {
        ICollection* const boxes = collection();
        if (!boxes || !layer)
            return nullptr;
        for (int const id : boxes->allBoxIDs())
            if (IBox* const box = boxes->boxByID(id))
                if (box->layers().contains(layer))
                    return box;
        IBox* const global = boxes->globalBox();
        return global && global->layers().contains(layer) ? global : nullptr;
    }

    LayerInfo info(LayerPtr const& layer, IBox* box)
    {
        LayerInfo made;
        made.id = idOf(layer);
        made.sceneId = box ? box->id() : -1;
        made.name = nameOf(*layer);
        made.kind = kindOf(*layer);
        made.playlist = layer->isPlaylist();
        made.hidden = layer->isHidden();
        made.locked = layer->isLocked();
        made.geometry = layer->geometry();
        made.transform = toInfo(layer->layerTransform());
        made.pipMode = box ? box->pipMode() : core::video::pip::FreePip;
        made.hasAudio = layer->hasAudio();
        core::video::player::Player* const player = layer->player();
        made.muted = player && player->isMuted();
        made.paused = !player || player->isPaused();
        made.activeItem = activeItem(*layer) ? player->activatedItem() : -1;
        return made;
    }

    static QSharedPointer<core::video::source::info::Info> activeItem(ILayer& layer)
    {
        core::video::player::Player* const player = layer.player();
        if (!player)
            return nullptr;
        int const item = player->activatedItem();
        QSharedPointer<core::video::player::PlayList> const playlist = player->playlist();
        if (item < 0 || !playlist || !playlist->isItemExist(item))
            return nullptr;
        return playlist->item(item);
    }

    static QString nameOf(ILayer& layer)
    {
        auto const item = activeItem(layer);
        return item ? item->name() : QString();
    }

    static core::video::source::info::Type kindOf(ILayer& layer)
    {
        auto const item = activeItem(layer);
        return item ? item->type() : core::video::source::info::Type::None;
    }

    // The layer's signals, as plain values read on this thread when they arrive (queued when the layer signals from
    // the video thread). A layer gone meanwhile says nothing.
    void connectLayer(LayerPtr const& layer, int id)
    {
        ILayer* const raw = layer.data();
        QWeakPointer<ILayer> const weak = layer.toWeakRef();
        auto const withLayer = [weak](auto&& report) {
            return [weak, report] {
                if (LayerPtr const living = weak.toStrongRef())
                    report(*living);
            };
        };
        QObject::connect(raw, &ILayer::geometryChanged, owner,
                         withLayer([this, id](ILayer& l) { emit owner->geometryChanged(id, l.geometry()); }));
        QObject::connect(raw, &ILayer::transformChanged, owner, withLayer([this, id](ILayer& l) {
                             emit owner->transformChanged(id, toInfo(l.layerTransform()));
                         }));
        QObject::connect(raw, &ILayer::hiddenChanged, owner,
                         withLayer([this, id](ILayer& l) { emit owner->hiddenChanged(id, l.isHidden()); }));
        QObject::connect(raw, &ILayer::lockChanged, owner,
                         withLayer([this, id](ILayer& l) { emit owner->lockedChanged(id, l.isLocked()); }));
        QObject::connect(raw, &ILayer::playlistTypeChanged, owner,
                         withLayer([this, id](ILayer& l) { emit owner->nameChanged(id, nameOf(l)); }));
        if (core::video::player::Player* const player = layer->player()) {
            using core::video::player::IPlayer;
            QObject::connect(player, &IPlayer::itemActivated, owner, [this, id](int itemId) {
                if (LayerPtr const living = find(id)) {
                    emit owner->activeItemChanged(id, itemId);
                    emit owner->nameChanged(id, nameOf(*living));
                }
            });
            QObject::connect(player, &IPlayer::playbackModeChanged, owner, [this, id](bool played) {
                if (find(id))
                    emit owner->pausedChanged(id, !played);
            });
            if (QSharedPointer<core::video::player::PlayList> const playlist = player->playlist()) {
                using core::video::player::PlayList;
                auto const changed = [this, id] {
                    if (find(id))
                        emit owner->playlistChanged(id);
                };
                QObject::connect(playlist.data(), &PlayList::itemAdded, owner, changed);
                QObject::connect(playlist.data(), &PlayList::itemDeleted, owner, changed);
                QObject::connect(playlist.data(), &PlayList::itemMoved, owner, changed);
            }
            QObject::connect(player, &IPlayer::muteModeChanged, owner, [this, id](bool muted) {
                if (find(id))
                    emit owner->mutedChanged(id, muted);
            });
        }
        connectPlayback(layer, id);
        connectShown(layer, id);
        owner->connectPlaylistSettings(id);
        owner->connectMovieControls(id, layer->player());
        owner->connectLooks(id);
        owner->connectPlayerSettings(id);
        owner->connectSound(id, layer->player());
    }

    void connectPlayback(LayerPtr const& layer, int id);

    // What a layer row follows of a layer's active item: its name, and the document it shows with the page asked
    // for last (-1 once the document has drawn it).
    struct Shown
    {
        QMetaObject::Connection renamed;
        QMetaObject::Connection pages;
        std::weak_ptr<core::video::pdf::Client> document;
        int requestedPage = -1;
    };
    void connectShown(LayerPtr const& layer, int id);
    void followShown(int id);
    bool stepPage(int layerId, int step);
    std::map<int, Shown> shown;

    void connectScene(IBox* box)
    {
        if (!box || scenes.contains(box))
            return;
        scenes.insert(box);
        int const sceneId = box->id();
        QObject::connect(box, &IBox::layersChanged, owner, [this, sceneId] { emit owner->layersChanged(sceneId); });
        QObject::connect(box, &IBox::pipModeChanged, owner,
                         [this, sceneId](core::video::pip::Type mode) { emit owner->pipModeChanged(sceneId, mode); });
        QObject::connect(box, &QObject::destroyed, owner, [this, box] { scenes.remove(box); });
    }

    void connectScenes()
    {
        ICollection* const boxes = collection();
        if (!boxes)
            return;
        for (int const id : boxes->allBoxIDs())
            connectScene(boxes->boxByID(id));
        connectScene(boxes->globalBox());
    }

    void connectEngine()
    {
        ICollection* const boxes = collection();
        if (!boxes)
            return;
        connectScenes();
        QObject::connect(boxes, &ICollection::newBoxCreated, owner, [this](int id) { connectScene(scene(id)); });
        QObject::connect(boxes, &ICollection::loadedFromSettings, owner, [this] { connectScenes(); });
        if (core::video::ObjectController* const controller = objects())
            QObject::connect(controller, &core::video::ObjectController::selectionChanged, owner,
                             [this] { emit owner->selectionChanged(owner->selectedLayer()); });
    }

    // Runs the change on the living layer of the ID; false without one.
    template <typename Change> bool withLayer(int layerId, Change&& change) const
    {
        LayerPtr const layer = find(layerId);
        if (!layer)
            return false;
        change(*layer);
        return true;
    }

    bool changeTransform(int layerId, void (*change)(core::video::LayerTransform&)) const
    {
        return withLayer(layerId, [change](ILayer& layer) {
            core::video::LayerTransform transform = layer.layerTransform();
            change(transform);
            layer.setLayerTransform(transform);
        });
    }

    Layers* const owner;
    core::Core& root;
    WeakIds<ILayer> ids;
    // The scenes whose signals reach the facade; only their addresses are compared.
    QSet<IBox*> scenes;
};

Layers::Layers(core::Core& root, QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this, root))
{
    qRegisterMetaType<core::facade::LayerTransformInfo>();
    qRegisterMetaType<core::video::pip::Type>();
    qRegisterMetaType<core::facade::PlaylistSettings>();
    d->connectEngine();
    watchEditing();
}

Layers::~Layers() = default;

QList<LayerInfo> Layers::layers(int sceneId) const
{
    QList<LayerInfo> infos;
    IBox* const box = d->scene(sceneId);
    if (!box)
        return infos;
    for (LayerPtr const& layer : box->layers())
        if (layer)
            infos << d->info(layer, box);
    return infos;
}

QList<int> Layers::order(int sceneId) const
{
    QList<int> ids;
    if (IBox* const box = d->scene(sceneId))
        for (LayerPtr const& layer : box->layers())
            if (layer)
                ids << d->idOf(layer);
    return ids;
}

std::optional<LayerInfo> Layers::layer(int layerId) const
{
    LayerPtr const layer = d->find(layerId);
    if (!layer)
        return std::nullopt;
    return d->info(layer, d->sceneOf(layer));
}

int Layers::addLayer(int sceneId)
{
    IBox* const box = d->scene(sceneId);
    if (!box)
        return 0;
    return d->idOf(box->createLayer());
}

bool Layers::removeLayer(int layerId)
{
    LayerPtr const layer = d->find(layerId);
    IBox* const box = d->sceneOf(layer);
    if (!box || !box->canRemoveLayers())
        return false;
    box->removeLayer(layer);
    return true;
}

bool Layers::bringToFront(int layerId)
{
    LayerPtr const layer = d->find(layerId);
    IBox* const box = d->sceneOf(layer);
    if (!box)
        return false;
    // The box keeps the layers it is not given after the given ones, and draws the first lowest.
    QList<LayerPtr> order = box->layers();
    order.removeOne(layer);
    box->setLayersOrder(order);
    return true;
}

bool Layers::sendToBack(int layerId)
{
    LayerPtr const layer = d->find(layerId);
    IBox* const box = d->sceneOf(layer);
    if (!box)
        return false;
    box->setLayersOrder({layer});
    return true;
}

bool Layers::setOrder(int sceneId, QList<int> const& order)
{
    IBox* const box = d->scene(sceneId);
    if (!box)
        return false;
    QList<LayerPtr> const present = box->layers();
    QList<LayerPtr> layers;
    for (int const id : order) {
        LayerPtr const layer = d->find(id);
        if (!layer || !present.contains(layer) || layers.contains(layer))
            return false;
        layers << layer;
    }
    box->setLayersOrder(layers);
    return true;
}

bool Layers::setGeometry(int layerId, QRectF const& geometry)
{
    return d->withLayer(layerId, [&](ILayer& layer) { layer.setGeometryIfAllowed(geometry); });
}

bool Layers::fitToScreen(int layerId)
{
    return setGeometry(layerId, QRectF(0, 0, 1, 1));
}

bool Layers::setTransform(int layerId, LayerTransformInfo const& transform)
{
    return d->withLayer(layerId,
                        [&](ILayer& layer) { layer.setLayerTransform(applied(layer.layerTransform(), transform)); });
}

bool Layers::flipHorizontal(int layerId)
{
    return d->changeTransform(layerId, [](core::video::LayerTransform& t) { t.flipHorizontal = !t.flipHorizontal; });
}

bool Layers::flipVertical(int layerId)
{
    return d->changeTransform(layerId, [](core::video::LayerTransform& t) { t.flipVertical = !t.flipVertical; });
}

bool Layers::rotateLeft(int layerId)
{
    // Three clockwise quarter turns are one counter-clockwise.
    return d->changeTransform(layerId, [](core::video::LayerTransform& t) {
        t.rotation = core::video::sum(t.rotation, core::video::Rotation::Rotate270);
    });
}

bool Layers::rotateRight(int layerId)
{
    return d->changeTransform(layerId, [](core::video::LayerTransform& t) {
        t.rotation = core::video::sum(t.rotation, core::video::Rotation::Rotate90);
    });
}

bool Layers::setHidden(int layerId, bool hidden)
{
    return d->withLayer(layerId, [hidden](ILayer& layer) { layer.setHidden(hidden); });
}

bool Layers::setLocked(int layerId, bool locked)
{
    return d->withLayer(layerId, [locked](ILayer& layer) { layer.setLock(locked); });
}

bool Layers::setMuted(int layerId, bool muted)
{
    LayerPtr const layer = d->find(layerId);
    core::video::player::Player* const player = layer ? layer->player() : nullptr;
    if (!player)
        return false;
    if (muted)
        player->mute();
    else
        player->unmute();
    return true;
}

QList<PlaylistItem> Layers::playlist(int layerId) const
{
    QList<PlaylistItem> items;
    LayerPtr const layer = d->find(layerId);
    core::video::player::Player* const player = layer ? layer->player() : nullptr;
    QSharedPointer<core::video::player::PlayList> const list = player ? player->playlist() : nullptr;
    if (!list)
        return items;
    for (int const itemId : list->orderedIdentifiers())
        items << playlistItemOf(itemId, list->item(itemId));
    return items;
}

namespace {

// The player and its playlist of a living layer, both or neither.
struct Playing
{
    core::video::player::Player* player = nullptr;
    QSharedPointer<core::video::player::PlayList> playlist;

    explicit operator bool() const { return player && playlist; }
};

Playing playingOf(LayerPtr const& layer)
{
    Playing playing;
    playing.player = layer ? layer->player() : nullptr;
    playing.playlist = playing.player ? playing.player->playlist() : nullptr;
    return playing;
}

} // namespace

bool Layers::activateItem(int layerId, int itemId)
{
    Playing const playing = playingOf(d->find(layerId));
    if (!playing || !playing.playlist->isItemExist(itemId))
        return false;
    playing.player->activateItem(itemId);
    return true;
}

bool Layers::removeItem(int layerId, int itemId)
{
    Playing const playing = playingOf(d->find(layerId));
    if (!playing || !playing.playlist->isItemExist(itemId))
        return false;
    playing.playlist->deleteItem(itemId);
    return true;
}

bool Layers::clearPlaylist(int layerId)
{
    Playing const playing = playingOf(d->find(layerId));
    if (!playing)
        return false;
    playing.playlist->clear();
    return true;
}

bool Layers::play(int layerId)
{
    Playing const playing = playingOf(d->find(layerId));
    if (!playing || playing.playlist->empty())
        return false;
    playing.player->play();
    return true;
}

bool Layers::pause(int layerId)
{
    Playing const playing = playingOf(d->find(layerId));
    if (!playing)
        return false;
    playing.player->pause();
    return true;
}

int Layers::selectedLayer() const
{
    core::video::ObjectController* const controller = d->objects();
    return controller ? d->idOf(controller->selectedLayer()) : 0;
}

bool Layers::selectLayer(int layerId)
{
    LayerPtr const layer = d->find(layerId);
    core::video::ObjectController* const controller = d->objects();
    if (!layer || !controller || !d->sceneOf(layer))
        return false;
    controller->selectLayer(layer);
    return true;
}

std::optional<double> Layers::playbackPosition(int layerId) const
{
    LayerPtr const layer = d->find(layerId);
    if (!layer)
        return std::nullopt;
    core::video::player::Player* const player = layer->player();
    return player ? double(player->playbackPosition()) : 0.0;
}

bool Layers::setPlaybackPosition(int layerId, double position)
{
    LayerPtr const layer = d->find(layerId);
    core::video::player::Player* const player = layer ? layer->player() : nullptr;
    if (!player)
        return false;
    player->setPlaybackPosition(float(position));
    return true;
}

std::optional<qint64> Layers::activeItemDuration(int layerId) const
{
    LayerPtr const layer = d->find(layerId);
    if (!layer)
        return std::nullopt;
    core::video::player::Player* const player = layer->player();
    return player ? qint64(player->activatedSourceDuration()) : 0;
}

bool Layers::isShuffled(int layerId) const
{
    LayerPtr const layer = d->find(layerId);
    core::video::player::Player* const player = layer ? layer->player() : nullptr;
    return player && player->shuffle();
}

// The player's position reports, and the layer's end: the layer may go on another thread, whose report comes queued.
void Layers::Impl::connectPlayback(LayerPtr const& layer, int id)
{
    QObject::connect(layer.data(), &QObject::destroyed, owner, [this, id] { emit owner->layerGone(id); });
    if (core::video::player::Player* const player = layer->player())
        QObject::connect(player, &core::video::player::IPlayer::playbackPositionChanged, owner,
                         [this, id](float position) {
                             if (find(id))
                                 emit owner->playbackPositionChanged(id, double(position));
                         });
}

int Layers::layerAt(int sceneId, QPointF const& position) const
{
    IBox* const box = d->scene(sceneId);
    return box ? d->idOf(box->layerAtPoint(position)) : 0;
}

int Layers::globalScene() const
{
    ICollection* const boxes = d->collection();
    IBox* const global = boxes ? boxes->globalBox() : nullptr;
    return global ? global->id() : -1;
}

bool Layers::playFiles(int layerId, QStringList const& paths)
{
    LayerPtr const layer = d->find(layerId);
    core::video::player::Player* const player = layer ? layer->player() : nullptr;
    QSharedPointer<core::video::player::PlayList> const playlist = player ? player->playlist() : nullptr;
    if (!playlist)
        return false;
    namespace info = core::video::source::info;
    std::vector<QSharedPointer<info::Info>> sources;
    for (QString const& path : paths) {
        if (core::misc::isImage(path))
            sources.push_back(QSharedPointer<info::Info>(new info::ImageInfo(path)));
        else if (core::misc::isMovie(path))
            sources.push_back(QSharedPointer<info::Info>(new info::MovieInfo(path)));
        else if (core::misc::isPresentation(path))
            sources.push_back(QSharedPointer<info::Info>(new info::PresentationInfo(path)));
        else if (core::misc::isPdf(path))
            sources.push_back(QSharedPointer<info::Info>(new info::PdfInfo(path)));
    }
    if (sources.empty())
        return false;
    playlist->clear();
    for (auto const& source : sources)
        playlist->pushSource(source);
    player->play();
    return true;
}

int Layers::activeLayer(int sceneId) const
{
    IBox* const box = d->scene(sceneId);
    return box ? d->idOf(box->activeLayer()) : 0;
}

namespace {

// The choices on offer now put on the layer's playlist, in place of its items or after them, and played; false, with
// the playlist as it was, for a layer gone or when no choice is on offer.
bool putChoices(core::Core& root, LayerPtr const& layer, QList<SourceChoice> const& choices, bool replace)
{
    Playing const playing = playingOf(layer);
    if (!playing)
        return false;
    std::vector<QSharedPointer<core::video::source::info::Info>> sources;
    for (SourceChoice const& choice : choices)
        if (auto made = detail::makeSource(root, choice))
            sources.push_back(std::move(made));
    if (sources.empty())
        return false;
    if (replace)
        playing.playlist->clear();
    playing.playlist->pushSources(sources);
    playing.player->play();
    return true;
}

} // namespace

bool Layers::placeSources(int layerId, QList<SourceChoice> const& choices)
{
    return putChoices(d->root, d->find(layerId), choices, true);
}

bool Layers::placeFiles(int layerId, QStringList const& paths)
{
    QList<SourceChoice> choices;
    for (QString const& path : paths) {
        SourceChoice const choice = Sources::fileChoice(path);
        if (choice.kind != core::video::source::info::Type::None)
            choices << choice;
    }
    return placeSources(layerId, choices);
}

bool Layers::addPresentations(int layerId, QStringList const& paths)
{
    Playing const playing = playingOf(d->find(layerId));
    if (!playing)
        return false;
    bool added = false;
    for (QString const& path : paths) {
        SourceChoice choice;
        choice.kind = core::video::source::info::Type::Presentation;
        choice.id = path;
        if (auto made = detail::makeSource(d->root, choice)) {
            playing.playlist->pushSource(made);
            added = true;
        }
    }
    return added;
}

namespace {

// The open presentation the layer plays, which the video core's presentation explorer holds while a source shows it.
std::shared_ptr<core::video::presentation::PresentationControl> presentationOf(core::Core& root, LayerPtr const& layer)
{
    Playing const playing = playingOf(layer);
    int const active = playing ? playing.player->activatedItem() : -1;
    auto const item = playing && playing.playlist->isItemExist(active) ? playing.playlist->item(active) : nullptr;
    core::video::ICore* const video = root.videoCore();
    auto* const explorer = video ? video->presentationExplorer() : nullptr;
    if (!item || item->type() != core::video::source::info::Type::Presentation || !explorer)
        return nullptr;
    return explorer->presentation(item.staticCast<core::video::source::info::PresentationInfo>()->path());
}

} // namespace

bool Layers::previousSlide(int layerId)
{
    auto const control = presentationOf(d->root, d->find(layerId));
    if (!control)
        return false;
    control->previousSlide();
    return true;
}

bool Layers::nextSlide(int layerId)
{
    auto const control = presentationOf(d->root, d->find(layerId));
    if (!control)
        return false;
    control->nextSlide();
    return true;
}

void Layers::watchEditing()
{
    core::video::ObjectController* const controller = d->objects();
    if (!controller)
        return;
    connect(controller, &core::video::ObjectController::modeChanged, this,
            [this] { emit editingObjectsChanged(editingObjects()); });
}

bool Layers::editingObjects() const
{
    core::video::ObjectController* const controller = d->objects();
    return controller && controller->mode() == core::video::ObjectController::ObjectEditing;
}

void Layers::stopEditingObjects()
{
    if (core::video::ObjectController* const controller = d->objects())
        controller->stopEdit();
}

int Layers::selectedScene() const
{
    core::video::ObjectController* const controller = d->objects();
    IBox* const box = controller ? controller->selectedBox() : nullptr;
    return box ? box->id() : -1;
}

namespace {

// The document client of the PDF the layer's player shows now; null for any other source.
std::shared_ptr<core::video::pdf::Client> documentOf(LayerPtr const& layer)
{
    core::video::player::Player* const player = layer ? layer->player() : nullptr;
    QSharedPointer<core::video::source::Source> const source = player ? player->currentSource() : nullptr;
    QSharedPointer<core::video::source::Pdf> const pdf = source.dynamicCast<core::video::source::Pdf>();
    return pdf ? pdf->documentClient() : nullptr;
}

} // namespace

// The player's source switches, and what the shown item and document report, as plain values on this thread.
void Layers::Impl::connectShown(LayerPtr const& layer, int id)
{
    QObject::connect(layer.data(), &QObject::destroyed, owner, [this, id] {
        auto const found = shown.find(id);
        if (found == shown.end())
            return;
        QObject::disconnect(found->second.renamed);
        QObject::disconnect(found->second.pages);
        shown.erase(found);
    });
    if (core::video::player::Player* const player = layer->player()) {
        using core::video::player::IPlayer;
        QObject::connect(player, &IPlayer::currentSourceChanged, owner, [this, id] {
            if (!find(id))
                return;
            followShown(id);
            emit owner->sourceChanged(id);
        });
        QObject::connect(player, &IPlayer::itemActivated, owner, [this, id] { followShown(id); });
    }
    followShown(id);
}

// Follows the name of the item the layer plays now and the pages of the document it shows now.
void Layers::Impl::followShown(int id)
{
    LayerPtr const layer = find(id);
    Shown& entry = shown[id];
    QObject::disconnect(entry.renamed);
    std::shared_ptr<core::video::pdf::Client> const document = layer ? documentOf(layer) : nullptr;
    if (document != entry.document.lock()) {
        QObject::disconnect(entry.pages);
        entry.document = document;
        entry.requestedPage = -1;
        if (document)
            entry.pages =
                QObject::connect(document.get(), &core::video::pdf::Client::currentPageChanged, owner, [this, id] {
                    auto const found = shown.find(id);
                    if (found == shown.end() || !find(id))
                        return;
                    // The document's word is the truth again, whichever page it drew.
                    found->second.requestedPage = -1;
                    if (auto const drawn = found->second.document.lock())
                        emit owner->currentPageChanged(id, drawn->currentPageIndex());
                });
    }
    if (!layer) {
        shown.erase(id);
        return;
    }
    if (auto const item = activeItem(*layer))
        entry.renamed = QObject::connect(item.data(), &core::video::source::info::Info::nameChanged, owner, [this, id] {
            if (LayerPtr const living = find(id))
                emit owner->activeItemRenamed(id, nameOf(*living));
        });
}

// The document learns its current page only once its render thread has drawn it, so each step starts from the page
// asked for last.
bool Layers::Impl::stepPage(int layerId, int step)
{
    LayerPtr const layer = find(layerId);
    std::shared_ptr<core::video::pdf::Client> const document = documentOf(layer);
    if (!document)
        return false;
    if (shown[layerId].document.lock() != document)
        followShown(layerId);
    Shown& entry = shown[layerId];
    int const current = entry.requestedPage >= 0 ? entry.requestedPage : document->currentPageIndex();
    int const page = std::max(std::min(current + step, document->pageCount() - 1), 0);
    if (page != current) {
        entry.requestedPage = page;
        document->moveToPage(page);
    }
    return true;
}

std::optional<int> Layers::pageCount(int layerId) const
{
    std::shared_ptr<core::video::pdf::Client> const document = documentOf(d->find(layerId));
    if (!document)
        return std::nullopt;
    return document->pageCount();
}

std::optional<int> Layers::currentPage(int layerId) const
{
    std::shared_ptr<core::video::pdf::Client> const document = documentOf(d->find(layerId));
    if (!document)
        return std::nullopt;
    auto const found = d->shown.find(layerId);
    if (found != d->shown.end() && found->second.requestedPage >= 0 && found->second.document.lock() == document)
        return found->second.requestedPage;
    return document->currentPageIndex();
}

bool Layers::nextPage(int layerId)
{
    return d->stepPage(layerId, 1);
}

bool Layers::previousPage(int layerId)
{
    return d->stepPage(layerId, -1);
}

std::optional<core::video::pip::Type> Layers::pipMode(int sceneId) const
{
    IBox* const box = d->scene(sceneId);
    if (!box)
        return std::nullopt;
    return box->pipMode();
}

bool Layers::canRemoveLayers(int sceneId) const
{
    IBox* const box = d->scene(sceneId);
    return box && box->canRemoveLayers();
}

namespace {

// Moves the layer by one place in its scene's order; false, with the order untouched, at the end it would leave.
bool moveByOne(IBox* box, LayerPtr const& layer, int step)
{
    if (!box || !layer)
        return false;
    QList<LayerPtr> order = box->layers();
    int const at = order.indexOf(layer);
    int const to = at + step;
    if (at < 0 || to < 0 || to >= order.size())
        return false;
    order.move(at, to);
    box->setLayersOrder(order);
    return true;
}

} // namespace

bool Layers::bringForward(int layerId)
{
    LayerPtr const layer = d->find(layerId);
    return moveByOne(d->sceneOf(layer), layer, 1);
}

bool Layers::sendBackward(int layerId)
{
    LayerPtr const layer = d->find(layerId);
    return moveByOne(d->sceneOf(layer), layer, -1);
}

bool Layers::fitToNativeSize(int layerId)
{
    LayerPtr const layer = d->find(layerId);
    return layer && layer->fitToNativeSize();
}

QByteArray Layers::exportLayer(int layerId) const
{
    LayerPtr const layer = d->find(layerId);
    IBox* const box = d->sceneOf(layer);
    return box ? box->exportLayer(layer) : QByteArray();
}

int Layers::importLayer(int sceneId, QByteArray const& bytes)
{
    IBox* const box = d->scene(sceneId);
    if (!box || bytes.isEmpty())
        return 0;
    return d->idOf(box->importLayer(bytes));
}

bool Layers::canCropActiveItem(int layerId) const
{
    LayerPtr const layer = d->find(layerId);
    Playing const playing = playingOf(layer);
    if (!playing || playing.player->isCreatingSomething())
        return false;
    auto const item = d->activeItem(*layer);
    return item && core::video::source::info::canSourceBeCropped(item->type()) &&
           !playing.player->currentSource().isNull();
}

bool Layers::appendSources(int layerId, QList<SourceChoice> const& choices)
{
    return putChoices(d->root, d->find(layerId), choices, false);
}

bool Layers::setPipMode(int sceneId, core::video::pip::Type mode)
{
    IBox* const box = d->scene(sceneId);
    return box && box->setPipMode(mode);
}

bool Layers::resetGeometry(int sceneId)
{
    IBox* const box = d->scene(sceneId);
    if (!box)
        return false;
    box->setDefaultLayersGeometry();
    return true;
}

int Layers::addPlaylistLayer(int sceneId)
{
    IBox* const box = d->scene(sceneId);
    if (!box)
        return 0;
    return d->idOf(box->createPlaylist());
}

bool Layers::editLayer(int layerId)
{
    core::video::ObjectController* const controller = d->objects();
    if (!controller || !selectLayer(layerId))
        return false;
    controller->startEdit();
    return true;
}

namespace {

namespace source_info = core::video::source::info;

// The item as the playlist views show it, read from its descriptor.
PlaylistItem playlistItemOf(int itemId, QSharedPointer<source_info::Info> const& info)
{
    PlaylistItem item;
    item.id = itemId;
    if (!info)
        return item;
    item.name = info->name();
    item.kind = info->type();
    if (auto const* const image = qobject_cast<source_info::ImageInfo const*>(info.data()))
        item.file = image->file();
    else if (auto const* const movie = qobject_cast<source_info::MovieInfo const*>(info.data()))
        item.file = movie->file();
    else if (auto const* const video = qobject_cast<source_info::YoutubeInfo const*>(info.data()))
        item.file = video->url();
    if (auto const* const blank = qobject_cast<source_info::BlankInfo const*>(info.data()))
        item.color = blank->color();
    auto const* const timed = qobject_cast<source_info::DurationInfo const*>(info.data());
    item.hasOwnDuration = timed && info->canChangeDuration();
    item.durationSeconds = timed ? timed->duration().count() : 0;
    return item;
}

PlaylistSettings settingsOf(core::video::player::Player& player, core::video::player::PlayList const& playlist)
{
    PlaylistSettings settings;
    settings.itemsDurationSeconds = playlist.commonDuration().count();
    settings.transition = player.transition().type();
    settings.transitionDuration = player.transition().duration();
    return settings;
}

// The descriptor of the item the living layer's playlist lists, else null.
QSharedPointer<source_info::Info> listedItem(LayerPtr const& layer, int itemId)
{
    Playing const playing = playingOf(layer);
    if (!playing || !playing.playlist->isItemExist(itemId))
        return nullptr;
    return playing.playlist->item(itemId);
}

} // namespace

// How the playlist plays and what its items say of themselves, as plain values read when the engine reports them.
// The playlist, its items and the player's transition live on this thread.
void Layers::connectPlaylistSettings(int layerId)
{
    Playing const playing = playingOf(d->find(layerId));
    if (!playing)
        return;
    auto const settingsChanged = [this, layerId] {
        Playing const living = playingOf(d->find(layerId));
        if (living)
            emit playlistSettingsChanged(layerId, settingsOf(*living.player, *living.playlist));
    };
    connect(playing.playlist.data(), &core::video::player::PlayList::commonDurationChanged, this, settingsChanged);
    core::video::transition::Transition* const transition = &playing.player->transition();
    connect(transition, &core::video::transition::Transition::typeChanged, this, settingsChanged);
    connect(transition, &core::video::transition::Transition::durationChanged, this, settingsChanged);

    // An item's report counts only while that very descriptor is listed under its ID.
    QPointer<core::video::player::PlayList> const list = playing.playlist.data();
    auto const followItem = [this, layerId, list](int itemId) {
        QSharedPointer<source_info::Info> const info = list ? list->item(itemId) : nullptr;
        if (!info)
            return;
        source_info::Info* const raw = info.data();
        auto const changed = [this, layerId, itemId, raw] {
            if (listedItem(d->find(layerId), itemId).data() == raw)
                emit playlistItemChanged(layerId, itemId);
        };
        connect(raw, &source_info::Info::nameChanged, this, changed);
        if (auto* const timed = qobject_cast<source_info::DurationInfo*>(raw))
            connect(timed, &source_info::DurationInfo::durationChanged, this, changed);
        if (auto* const blank = qobject_cast<source_info::BlankInfo*>(raw))
            connect(blank, &source_info::BlankInfo::colorChanged, this, changed);
    };
    for (int const itemId : playing.playlist->orderedIdentifiers())
        followItem(itemId);
    connect(playing.playlist.data(), &core::video::player::PlayList::itemAdded, this, followItem);
}

std::optional<PlaylistItem> Layers::playlistItem(int layerId, int itemId) const
{
    QSharedPointer<source_info::Info> const info = listedItem(d->find(layerId), itemId);
    if (!info)
        return std::nullopt;
    return playlistItemOf(itemId, info);
}

bool Layers::moveItem(int layerId, int itemId, int position)
{
    Playing const playing = playingOf(d->find(layerId));
    if (!playing || position < 0 || !playing.playlist->isItemExist(itemId))
        return false;
    playing.playlist->moveItem(itemId, std::min(position, playing.playlist->count()));
    return true;
}

bool Layers::setItemDuration(int layerId, int itemId, qint64 seconds)
{
    QSharedPointer<source_info::Info> const info = listedItem(d->find(layerId), itemId);
    auto* const timed = qobject_cast<source_info::DurationInfo*>(info.data());
    if (!timed || !info->canChangeDuration() || seconds < 1)
        return false;
    timed->setDuration(std::chrono::seconds(seconds));
    return true;
}

bool Layers::setItemColor(int layerId, int itemId, QColor const& color)
{
    QSharedPointer<source_info::Info> const info = listedItem(d->find(layerId), itemId);
    auto* const blank = qobject_cast<source_info::BlankInfo*>(info.data());
    if (!blank || !color.isValid())
        return false;
    blank->setColor(color);
    return true;
}

std::optional<PlaylistSettings> Layers::playlistSettings(int layerId) const
{
    Playing const playing = playingOf(d->find(layerId));
    if (!playing)
        return std::nullopt;
    return settingsOf(*playing.player, *playing.playlist);
}

bool Layers::setItemsDuration(int layerId, qint64 seconds)
{
    Playing const playing = playingOf(d->find(layerId));
    if (!playing || seconds < 1)
        return false;
    playing.playlist->setCommonDuration(core::video::player::PlayList::Seconds(seconds));
    return true;
}

bool Layers::setTransitionType(int layerId, core::video::transition::Type type)
{
    Playing const playing = playingOf(d->find(layerId));
    if (!playing)
        return false;
    playing.player->transition().setType(type);
    return true;
}

bool Layers::setTransitionDuration(int layerId, std::chrono::milliseconds duration)
{
    Playing const playing = playingOf(d->find(layerId));
    if (!playing || duration.count() < 0)
        return false;
    playing.player->transition().setDuration(duration);
    return true;
}

std::optional<QByteArray> Layers::playlistFile(int layerId) const
{
    Playing const playing = playingOf(d->find(layerId));
    if (!playing)
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    playing.playlist->serialize(stream);
    return bytes;
}

QString Layers::loadPlaylistFile(int layerId, QByteArray const& bytes)
{
    Playing const playing = playingOf(d->find(layerId));
    if (!playing)
        return tr("The layer is gone.");
    QDataStream stream(bytes);
    return playing.playlist->deserialize(stream);
}

bool Layers::setAsPlaylist(int layerId, bool playlist)
{
    return d->withLayer(layerId, [playlist](ILayer& layer) { layer.setAsPlaylist(playlist); });
}

bool Layers::playNextItem(int layerId)
{
    Playing const playing = playingOf(d->find(layerId));
    if (!playing || playing.playlist->empty())
        return false;
    playing.player->next();
    return true;
}

bool Layers::playPreviousItem(int layerId)
{
    Playing const playing = playingOf(d->find(layerId));
    if (!playing || playing.playlist->empty())
        return false;
    playing.player->previous();
    return true;
}

bool Layers::resetCrop(int layerId)
{
    if (!canCropActiveItem(layerId))
        return false;
    d->find(layerId)->player()->currentSource()->setCroppedRect(core::video::source::Source::defaultCroppedRect());
    return true;
}

// For the parts of this facade kept in files of their own.
QSharedPointer<ILayer> Layers::livingLayer(int layerId) const
{
    return d->find(layerId);
}

core::Core& Layers::engineRoot() const
{
    return d->root;
}

} // namespace core::facade

#include "moc_layers.cpp"
