/*
 * Binds a Pip of layers, a list of overlay objects, a blur area, a mouse dispatcher and, unless
 * the box is global, a title model into one box. Layer and sound calls go on to the Pip and
 * drawing to the renderer, which works through raw pointers to the other parts, so those are made
 * before it and go after it. Mouse input reaches the parts by the priority they registered with. A
 * change of the object list is saved at once and then announced. In the settings the box keeps its
 * own name and mute flag and refers to its parts by their ids.
 */
#include "libcore/video/box/box.h"

#include "libcore/audio/helpers.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/feature/ui_feature_manager.h"
#include "libcore/media/image_sample.h"
#include "libcore/misc/helpers/ui_thread.h"
#include "libcore/video/blur/blur_area.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/box/renderer/box_renderer.h"
#include "libcore/video/effects/stack.h"
#include "libcore/video/effects/video_box_effect_context.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/mouse/i_mouse_manager.h"
#include "libcore/video/mouse/mouse.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/paint/paint.h"
#include "libcore/video/pip/pip.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/text/text.h"
#include "libcore/video/text/text_creation.h"
#include "libcore/video/time/time.h"
#include "libcore/video/titles/lower_third_model.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QtDebug>

namespace core::video::box {

namespace {

// The names ending in Key hold plain values, those ending in Field the ids of separately stored
// objects. They belong to different records: the selected object is read from the collection's
// record and the type from each object's own. A changed string leaves what was stored under the
// old one unread.
QString const kMutedKey = QStringLiteral("muted");
QString const kNameKey = QStringLiteral("name_of_preset");
QString const kPipField = QStringLiteral("pip");
QString const kObjectsField = QStringLiteral("objects");
QString const kBlurField = QStringLiteral("rect_area_blur");
QString const kObjectsArrayField = QStringLiteral("objects_array");
QString const kSelectedObjectKey = QStringLiteral("selected_object");
QString const kTypeKey = QStringLiteral("type");

// The comparison is exact and case-sensitive. A name not in the table gives the value 0 instead of
// an error, so one unrecognised record does not stop the rest of a list from loading.
IObjectItem::Type typeFromName(QString const& name)
{
    static std::pair<char const*, IObjectItem::Type> const names[] = {
        {"text", IObjectItem::Type::Text},
        {"time", IObjectItem::Type::Time},
        {"effectStack", IObjectItem::Type::EffectStack},
        {"draw", IObjectItem::Type::Draw},
        {"title", IObjectItem::Type::Title},
    };
    for (auto const& [text, type] : names)
        if (name == QLatin1String(text))
            return type;
    return IObjectItem::Type(0);
}

// How the object list is stored: the ids of the objects in list order and the one to select after loading.
class ObjectCollectionLoader : public AppSettingsObject
{
public:
    explicit ObjectCollectionLoader(std::shared_ptr<ObjectList> list) : m_list(std::move(list)) {}

    // Fetches ids and makes no objects; Box::loadObjectCollection builds them from ids(). With no
    // stored selection the result is -1.
    void loadFromSettings() override
    {
        m_ids = getObjectsID(kObjectsArrayField);
        m_selected = getValue(kSelectedObjectKey, -1).toInt();
    }

    // Saves the objects along with the list, whatever the argument says. One failed object does
    // not stop the others, but the result is then false.
    bool saveToSettings(bool full) override
    {
        bool ok = true;
        QVector<int> ids;
        for (int i = 0; i < m_list->count(); ++i) {
            QSharedPointer<IObjectItem> const object = m_list->getObject(i);
            if (!object)
                continue;
            // The save stands left of the && so that it still runs after an earlier failure.
            ok = object->save(true) && ok;
            // The id is read after the object's save. An object whose id is not positive stays out
            // of the stored array.
            if (object->ID() > 0)
                ids.append(object->ID());
        }
        m_ids = ids;
        return setObjectsID(kObjectsArrayField, ids, false) && ok;
    }

    QVector<int> const& ids() const { return m_ids; }
    int selected() const { return m_selected; }

private:
    std::shared_ptr<ObjectList> m_list;
    QVector<int> m_ids;
    int m_selected = -1;
};

// Reads the kind of one stored object; saving it writes nothing.
class ObjectLoader : public AppSettingsObject
{
public:
    void loadFromSettings() override { m_type = typeFromName(getValue(kTypeKey).toString()); }
    bool saveToSettings(bool) override { return true; }
    IObjectItem::Type type() const { return m_type; }

private:
    IObjectItem::Type m_type = IObjectItem::Type(0);
};

// A shared pointer to an overlay's content whose release first takes the content's handlers off the box's mouse.
template <typename T>
QSharedPointer<T> registeredContent(T* content, QSharedPointer<mouse::Mouse> const& mouse,
                                    std::vector<std::pair<mouse::Handler*, int>> const& handlers)
{
    for (auto const& [handler, priority] : handlers)
        mouse->registerHandler(handler, priority);
    // The deleter runs long after the caller's handler list is gone, so it needs a copy of the
    // pointers.
    std::vector<mouse::Handler*> registered;
    for (auto const& entry : handlers)
        registered.push_back(entry.first);
    // The deleter holds its own reference to the mouse, which therefore outlives the content even
    // when the box has gone first. Once the application object no longer exists, the release runs
    // on whichever thread drops the last reference.
    return QSharedPointer<T>(content, [mouse, registered](T* object) {
        auto const release = [mouse, registered, object] {
            // A handler may be the content itself, as with Text, so it must leave the dispatcher
            // before the delete.
            for (mouse::Handler* handler : registered)
                mouse->unregisterHandler(handler);
            delete object;
        };
        // The video thread may hold the last reference of an object the user just deleted (it draws from a copy
        // of the list); the mouse belongs to the UI thread, so the release is handed over to it. The hand-over
        // is an event built before it is posted, so the thread checker sees the release's captures written
        // before the UI thread reads them.
        if (QThread::currentThread() == mouse->thread() || !QCoreApplication::instance())
            release();
        else
            misc::helpers::runInUIThread(release);
    });
}

} // namespace

// A QObject so that it can be the context of the connections whose lambdas use it: deleting it
// cuts them.
struct Box::Impl : public QObject
{
    Box* box = nullptr;
    paint::PaintToolSettings* paintTools = nullptr;
    ICore* core = nullptr;
    // The collection's; it may go before the box.
    QPointer<mouse::IMouseManager> mouseManager;
    bool editMode = false;
    bool liveMode = false;
    QString name;
    QSharedPointer<mouse::Mouse> mouse;
    std::shared_ptr<pip::Pip> pip;
    QSharedPointer<blur::BlurArea> blur;
    std::shared_ptr<ObjectList> objectList;
    std::unique_ptr<ObjectCollectionLoader> objectCollection;
    std::shared_ptr<lower_third::LowerThirdModel> lowerThirdModel;
    std::unique_ptr<renderer::BoxRenderer> renderer;
    // Atomic because readAudio tests it without a lock.
    std::atomic<bool> muted{false};
    bool active = true;
    // The renderer is given a pointer to this, so it must outlive the renderer.
    effects::VideoBoxEffectContext effectContext;
    std::atomic<bool> hidden{false};
    // Set while a text waits for its click, null otherwise; createObjectItem takes the clicked
    // position from it.
    std::shared_ptr<text::TextCreation> textCreation;
    QMetaObject::Connection modeConnection;
    QMetaObject::Connection selectionConnection;

    // Waits for the click that places the next text: above every other handler, in the mode in which the preview
    // sends presses to the current box first.
    void startTextCreation()
    {
        auto* const creation = new text::TextCreation(core);
        QSharedPointer<mouse::Mouse> const boxMouse = mouse;
        // The dispatcher does not own its handlers: this one leaves it before it goes.
        textCreation = std::shared_ptr<text::TextCreation>(creation, [boxMouse](text::TextCreation* handler) {
            boxMouse->unregisterHandler(handler);
            delete handler;
        });
        // The other priorities in use are 0 for layers, titles, texts, times and effects, 1 for
        // the blur area and 2 for drawings, so 3 is asked before them.
        mouse->registerHandler(creation, 3);
        // Without a manager the text still waits for its click, but no change of mode can end the
        // wait.
        if (!mouseManager)
            return;
        mouseManager->setMouseMode(mouse::Mode::PlacingText);
        // If something else changes the mode, the waiting text is dropped inside that change and
        // the new mode is left as it is. The direct connection means no press can arrive in
        // between with the old handler still registered.
        modeConnection = QObject::connect(
            mouseManager.data(), &mouse::IMouseManager::mouseModeChanged, this,
            [this] {
                if (!mouseManager || mouseManager->mouseMode() != mouse::Mode::PlacingText)
                    dropTextCreation();
            },
            Qt::DirectConnection);
    }

    // The connection is cut first, so a mode change made afterwards does not come back here.
    void dropTextCreation()
    {
        QObject::disconnect(modeConnection);
        QObject::disconnect(selectionConnection);
        textCreation.reset();
    }

    // Ends a waiting text creation and gives the preview its normal mode back.
    void cancelTextCreation()
    {
        // With nothing waiting the mouse mode must stay untouched; otherwise a stray call would
        // end blur editing, for example.
        if (!textCreation)
            return;
        dropTextCreation();
        if (mouseManager)
            mouseManager->setMouseMode(mouse::Mode::Normal);
    }

    // Writes the setting at once instead of waiting for the next save of the box. It does not
    // touch the players: mute() and unmute() switch those themselves.
    void setMutedState(bool value)
    {
        muted = value;
        box->setValue(kMutedKey, value);
        emit box->muteModeChanged();
    }

    // Brings a new layer in line with the box: in a muted box its player is muted too. A layer
    // without a player is ignored.
    void onLayerAdded(layer::ILayer* layer)
    {
        player::Player* const player = layer ? layer->player() : nullptr;
        if (!player)
            return;
        if (muted)
            player->mute();
        QObject::connect(player, &player::IPlayer::muteModeChanged, this, [this](bool playerMuted) {
            // One layer's sound switched on makes the box count as unmuted; the other layers keep theirs.
            if (!playerMuted && muted)
                setMutedState(false);
        });
    }
};

Box::Box(ICore* core, bool editMode, bool global, paint::PaintToolSettings* paintTools,
         mouse::IMouseManager* mouseManager)
    : d(new Impl)
{
    d->box = this;
    d->paintTools = paintTools;
    d->core = core;
    d->mouseManager = mouseManager;
    d->editMode = editMode;

    d->mouse = QSharedPointer<mouse::Mouse>::create();
    d->pip = std::make_shared<pip::Pip>(core, editMode, global ? pip::Global : pip::FreePip);
    QObject::connect(d->pip.get(), &pip::Pip::layerAdded, d, [this](layer::ILayer* layer) { d->onLayerAdded(layer); });
    // The Pip made its default layers before the connection existed.
    for (auto const& layer : d->pip->layers())
        d->onLayerAdded(layer.data());

    d->blur = QSharedPointer<blur::BlurArea>::create(mouseManager);
    d->objectList = std::make_shared<ObjectList>();
    d->objectCollection = std::make_unique<ObjectCollectionLoader>(d->objectList);
    // Saving comes before the signal, so listeners find the list already stored.
    QObject::connect(d->objectList.get(), &ObjectList::changed, d, [this] {
        saveObjectCollection();
        emit objectsChanged();
    });

    // Registered before the title model's handler, which, of the same priority, is then asked first.
    d->mouse->registerHandler(d->pip.get(), 0);

    // The choice is made once, by the constructor's argument. A global box has no title model, so
    // createObjectItem makes no titles there.
    if (!global) {
        // The title model goes on the thread that owns it, not in the middle of whatever let it go. Every box shares
        // the engine's one title files manager.
        d->lowerThirdModel = std::shared_ptr<lower_third::LowerThirdModel>(
            new lower_third::LowerThirdModel(core ? core->getTitleFilesManager() : nullptr, nullptr),
            [](lower_third::LowerThirdModel* model) {
                if (QCoreApplication::instance())
                    model->deleteLater();
                else
                    delete model;
            });
        QObject::connect(this, &IBox::liveModeChanged, d->lowerThirdModel.get(),
                         &lower_third::LowerThirdModel::updateActiveUserLowerThird);
        d->lowerThirdModel->init();
        if (mouse::Handler* handler = d->lowerThirdModel->getMouseHandler())
            d->mouse->registerHandler(handler, 0);
    }
    // Above the layers' 0: while blur editing is on and the areas are visible, the blur area
    // claims moves and presses before a layer can. Otherwise it declines them.
    d->mouse->registerHandler(d->blur.data(), 1);

    // Takes raw pointers, so the parts named here must exist by now and must not be replaced
    // during the renderer's life.
    d->renderer = std::make_unique<renderer::BoxRenderer>(this, d->blur.data(), d->pip.get(), d->objectList.get(),
                                                          &d->effectContext);

    // These are connected last, so the layers made during construction are not announced by the
    // box.
    QObject::connect(d->pip.get(), &pip::Pip::activeLayerChanged, this, &IBox::activeLayerChanged);
    QObject::connect(d->pip.get(), &pip::Pip::pipModeChanged, this, &IBox::pipModeChanged);
    QObject::connect(d->pip.get(), &pip::Pip::layersChanged, this, &IBox::layersChanged);
}

Box::~Box()
{
    qDebug("core::video::box::Box::~Box()");
    // A box that goes while it waits for a text click leaves the preview in its normal mode.
    d->cancelTextCreation();
    // The mouse is shared through mouseInterface() and the deleters of overlay contents, so it may
    // outlive the box. It holds plain handler pointers, which have to leave while their objects
    // still exist.
    d->mouse->unregisterHandler(d->pip.get());
    d->mouse->unregisterHandler(d->blur.data());
    if (d->lowerThirdModel) {
        if (mouse::Handler* handler = d->lowerThirdModel->getMouseHandler())
            d->mouse->unregisterHandler(handler);
    }
    // The renderer points at the members below; it goes first. Objects go before the list's mouse.
    d->renderer.reset();
    // The collection holds a reference to the list as well, so it is released before the box gives
    // up its own.
    d->objectCollection.reset();
    d->objectList.reset();
    delete d;
}

bool Box::isPreviewBox() const
{
    return d->editMode;
}

bool Box::isLiveBox() const
{
    return d->liveMode;
}

bool Box::isGlobalBox() const
{
    // Answered from the Pip's current mode and not from the constructor's argument, so setPipMode
    // can change it.
    return d->pip->pipMode() == pip::Global;
}

bool Box::setPipMode(pip::Type mode)
{
    return d->pip->setPipMode(mode);
}

pip::Type Box::pipMode() const
{
    return d->pip->pipMode();
}

int Box::layerCount() const
{
    return d->pip->count();
}

IBox::LayerPtr Box::createLayer()
{
    return d->pip->createLayer();
}

int Box::createLayers(int count)
{
    return d->pip->createLayers(count);
}

IBox::LayerPtr Box::createPlaylist()
{
    return d->pip->createPlaylist();
}

IBox::LayerPtr Box::importLayer(QByteArray const& bytes)
{
    return d->pip->importLayer(bytes);
}

QByteArray Box::exportLayer(LayerPtr const& layer) const
{
    return d->pip->exportLayer(layer);
}

void Box::removeLayer(LayerPtr const& layer)
{
    d->pip->removeLayer(layer);
}

bool Box::canRemoveLayers() const
{
    return d->pip->canRemoveLayers();
}

bool Box::swapLayers(LayerPtr const& mine, IBox* other, LayerPtr const& theirs)
{
    // The swap needs the other box's Pip. Null or another implementation of IBox gives false and
    // moves nothing.
    auto* const box = dynamic_cast<Box*>(other);
    return box && d->pip->swapLayers(mine, box->d->pip.get(), theirs);
}

bool Box::spliceLayer(IBox* source, LayerPtr const& layer, QRectF const& geometry)
{
    auto* const box = dynamic_cast<Box*>(source);
    return box && d->pip->spliceLayer(box->d->pip.get(), layer, geometry);
}

void Box::enableEditMode(bool enabled)
{
    if (enabled == d->editMode)
        return;
    // The Pip switches first, so a listener to previewModeChanged sees both in the new mode.
    d->pip->enableEditMode(enabled);
    d->editMode = enabled;
    emit previewModeChanged();
}

void Box::enableLiveMode(bool enabled)
{
    if (enabled == d->liveMode)
        return;
    d->liveMode = enabled;
    // The model gets the new state directly; the signal below then reaches its
    // updateActiveUserLowerThird through the constructor's connection.
    if (d->lowerThirdModel)
        d->lowerThirdModel->activateUserLowerThirdOnEnableLiveMode(enabled);
    emit liveModeChanged();
}

IBox::LayerPtr Box::activeLayer() const
{
    return d->pip->activeLayer();
}

void Box::setActiveLayer(LayerPtr const& layer)
{
    d->pip->setActiveLayer(layer);
}

QList<IBox::LayerPtr> Box::layers() const
{
    return d->pip->layers();
}

void Box::setLayersOrder(QList<LayerPtr> const& order)
{
    d->pip->setLayersOrder(order);
}

void Box::setDefaultLayersGeometry()
{
    d->pip->setDefaultLayersGeometry();
}

std::shared_ptr<ObjectList> Box::objectList()
{
    return d->objectList;
}

bool Box::canPassLayer() const
{
    // Needs a free Pip with exactly one layer, besides the object list's consent. A second layer
    // is enough to make it false.
    return d->objectList->canPassObject() && d->pip->pipMode() == pip::FreePip && d->pip->count() == 1;
}

// A snapshot without the null entries, so positions may differ from the list's: A, null, B comes
// back as A, B, with B at 1 instead of 2.
std::vector<QSharedPointer<IObjectItem>> Box::objects()
{
    std::vector<QSharedPointer<IObjectItem>> result;
    for (int i = 0; i < d->objectList->count(); ++i) {
        if (auto object = d->objectList->getObject(i))
            result.push_back(object);
    }
    return result;
}

std::shared_ptr<IMotionDetector> Box::motionDetector()
{
    return nullptr;
}

QSharedPointer<blur::IBlur> Box::blurInterface()
{
    return d->blur;
}

QSharedPointer<mouse::IMouse> Box::mouseInterface()
{
    return d->mouse;
}

IBox::LayerPtr Box::layerAtPoint(QPointF const& point) const
{
    return d->pip->layerAtPoint(point);
}

std::shared_ptr<lower_third::ILowerThirdModel> Box::lowerThirdModel()
{
    return d->lowerThirdModel;
}

void Box::drawPreview(QPainter* painter, QRectF const& rect) const
{
    d->renderer->drawPreview(painter, rect);
}

QSize Box::previewSize() const
{
    return d->renderer->previewSize();
}

QSize Box::outputSize() const
{
    // Without a core this is the invalid size, -1 by -1, and not 0 by 0.
    return d->core ? d->core->frameSize() : QSize();
}

void Box::drawForUser(QPainter* painter, QRectF const& rect) const
{
    d->renderer->drawForUser(painter, rect);
}

void Box::clear()
{
    // Clears the layers' side only; overlay objects and blur areas stay.
    d->pip->clear();
}

void Box::mute()
{
    if (d->muted)
        return;
    for (auto const& layer : layers()) {
        if (player::Player* player = layer ? layer->player() : nullptr)
            player->mute();
    }
    d->setMutedState(true);
}

void Box::unmute()
{
    if (!d->muted)
        return;
    // With three muted players, the first one's signal finds the box muted and runs
    // setMutedState(false); the signals of the other two find it already unmuted. That gives one
    // muteModeChanged, not three.
    for (auto const& layer : layers()) {
        if (player::Player* player = layer ? layer->player() : nullptr)
            player->unmute();
    }
    // A player's own signal may already have switched the box on.
    if (d->muted)
        d->setMutedState(false);
}

bool Box::isMuted() const
{
    return d->muted;
}

void Box::setName(QString const& name)
{
    // A box is never renamed to nothing: an empty name becomes "Preset", through a second call
    // that cannot recurse again.
    if (name.isEmpty()) {
        setName(QStringLiteral("Preset"));
        return;
    }
    if (name == d->name)
        return;
    d->name = name;
    // Stored immediately; an unchanged name has already returned above, without a write or a
    // signal.
    setValue(kNameKey, name);
    emit nameChanged(name);
}

QString Box::name() const
{
    return d->name;
}

void Box::setClearColor(QColor const& color)
{
    d->renderer->setClearColor(color);
}

int Box::id() const
{
    return ID();
}

bool Box::isHidden() const
{
    return d->hidden;
}

void Box::setHidden(bool hidden)
{
    // Lives in memory only: it is not stored and no signal is sent.
    d->hidden = hidden;
}

// Makes the item but does not add it to the object list; the caller owns the result. Null means
// that nothing was made: the text now waits for a click, titles are not available, or no case
// matches the type.
IObjectItem* Box::createObjectItem(IObjectItem::Type type, bool immediate)
{
    switch (type) {
    case IObjectItem::Type::Text: {
        // Centred in the frame, unless the user has clicked where the text goes.
        QPointF topLeft(0.285, 0.375);
        // Adding a text takes two calls unless it is immediate. The first starts the wait and
        // returns null; the next finds the waiting creation here and uses its position.
        if (d->textCreation) {
            topLeft = d->textCreation->position();
            // This destroys the creation, so the position has to be read first.
            d->cancelTextCreation();
        } else if (!immediate) {
            d->startTextCreation();
            return nullptr;
        }
        auto* text = new text::Text(topLeft, d->core ? d->core->overlayClock() : nullptr);
        text->setText(QCoreApplication::translate("Mix", "Your text here"));
        return new TextObjectItem(registeredContent(text, d->mouse, {{text, 0}}));
    }
    case IObjectItem::Type::Time: {
        auto* time = new time::Time(d->core ? d->core->overlayClock() : nullptr);
        // Time registers three separate handlers instead of itself; the deleter takes all three
        // off again.
        return new TimeObjectItem(registeredContent(
            time, d->mouse,
            {{time->timerMouseHandler(), 0}, {time->clockMouseHandler(), 0}, {time->stopwatchMouseHandler(), 0}}));
    }
    case IObjectItem::Type::EffectStack: {
        auto* stack = new effects::Stack(d->core);
        return new EffectsObjectItem(registeredContent(stack, d->mouse, {{stack, 0}}));
    }
    case IObjectItem::Type::Draw: {
        auto* paint = new paint::Paint(d->paintTools, d->core ? d->core->overlayClock() : nullptr);
        // Priority 2 puts a drawing ahead of the blur area and the layers.
        return new DrawObjectItem(registeredContent(paint, d->mouse, {{paint, 2}}), d->blur);
    }
    case IObjectItem::Type::Title: {
        auto const hidden = feature::manager()->uiFeatureManager()->hiddenFeatures();
        if ((hidden && hidden->hideLowerThirdPanel()) || !d->lowerThirdModel)
            return nullptr;
        // Uses the box's shared model, whose mouse handler the constructor registered, so no
        // content is registered here.
        return new LowerThirdObjectItem(d->lowerThirdModel);
    }
    }
    return nullptr;
}

void Box::resetTextCreation()
{
    d->cancelTextCreation();
}

void Box::readAudio(float* buffer, unsigned int frames)
{
    if (d->muted) {
        // The layers' sound still advances by the same number of frames, so unmuting continues at
        // the current place and not where the sound was cut. The buffer is overwritten with zeros,
        // leaving no old samples in it.
        d->pip->skipAudio(frames);
        audio::helpers::fill(buffer, frames, 2, 0.0f);
        return;
    }
    d->pip->readAudio(buffer, frames);
}

void Box::loadFromSettings()
{
    // Set directly, since setMutedState would write the value back and send a signal. It is read
    // before the Pip loads, so that onLayerAdded mutes layers announced during that load.
    d->muted = getValue(kMutedKey, false).toBool();
    d->name = getValue(kNameKey, QString()).toString();
    d->pip->load(getObjectID(kPipField));
    loadObjectCollection();
    d->blur->load(getObjectID(kBlurField));
}

bool Box::saveToSettings(bool full)
{
    // Each part is saved before its id is read and recorded. The calls stand left of the && so
    // that a failure in one part does not keep the next from being saved.
    bool ok = d->pip->save(full);
    ok = setObjectID(kPipField, d->pip->ID(), false) && ok;
    ok = saveObjectCollection() && ok;
    ok = d->blur->save(full) && ok;
    ok = setObjectID(kBlurField, d->blur->ID(), false) && ok;
    // A save that is not full ends here, with the parts and their ids written but not the mute
    // flag and name.
    if (!full)
        return ok;
    TransactionGuard transaction;
    if (!transaction.isOpen())
        return false;
    if (!setValue(kMutedKey, bool(d->muted)) || !setValue(kNameKey, d->name))
        return false;
    // The commit is called even when a part failed above: the box's own two values are kept, and
    // the result still reports the failure.
    return transaction.commit() && ok;
}

std::shared_ptr<media::ImageSample> Box::render(misc::ThreadContext* threadContext, QSize const& canvasSize,
                                                QSize const& referenceSize, render::IContext* context,
                                                bool singleBuffer, std::shared_ptr<media::ImageSample> const& output)
{
    return d->renderer->render(threadContext, canvasSize, referenceSize, context, singleBuffer, output);
}

void Box::skipAudio(unsigned int frames)
{
    d->pip->skipAudio(frames);
}

void Box::onTimerTick(unsigned int milliseconds)
{
    d->pip->onTimerTick(milliseconds);
}

void Box::setActive(bool active)
{
    if (active == d->active)
        return;
    d->active = active;
    d->pip->setActive(active);
}

bool Box::isActive() const
{
    return d->active;
}

void Box::setCanBeEmpty(bool canBeEmpty)
{
    d->renderer->setCanBeEmpty(canBeEmpty);
}

bool Box::isEmpty() const
{
    // Hidden layers do not count here, but an active layer that holds items keeps the box from
    // being empty even when nothing is visible.
    if (d->pip->hasVisibleLayers() || d->objectList->hasVisibleObjects())
        return false;
    return !d->pip->activeLayerHasItems();
}

QRgb Box::clearColor() const
{
    return d->renderer->clearColor();
}

bool Box::showsPlaceholdersOnly() const
{
    // Differs from isEmpty for a visible layer without items: that box is not empty, yet it shows
    // placeholders only.
    if (d->objectList->hasVisibleObjects())
        return false;
    return !d->pip->hasVisibleLayerWithItems();
}

void Box::loadObjectCollection()
{
    d->objectCollection->load(getObjectID(kObjectsField));
    bool const restoreSelection = feature::manager()->restoreSelectedObject();
    int const selected = d->objectCollection->selected();
    // A copy: each append below saves the collection, which rewrites its id list.
    QVector<int> const ids = d->objectCollection->ids();
    // Suppose the ids are 4, 7 and 9: after the first append the stored array is just 4, after the
    // second 4 and 7. It is whole again when the loop ends.
    for (int id : ids) {
        if (id < 0)
            continue;
        // The kind must be known before the right class can be made, so the same record is read
        // twice: here for its type, and below by the object itself.
        ObjectLoader loader;
        loader.load(id);
        // Immediate, because a stored text would otherwise start waiting for a click and come back
        // as null.
        IObjectItem* const made = createObjectItem(loader.type(), true);
        if (!made)
            continue;
        QSharedPointer<IObjectItem> object(made);
        // Must come before the append: the save that the append sets off would otherwise write the
        // new object's defaults over its stored values.
        object->load(id);
        d->objectList->appendObject(object);
        if (restoreSelection && selected != -1 && selected == id) {
            box::ICollection* const collection = d->core ? d->core->boxCollection() : nullptr;
            // A box loaded before the engine has its scenes (or outside one) has no controller to tell.
            if (ObjectController* const controller = collection ? collection->objectController() : nullptr)
                controller->selectObject(object);
        }
    }
}

bool Box::saveObjectCollection()
{
    // Saved into a variable first, so the collection's id is recorded under the box even when one
    // of the objects failed to save.
    bool const saved = d->objectCollection->save(true);
    return setObjectID(kObjectsField, d->objectCollection->ID(), false) && saved;
}

} // namespace core::video::box

#include "moc_box.cpp"
#include "moc_i_box.cpp"
