#include "libcore/video/box/collection.h"

#include "libcore/audio/helpers.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/media/camera/explorer.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/video_sample_pool.h"
#include "libcore/metrics/action.h"
#include "libcore/misc/read_write_lockers.h"
#include "libcore/video/box/box.h"
#include "libcore/video/box/renderer/banded_pixels.h"
#include "libcore/video/box_selection.h"
#include "libcore/video/helpers/band_pool.h"
#include "libcore/video/helpers/pure_noise.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/mouse/mouse_manager.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/paint/paint_tool_settings.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/transition/engine.h"
#include "libcore/video/transition/transition.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QReadWriteLock>
#include <QRectF>
#include <QSharedPointer>
#include <QSize>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace core::video::box {

namespace {

constexpr std::size_t kSlotCount = 200;
constexpr std::size_t kGlobalIndex = std::size_t(-1);
constexpr std::size_t kNoIndex = std::size_t(-2);

QString const kPaintToolsField = QStringLiteral("paint_tool_settings");
QString const kTransitionField = QStringLiteral("transition");
QString const kGlobalBoxField = QStringLiteral("global_box");
QString const kBoxesField = QStringLiteral("video_boxes");
QString const kLiveBoxKey = QStringLiteral("live_video_box");

// Thumbnails fit into this square with the frame's aspect ratio.
QSize const kThumbnailBounds(176, 176);
// Frames still held by the engine and its consumers; past that a tick publishes nothing.
constexpr unsigned long kMaxOutputFrames = 10;
constexpr unsigned int kChannels = 2;

using Slots = std::array<std::unique_ptr<Box>, kSlotCount>;

std::int64_t steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Whether a box's id is the one wanted; -1 wants none (no outgoing box, the live box in the overlay window), and a
// box without a store object (id -1) is none of them.
bool matches(int id, int wanted)
{
    return wanted >= 0 && id == wanted;
}

// Named after the slot asked for, not the one compaction may move the box to.
QString sceneName(std::size_t index)
{
    return QStringLiteral("Scene ") + QString::number(index + 1);
}

} // namespace

// The members are destroyed in reverse order: the services first, then the global box, then the slot boxes from
// the last slot down, then the paint tools' settings, which the boxes' paint handlers read until they go, the locks
// last.
class Collection::Impl : public QObject
{
public:
    Collection* owner;
    ICore* core;
    mutable QReadWriteLock liveFrameLock;
    mutable QReadWriteLock boxesLock;
    int previewBoxId = -1;
    int liveBoxId = -1;
    int outgoingBoxId = -1;
    std::unique_ptr<paint::PaintToolSettings> paintTools;
    Slots sceneSlots;
    std::unique_ptr<Box> globalBox;
    std::size_t count = 1;
    transition::Transition transition;
    transition::Engine transitionEngine;
    BoxSelection overlayBoxSelection;

    // The live composition. The selection and the engine belong to the UI thread; the threads that render and mix
    // read these copies, which change with them under the boxes lock.
    int overlayBoxId = -1;
    bool transitionRunning = false;
    // Video thread only.
    std::shared_ptr<media::VideoSamplePool> outputPool;
    Clock thumbnailClock = steadyMilliseconds;
    std::optional<std::int64_t> lastThumbnailPass;
    int const thumbnailRate = 5;
    int const thumbnailSlackMs = 2;
    // Under the live-frame lock.
    std::shared_ptr<media::ImageSample> liveFrame;
    // Video thread only: what made the live frame, when it was a still picture (see stillPicture).
    std::optional<std::vector<std::int64_t>> liveFrameStill;

    QMetaObject::Connection liveLayersConnection;
    QMetaObject::Connection globalLayersConnection;
    std::unique_ptr<ObjectController> objectController;
    std::unique_ptr<mouse::MouseManager> mouseManager;

    Impl(Collection* collection, ICore* videoCore) : owner(collection), core(videoCore) {}

    ~Impl() override
    {
        // The boxes still emit while they go; nothing of this half-destroyed collection may answer.
        QObject::disconnect(liveLayersConnection);
        QObject::disconnect(globalLayersConnection);
    }

    void build()
    {
        mouseManager = std::make_unique<mouse::MouseManager>(core);
        paintTools = std::make_unique<paint::PaintToolSettings>(mouseManager.get());
        // Only bridges the time until the first load, which replaces it.
        int const first = createBox(0, false);
        {
            misc::WriteLocker lock(boxesLock);
            previewBoxId = first;
            liveBoxId = first;
            updateActiveBoxes();
        }
        objectController = std::make_unique<ObjectController>(core);
        QObject::connect(&transitionEngine, &transition::Engine::finished, this, [this] {
            misc::WriteLocker lock(boxesLock);
            outgoingBoxId = -1;
            transitionRunning = false;
            updateActiveBoxes();
        });
        QObject::connect(&overlayBoxSelection, &BoxSelection::selectedBoxIdChanged, this, [this] {
            misc::WriteLocker lock(boxesLock);
            updateActiveBoxes();
        });
    }

    std::unique_ptr<Box> makeBox(bool global) const
    {
        return std::make_unique<Box>(core, false, global, paintTools.get(), mouseManager.get());
    }

    // The global box first.
    Box* findBox(int id) const
    {
        if (globalBox && globalBox->id() == id)
            return globalBox.get();
        std::size_t const index = slotOf(id);
        return index == kNoIndex ? nullptr : sceneSlots[index].get();
    }

    std::size_t slotOf(int id) const
    {
        for (std::size_t index = 0; index < kSlotCount; ++index) {
            if (sceneSlots[index] && sceneSlots[index]->id() == id)
                return index;
        }
        return kNoIndex;
    }

    // Only the boxes the composition shows at full size keep their sources running. Under the write lock.
    void updateActiveBoxes()
    {
        int const overlay = overlayBoxSelection.selectedBoxId();
        overlayBoxId = overlay;
        for (auto const& box : sceneSlots) {
            if (!box)
                continue;
            int const id = box->id();
            box->setActive(matches(id, liveBoxId) || matches(id, outgoingBoxId) || matches(id, previewBoxId) ||
                           matches(id, overlay));
        }
    }

    // The index must be a slot.
    int createBox(std::size_t index, bool store)
    {
        if (sceneSlots[index])
            return -1;
        std::unique_ptr<Box> box = makeBox(false);
        if (store)
            box->save(false);
        else
            box->initIntoSettings();
        if (box->name().isEmpty())
            box->setName(sceneName(index));
        int const id = box->id();
        {
            misc::WriteLocker lock(boxesLock);
            sceneSlots[index] = std::move(box);
            updateActiveBoxes();
        }
        emit owner->newBoxCreated(id, index);
        compact();
        // Stored as packed: the file's slots are the ones the box ended in, not the one asked for.
        if (store)
            listChanged();
        return id;
    }

    // A scene made where none was stored starts with the first camera the machine lists, so that a first start
    // shows a picture at once; without an explorer or a camera the box keeps its empty default layer.
    void putFirstCamera(Box* box)
    {
        if (!box || !media::camera::Explorer::isInitialized())
            return;
        QStringList const cameras = media::camera::Explorer::instance()->cameraNames();
        if (cameras.isEmpty())
            return;
        auto const layers = box->layers();
        if (layers.isEmpty() || !layers.first())
            return;
        player::Player* const player = layers.first()->player();
        if (!player)
            return;
        player->playlist()->pushSource(QSharedPointer<source::info::CameraInfo>::create(cameras.first()));
        player->play();
    }

    // Moves every box down to the lowest free slot, keeping their order.
    void compact()
    {
        bool moved = false;
        bool countChanged = false;
        {
            misc::WriteLocker lock(boxesLock);
            std::size_t next = 0;
            for (std::size_t index = 0; index < kSlotCount; ++index) {
                if (!sceneSlots[index])
                    continue;
                if (index != next) {
                    sceneSlots[next] = std::move(sceneSlots[index]);
                    moved = true;
                }
                ++next;
            }
            countChanged = count != next + 1;
            count = next + 1;
        }
        if (countChanged)
            emit owner->boxCountChanged();
        if (moved)
            emit owner->boxOrderChanged();
    }

    // The open list batches, and whether a change of the list waits for the last of them to end. UI thread only.
    int listHolds = 0;
    bool listPending = false;
    // The boxes of the list as last stored: a box made and removed within one batch is put into the stored list
    // before it goes, so that the deleting link drops its object as the changes one by one did.
    std::vector<int> storedList;

    // The list after a change: now, or when the open batches end.
    void listChanged()
    {
        if (listHolds > 0)
            listPending = true;
        else
            storeBoxList(false, false);
    }

    // Before a box leaves its slot inside a batch.
    void beforeRemoval(int id)
    {
        if (listHolds > 0 && listPending && std::find(storedList.begin(), storedList.end(), id) == storedList.end())
            storeBoxList(false, false);
    }

    // Takes no lock: the UI thread may call it with the write lock held or without.
    bool storeBoxList(bool saveBoxes, bool full)
    {
        listPending = false;
        storedList.clear();
        bool ok = true;
        QVector<int> ids(int(kSlotCount), -1);
        for (std::size_t index = 0; index < kSlotCount; ++index) {
            if (!sceneSlots[index])
                continue;
            if (saveBoxes)
                ok = sceneSlots[index]->save(full) && ok;
            ids[int(index)] = sceneSlots[index]->id();
            storedList.push_back(ids[int(index)]);
        }
        if (saveBoxes && globalBox)
            ok = globalBox->save(full) && ok;
        ok = owner->setObjectsID(kBoxesField, ids, true) && ok;
        ok = owner->setObjectID(kGlobalBoxField, globalBox ? globalBox->id() : -1, true) && ok;
        return ok;
    }

    // False for an unknown id and the global box.
    bool makeLive(int id, bool withTransition)
    {
        Box* const box = findBox(id);
        if (!box || box == globalBox.get())
            return false;
        auto const duration = transition.duration();
        auto const type = transition.type();
        {
            misc::WriteLocker lock(boxesLock);
            Box* const previous = findBox(liveBoxId);
            outgoingBoxId = withTransition ? liveBoxId : -1;
            liveBoxId = id;
            if (previous)
                previous->enableLiveMode(false);
            box->enableLiveMode(true);
            updateActiveBoxes();
            if (withTransition)
                transitionEngine.start(type, duration);
            transitionRunning = transitionEngine.isRunning();
        }
        owner->setValue(kLiveBoxKey, liveBoxId);
        objectController->selectLayer(box->activeLayer());
        QObject::disconnect(liveLayersConnection);
        liveLayersConnection = QObject::connect(box, &IBox::layersChanged, this, [this, box] { onLayersChanged(box); });
        mouseManager->setCurrentBox(box);
        emit owner->liveBoxChanged(id);
        if (withTransition)
            metrics::Action const use(transition::name(type), metrics::ActionTrackingType::Invoke,
                                      QStringLiteral("transition"));
        return true;
    }

    // Keeps the editing selection on a layer that still exists in the live or the global box.
    void onLayersChanged(Box* box)
    {
        auto const layers = box->layers();
        if (!layers.isEmpty()) {
            if (!layers.contains(objectController->selectedLayer()))
                objectController->selectLayer(box->activeLayer());
            return;
        }
        if (Box* const live = findBox(liveBoxId))
            objectController->selectLayer(live->activeLayer());
    }

    // Starts the clock on the first tick; after that a pass is due once a period has nearly gone by.
    bool thumbnailPassDue()
    {
        std::int64_t const now = thumbnailClock();
        if (lastThumbnailPass && now - *lastThumbnailPass + thumbnailSlackMs < 1000 / thumbnailRate)
            return false;
        lastThumbnailPass = now;
        return true;
    }

    // What the frame composed now would be made of, when that is a still picture: every box the composition draws
    // is hidden or shows nothing but placeholders, and no transition runs. Such a picture changes only with the
    // noise's step, the frame size, the boxes it shows and their clear colours; any other picture gives nothing. A
    // change to such a box that leaves it a placeholder (a layer moved) shows at the next step, a fifth of a second on.
    // Under the boxes lock.
    std::optional<std::vector<std::int64_t>> stillPicture(QSize const& frameSize) const
    {
        if (transitionRunning || outgoingBoxId != -1)
            return std::nullopt;
        std::vector<std::int64_t> key{frameSize.width(), frameSize.height(), helpers::currentNoiseStep()};
        // Each box drawn: its id and its clear colour, or nothing for a hidden one.
        auto const still = [&key](Box const* box) {
            if (!box || box->isHidden())
                return true;
            if (!box->showsPlaceholdersOnly())
                return false;
            key.push_back(box->id());
            key.push_back(std::int64_t(box->clearColor()));
            return true;
        };
        if (!still(globalBox.get()))
            return std::nullopt;
        bool liveFound = false;
        for (auto const& box : sceneSlots) {
            if (!box)
                continue;
            int const id = box->id();
            bool const drawn = matches(id, liveBoxId) || matches(id, previewBoxId) || matches(id, overlayBoxId);
            liveFound = liveFound || matches(id, liveBoxId);
            if (drawn && !still(box.get()))
                return std::nullopt;
        }
        if (!liveFound)
            return std::nullopt;
        key.push_back(liveBoxId);
        key.push_back(previewBoxId);
        key.push_back(overlayBoxId);
        return key;
    }

    // A frame of the output pool of that size that nobody else holds, or null when all are held or there is no
    // memory for its pixels.
    std::shared_ptr<media::ImageSample> outputFrame(QSize const& frameSize, render::IContext* context)
    {
        if (!outputPool) {
            auto const factory = context ? context->factory() : nullptr;
            // Images need nothing of a back-end, so a missing factory still gives a pool.
            outputPool = factory ? factory->createSamplePool(media::VideoSampleType::Image, kMaxOutputFrames)
                                 : std::make_shared<media::VideoSamplePool>(nullptr, media::VideoSampleType::Image,
                                                                            kMaxOutputFrames);
        }
        auto const frame = std::dynamic_pointer_cast<media::ImageSample>(outputPool->getAnySample(frameSize));
        if (!frame)
            return nullptr;
        if (frame->size() != frameSize)
            frame->resize(frameSize);
        // Without memory for the pixels the frame keeps its old size.
        if (frame->image().size() != frameSize)
            return nullptr;
        return frame;
    }

    // Whether the composition renders the box at the frame size. Under the boxes lock.
    bool shownAtFullSize(int id) const
    {
        return matches(id, liveBoxId) || matches(id, outgoingBoxId) || matches(id, previewBoxId) ||
               matches(id, overlayBoxId);
    }

    // Video thread: the thumbnails of the boxes the composition does not show at full size, each under the boxes
    // lock for reading on its own. A pass over 200 scenes of many layers takes far longer than a frame, and a
    // change of the UI thread waits for the lock only as long as one box's thumbnail. A change between two boxes
    // may move a box past the pass or into its way, so that it misses this pass or is drawn twice; the next pass
    // comes a fifth of a second later.
    void renderThumbnails(misc::ThreadContext* threadContext, QSize const& frameSize, render::IContext* context)
    {
        QSize const thumbnailSize = frameSize.scaled(kThumbnailBounds, Qt::KeepAspectRatio);
        for (std::size_t index = 0; index < kSlotCount; ++index) {
            misc::ReadLocker lock(boxesLock);
            Box* const box = sceneSlots[index].get();
            if (box && !shownAtFullSize(box->id()))
                box->render(threadContext, thumbnailSize, frameSize, context, true);
        }
    }

    // Under the boxes lock for reading. The frame to publish, or null.
    std::shared_ptr<media::ImageSample> compose(misc::ThreadContext* threadContext, QSize const& frameSize,
                                                render::IContext* context)
    {
        std::shared_ptr<media::ImageSample> globalPicture;
        if (globalBox && !globalBox->isHidden())
            globalPicture = globalBox->render(threadContext, frameSize, frameSize, context, false);
        std::shared_ptr<media::ImageSample> const frame = outputFrame(frameSize, context);
        // With nothing to draw over it, the live box draws straight into the output frame on the software
        // back-end and the copy is saved. The box then keeps that frame as its preview and never draws into it
        // again, so that the threads reading the published frame and the preview read pixels that no longer
        // change; with the global box's picture on top the frame would no longer be the box's own picture.
        bool const inPlace = frame && !transitionRunning && !globalPicture && context && !context->isGpuAccelerated() &&
                             frame->image().format() == QImage::Format_ARGB32_Premultiplied;
        std::shared_ptr<media::ImageSample> livePicture;
        std::shared_ptr<media::ImageSample> outgoingPicture;
        // The scene a transition leaves first and the live one last, so that the live picture is still in the cache
        // when the transition reads it.
        for (auto const& box : sceneSlots) {
            if (box && matches(box->id(), outgoingBoxId) && !matches(box->id(), liveBoxId))
                outgoingPicture = box->render(threadContext, frameSize, frameSize, context, false);
        }
        Box* live = nullptr;
        for (auto const& box : sceneSlots) {
            if (!box)
                continue;
            int const id = box->id();
            if (matches(id, liveBoxId)) {
                live = box.get();
            } else if (matches(id, outgoingBoxId)) {
                continue;
            } else if (matches(id, previewBoxId) || matches(id, overlayBoxId)) {
                // Kept by the box for its own preview.
                box->render(threadContext, frameSize, frameSize, context, false);
            }
        }
        if (live)
            livePicture = live->render(threadContext, frameSize, frameSize, context, false, inPlace ? frame : nullptr);

        if (!frame)
            return nullptr;
        QImage& image = frame->image();

        if (transitionRunning) {
            // Black under both pictures, filled in the same pass as they are drawn where the type allows.
            QPainter painter(&image);
            QImage const none;
            transitionEngine.drawOver(&painter, image.rect(), Qt::black, livePicture ? livePicture->image() : none,
                                      outgoingPicture ? outgoingPicture->image() : none);
        } else {
            // A hidden live box, or one that may be empty and is, gave nothing to show.
            if (!livePicture || livePicture->image().size() != image.size())
                return nullptr;
            // The copy is shared out between the threads that draw the layers.
            if (livePicture != frame)
                renderer::copyInBands(image, livePicture->image(), &helpers::BandPool::shared());
        }
        if (globalPicture && !globalPicture->image().isNull()) {
            QImage const& over = globalPicture->image();
            QPainter painter(&image);
            // Unscaled, so that each band thread draws its rows with the very pixels of one whole draw.
            helpers::BandedFrame bands(&painter, &helpers::BandPool::shared());
            if (!bands.paint(QRectF(over.rect()), [&](QPainter* band, bool) { band->drawImage(QPoint(0, 0), over); }))
                painter.drawImage(QPoint(0, 0), over);
        }
        return frame;
    }

    void loadGlobalBox(int storedId)
    {
        std::unique_ptr<Box> previous;
        Box* const box = [&] {
            misc::WriteLocker lock(boxesLock);
            previous = std::move(globalBox);
            globalBox = makeBox(true);
            return globalBox.get();
        }();
        box->setCanBeEmpty(true);
        box->setClearColor(QColor(0, 0, 0, 0));
        mouseManager->setGlobalBox(box);
        if (storedId == -1)
            box->setName(QStringLiteral("Global Preset"));
        else
            box->load(storedId);
        box->setActive(true);
        QObject::disconnect(globalLayersConnection);
        globalLayersConnection =
            QObject::connect(box, &IBox::layersChanged, this, [this, box] { onLayersChanged(box); });
    }
};

Collection::Collection(ICore* core) : d(new Impl(this, core))
{
    qRegisterMetaType<std::size_t>("std::size_t");
    d->build();
}

Collection::~Collection()
{
    delete d;
}

std::size_t Collection::count() const
{
    return d->count;
}

IBox* Collection::boxByID(int id) const
{
    return d->findBox(id);
}

IBox* Collection::boxAtIndex(std::size_t index) const
{
    if (index == kGlobalIndex)
        return d->globalBox.get();
    return index < kSlotCount ? d->sceneSlots[index].get() : nullptr;
}

int Collection::createBoxAtIndex(std::size_t index)
{
    // Indexes come from outside callers (the remote control, preset import); an exception here would end in the
    // event loop.
    if (index >= kSlotCount) {
        VZ_LOG(P7::Error, vz::log::Channel::Video)
            << "No box created at index " << qlonglong(index) << ": slots run from 0 to " << (kSlotCount - 1);
        return -1;
    }
    return d->createBox(index, true);
}

void Collection::removeBoxByID(int id)
{
    // The live box stays; it only goes back to its default layers.
    if (id == d->liveBoxId) {
        if (Box* const live = d->findBox(id))
            live->clear();
        return;
    }
    if (id == d->previewBoxId)
        editBoxWithID(d->liveBoxId);
    // The overlay window would keep an id that names nothing; it follows the live box again.
    if (id >= 0 && d->overlayBoxSelection.selectedBoxId() == id)
        d->overlayBoxSelection.setLiveSelected(true);
    std::size_t const index = d->slotOf(id);
    if (index == kNoIndex)
        return;
    d->beforeRemoval(id);
    std::unique_ptr<Box> removed;
    {
        misc::WriteLocker lock(d->boxesLock);
        removed = std::move(d->sceneSlots[index]);
        d->updateActiveBoxes();
    }
    emit boxRemoved(id, index);
    removed.reset();
    d->compact();
    // The deleting link drops the removed box's object from the store.
    d->listChanged();
}

void Collection::editBoxWithID(int id)
{
    if (id == d->previewBoxId)
        return;
    Box* box = nullptr;
    {
        misc::WriteLocker lock(d->boxesLock);
        box = d->findBox(id);
        if (!box || box == d->globalBox.get())
            return;
        if (Box* const previous = d->findBox(d->previewBoxId))
            previous->enableEditMode(false);
        d->previewBoxId = id;
        box->enableEditMode(true);
        d->updateActiveBoxes();
    }
    d->objectController->stopEdit();
    d->objectController->selectLayer(box->activeLayer());
    d->mouseManager->setCurrentBox(box);
    emit previewBoxChanged(id);
}

void Collection::transTo(int id)
{
    if (d->transitionEngine.isRunning())
        return;
    d->makeLive(id, true);
    editBoxWithID(id);
}

void Collection::cutTo(int id)
{
    if (d->transitionEngine.isRunning())
        return;
    d->makeLive(id, false);
    editBoxWithID(id);
}

int Collection::liveBoxID() const
{
    return d->liveBoxId;
}

int Collection::previewBoxID() const
{
    return d->previewBoxId;
}

int Collection::idAtIndex(std::size_t index) const
{
    IBox* const box = boxAtIndex(index);
    return box ? box->id() : -1;
}

std::size_t Collection::indexById(int id) const
{
    if (d->globalBox && d->globalBox->id() == id)
        return kGlobalIndex;
    return d->slotOf(id);
}

std::vector<int> Collection::allBoxIDs() const
{
    std::vector<int> ids(kSlotCount, -1);
    for (std::size_t index = 0; index < kSlotCount; ++index) {
        if (d->sceneSlots[index])
            ids[index] = d->sceneSlots[index]->id();
    }
    return ids;
}

void Collection::setBoxOrder(std::vector<int> const& order)
{
    std::map<int, std::size_t> current;
    for (std::size_t index = 0; index < kSlotCount; ++index) {
        if (d->sceneSlots[index])
            current[d->sceneSlots[index]->id()] = index;
    }
    // For each wanted slot, the slot its box comes from.
    std::array<std::size_t, kSlotCount> sources;
    sources.fill(kNoIndex);
    std::size_t const considered = std::min(order.size(), kSlotCount);
    for (std::size_t index = 0; index < considered; ++index) {
        if (order[index] < 0)
            continue;
        auto const found = current.find(order[index]);
        // Unknown, or named twice.
        if (found == current.end())
            return;
        sources[index] = found->second;
        current.erase(found);
    }
    // Every box needs a place.
    if (!current.empty())
        return;
    {
        misc::WriteLocker lock(d->boxesLock);
        Slots reordered;
        for (std::size_t index = 0; index < kSlotCount; ++index) {
            if (sources[index] != kNoIndex)
                reordered[index] = std::move(d->sceneSlots[sources[index]]);
        }
        d->sceneSlots = std::move(reordered);
    }
    emit boxOrderChanged();
    d->compact();
    // Outside the lock, which the video thread waits for, and once packed, so that the file has the live order.
    d->listChanged();
}

bool Collection::canMoveOrSwapLayers(int from, int to) const
{
    if (from == d->liveBoxId || from == d->previewBoxId || from == to || !d->findBox(to))
        return false;
    Box* const source = d->findBox(from);
    return source && source->canPassLayer();
}

bool Collection::moveOrSwapLayers(int from, int to, QRectF const& rect)
{
    if (!canMoveOrSwapLayers(from, to))
        return false;
    Box* const source = d->findBox(from);
    Box* const target = d->findBox(to);
    auto const layers = source->layers();
    if (layers.isEmpty())
        return false;
    IBox::LayerPtr const moved = layers.first();
    if (IBox::LayerPtr const there = target->layerAtPoint(rect.topLeft()))
        return target->swapLayers(there, source, moved);
    return target->spliceLayer(source, moved, rect);
}

transition::Transition* Collection::transition()
{
    return &d->transition;
}

paint::PaintToolSettings* Collection::paintTools()
{
    return d->paintTools.get();
}

BoxSelection* Collection::overlayBoxSelection()
{
    return &d->overlayBoxSelection;
}

std::shared_ptr<media::ImageSample> Collection::currentLiveFrame() const
{
    misc::ReadLocker lock(d->liveFrameLock);
    return d->liveFrame;
}

Collection::Tick Collection::renderTick(misc::ThreadContext* threadContext, QSize const& frameSize,
                                        render::IContext* context)
{
    bool const thumbnails = d->thumbnailPassDue();
    if (frameSize.isEmpty())
        return {};
    // The thumbnails first, each box under the lock on its own; then the frame under one lock, the live box last.
    if (thumbnails)
        d->renderThumbnails(threadContext, frameSize, context);
    std::shared_ptr<media::ImageSample> frame;
    std::optional<std::vector<std::int64_t>> still;
    {
        misc::ReadLocker lock(d->boxesLock);
        still = d->stillPicture(frameSize);
        if (!still || still != d->liveFrameStill)
            frame = d->compose(threadContext, frameSize, context);
    }
    // The still picture of the last frame, unchanged: the views get nothing new, the consumers a copy if they ask.
    if (still && still == d->liveFrameStill)
        return {nullptr, true};
    d->liveFrameStill.reset();
    if (!frame)
        return {};
    d->liveFrameStill = still;
    std::shared_ptr<media::ImageSample> previous;
    {
        misc::WriteLocker lock(d->liveFrameLock);
        previous = std::exchange(d->liveFrame, frame);
    }
    // The previous frame goes back to the pool outside the lock.
    previous.reset();
    emit liveFrameRendered();
    return {frame, false};
}

std::shared_ptr<media::ImageSample> Collection::repeatLiveFrame(QSize const& frameSize, render::IContext* context)
{
    std::shared_ptr<media::ImageSample> const last = currentLiveFrame();
    if (!last || last->image().size() != frameSize)
        return nullptr;
    std::shared_ptr<media::ImageSample> const again = d->outputFrame(frameSize, context);
    if (!again || last->image().format() != again->image().format())
        return nullptr;
    renderer::copyInBands(again->image(), last->image(), &helpers::BandPool::shared());
    return again;
}

std::shared_ptr<media::ImageSample> Collection::render(misc::ThreadContext* threadContext, QSize const& frameSize,
                                                       render::IContext* context)
{
    Tick const tick = renderTick(threadContext, frameSize, context);
    return tick.unchanged ? repeatLiveFrame(frameSize, context) : tick.published;
}

void Collection::setThumbnailClock(Clock clock)
{
    d->thumbnailClock = std::move(clock);
    d->lastThumbnailPass.reset();
}

void Collection::drawLiveFrame(QPainter* painter, QRectF const& target) const
{
    std::shared_ptr<media::ImageSample> const frame = currentLiveFrame();
    if (!frame || !painter)
        return;
    QImage const& image = frame->image();
    painter->drawImage(target, image, QRectF(0, 0, image.width(), image.height()));
}

void Collection::readAudio(float* live, float* preview, unsigned int frames)
{
    if (!live || !preview || frames == 0)
        return;
    misc::ReadLocker lock(d->boxesLock);
    std::vector<float> scratch(std::size_t(frames) * kChannels, 0.0f);
    bool liveWritten = false;
    bool previewWritten = false;
    for (auto const& box : d->sceneSlots) {
        if (!box)
            continue;
        int const id = box->id();
        if (matches(id, d->liveBoxId)) {
            box->readAudio(live, frames);
            liveWritten = true;
        } else if (matches(id, d->previewBoxId)) {
            box->readAudio(preview, frames);
            previewWritten = true;
        } else if (matches(id, d->outgoingBoxId)) {
            box->readAudio(scratch.data(), frames);
        } else {
            box->skipAudio(frames);
        }
    }
    // The engine's buffers come as they were left; one that no box wrote (while a load replaces the boxes the ids
    // name) must not carry that old sound on.
    if (!liveWritten)
        audio::helpers::fill(live, frames, kChannels, 0.0f);
    if (!previewWritten && d->liveBoxId != d->previewBoxId)
        audio::helpers::fill(preview, frames, kChannels, 0.0f);

    if (d->transitionRunning) {
        if (d->previewBoxId == d->outgoingBoxId)
            audio::helpers::copy(scratch.data(), preview, frames, kChannels);
        d->transitionEngine.mergeAudio(live, live, scratch.data(), frames);
    }
    if (d->liveBoxId == d->previewBoxId)
        audio::helpers::copy(preview, live, frames, kChannels);
    if (d->globalBox) {
        d->globalBox->readAudio(scratch.data(), frames);
        audio::helpers::combine(live, live, scratch.data(), frames, kChannels, 1.0f, 1.0f);
        audio::helpers::combine(preview, preview, scratch.data(), frames, kChannels, 1.0f, 1.0f);
    }
}

IBox* Collection::globalBox()
{
    return d->globalBox.get();
}

ObjectController* Collection::objectController() const
{
    return d->objectController.get();
}

mouse::IMouseManager* Collection::mouseManager() const
{
    return d->mouseManager.get();
}

void Collection::loadFromSettings()
{
    d->paintTools->load(getObjectID(kPaintToolsField));
    d->transition.load(getObjectID(kTransitionField));
    d->loadGlobalBox(getObjectID(kGlobalBoxField));

    // The boxes of before go only at the end, when nothing points at them any more.
    Slots previous;
    {
        misc::WriteLocker lock(d->boxesLock);
        previous = std::move(d->sceneSlots);
        d->sceneSlots = Slots();
    }
    QVector<int> const stored = getObjectsID(kBoxesField);
    d->storedList.clear();
    for (int const entry : stored) {
        if (entry >= 0)
            d->storedList.push_back(entry);
    }
    for (std::size_t index = 0; index < kSlotCount; ++index) {
        int const entry = int(index) < stored.size() ? stored[int(index)] : -1;
        if (entry < 0)
            continue;
        std::unique_ptr<Box> box = d->makeBox(false);
        box->load(entry);
        if (box->name().isEmpty())
            box->setName(sceneName(index));
        misc::WriteLocker lock(d->boxesLock);
        d->sceneSlots[index] = std::move(box);
    }

    // A stored id that names no scene box (a damaged store may even name the global box, which is never live)
    // starts on the first slot.
    std::size_t index = d->slotOf(getValue(kLiveBoxKey, -1).toInt());
    if (index == kNoIndex)
        index = 0;
    if (!d->sceneSlots[index]) {
        int const id = d->createBox(index, false);
        // Compaction may have moved the new box down.
        std::size_t const created = d->slotOf(id);
        if (created != kNoIndex) {
            index = created;
            d->putFirstCamera(d->sceneSlots[index].get());
        }
    }
    Box* const live = d->sceneSlots[index].get();
    {
        misc::WriteLocker lock(d->boxesLock);
        d->previewBoxId = live ? live->id() : -1;
        d->liveBoxId = d->previewBoxId;
    }
    if (live) {
        live->enableLiveMode(true);
        live->enableEditMode(true);
    }
    d->makeLive(d->liveBoxId, false);

    {
        misc::WriteLocker lock(d->boxesLock);
        d->updateActiveBoxes();
    }
    emit loadedFromSettings();
    d->compact();
}

bool Collection::saveToSettings(bool full)
{
    bool ok = d->transition.save(full);
    ok = d->paintTools->save(full) && ok;
    ok = setObjectID(kTransitionField, d->transition.ID(), false) && ok;
    ok = setObjectID(kPaintToolsField, d->paintTools->ID(), false) && ok;
    return d->storeBoxList(true, full) && ok;
}

QReadWriteLock& Collection::boxesLock() const
{
    return d->boxesLock;
}

Collection::ListBatch::ListBatch(Collection* collection) : m_collection(collection)
{
    if (m_collection)
        ++m_collection->d->listHolds;
}

Collection::ListBatch::~ListBatch()
{
    if (!m_collection)
        return;
    Impl* const d = m_collection->d;
    if (--d->listHolds == 0 && d->listPending)
        d->storeBoxList(false, false);
}

void Collection::onTimerTick(unsigned int timeDelay)
{
    if (d->globalBox)
        d->globalBox->onTimerTick(timeDelay);
    for (auto const& box : d->sceneSlots) {
        if (box)
            box->onTimerTick(timeDelay);
    }
}

} // namespace core::video::box

#include "moc_collection.cpp"
#include "moc_i_collection.cpp"
