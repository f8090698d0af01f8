/*
 * Carries the facade's calls for drawings, drawing tools, stamps, pen styles, recent pictures and
 * blur areas to the engine. Calls on a drawing or a blur area look their target up again by object
 * or scene ID, so one that is gone gives false or an empty answer instead of a stale pointer. News
 * travels the other way through queued connections that emit the facade's own signals. PaintWatch,
 * one child per facade, makes the shared connections once, and the calls that depend on it create
 * it on the way.
 */
#include "core/facade/lookup_p.h"
#include "core/facade/objects.h"
#include "core/facade/objects_effects_p.h"
#include "core/facade/objects_paint_p.h"

#include "libcore/video/blur/i_blur.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/paint/brush_manager.h"
#include "libcore/video/paint/load_manager.h"
#include "libcore/video/paint/paint.h"
#include "libcore/video/paint/paint_tool_settings.h"
#include "libcore/video/paint/stamp_manager.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSvgRenderer>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace core::facade {

namespace {

using core::video::IObjectItem;
using core::video::paint::Paint;
using core::video::paint::PaintToolSettings;

// What the drawing calls follow once per facade: the recent pictures (made on first use, written to the store when
// the facade goes) and the scenes whose blur areas are followed. A child of the facade, found by its name.
class PaintWatch : public QObject
{
public:
    static constexpr char const* name = "vz_paint_watch";

    // Passing the facade as parent gives it ownership of the watch and makes the watch findable as
    // its child. Without a collection the tool connections are left out, while the pen style one
    // is still made.
    explicit PaintWatch(Objects& objects) : QObject(&objects), objects(objects)
    {
        setObjectName(QString::fromLatin1(name));
        core::video::box::ICollection* const boxes = detail::collectionOf(detail::ObjectsAccess::root(objects));
        if (PaintToolSettings* const tools = boxes ? boxes->paintTools() : nullptr) {
            QObject::connect(
                tools, &PaintToolSettings::enabledChanged, &objects,
                [o = &objects](bool enabled) { emit o->paintToolEnabledChanged(enabled); }, Qt::QueuedConnection);
            QObject::connect(
                tools, &PaintToolSettings::weightChanged, &objects,
                [o = &objects](float weight) { emit o->paintToolWeightChanged(weight); }, Qt::QueuedConnection);
            QObject::connect(
                tools, &PaintToolSettings::colorChanged, &objects,
                [o = &objects](QColor const& color) { emit o->paintToolColorChanged(color); }, Qt::QueuedConnection);
        }
        QObject::connect(
            &core::video::BrushManager::instance(), &core::video::BrushManager::penSettingsRemoved, &objects,
            [o = &objects](int key) { emit o->penStyleRemoved(key); }, Qt::QueuedConnection);
    }

    // PaintWatch has no Q_OBJECT macro, so findChild cannot tell it from other QObjects by type
    // and goes by the name alone. No other direct child of the facade may carry that name, or it
    // would be cast to the wrong class.
    static PaintWatch& of(Objects const& objects)
    {
        // Const getters such as recentDrawings() and blurState() come through here too, and the
        // first of them may have to add the child.
        auto& owner = const_cast<Objects&>(objects);
        if (auto* const found = owner.findChild<PaintWatch*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly))
            return *found;
        return *new PaintWatch(owner);
    }

    core::video::paint::LoadManager& recent()
    {
        if (!recentPictures) {
            recentPictures = std::make_unique<core::video::paint::LoadManager>();
            // Connected as soon as the manager exists, before a caller can add or remove a picture
            // through the returned reference.
            QObject::connect(
                recentPictures.get(), &core::video::paint::LoadManager::picRemoved, &objects,
                [o = &objects](int key) { emit o->recentDrawingRemoved(key); }, Qt::QueuedConnection);
        }
        return *recentPictures;
    }

    // Called on every blur lookup, so it has to connect just once per blur object. A second call
    // for scene 3 with the same blur returns at the comparison; a different blur under that ID is
    // connected and remembered instead. The blur must not be null.
    void followBlur(int sceneId, core::video::blur::IBlur* blur)
    {
        // A QPointer turns null when its blur is destroyed, so a new blur that happens to get the
        // same address is not mistaken for the old one and left unconnected.
        QPointer<QObject>& followed = followedBlurs[sceneId];
        if (followed == blur)
            return;
        followed = blur;
        Objects* const o = &objects;
        QObject::connect(
            blur, &core::video::blur::IBlur::enabledChanged, o,
            [o, sceneId](bool on) { emit o->blurEditingChanged(sceneId, on); }, Qt::QueuedConnection);
        QObject::connect(
            blur, &core::video::blur::IBlur::visibleChanged, o,
            [o, sceneId](bool on) { emit o->blurVisibleChanged(sceneId, on); }, Qt::QueuedConnection);
        QObject::connect(
            blur, &core::video::blur::IBlur::blurAdded, o, [o, sceneId] { emit o->blurAdded(sceneId); },
            Qt::QueuedConnection);
    }

private:
    Objects& objects;
    std::unique_ptr<core::video::paint::LoadManager> recentPictures;
    std::map<int, QPointer<QObject>> followedBlurs;
};

// A null object, as an unknown ID gives, passes through dynamic_cast as null, so it ends like an
// object of another kind: no paint.
QSharedPointer<Paint> paintOf(QSharedPointer<IObjectItem> const& object)
{
    auto* const item = dynamic_cast<core::video::DrawObjectItem*>(object.data());
    return item ? item->paintInterface() : nullptr;
}

QSharedPointer<Paint> paintOf(Objects const& objects, int objectId)
{
    return paintOf(detail::ObjectsAccess::find(objects, objectId));
}

// Null when the engine has no collection, so callers test the result before use.
PaintToolSettings* toolsOf(Objects const& objects)
{
    core::video::box::ICollection* const boxes = detail::collectionOf(detail::ObjectsAccess::root(objects));
    return boxes ? boxes->paintTools() : nullptr;
}

// The blur areas of a scene; null for an unknown scene.
QSharedPointer<core::video::blur::IBlur> blurOf(Objects const& objects, int sceneId)
{
    core::video::box::ICollection* const boxes = detail::collectionOf(detail::ObjectsAccess::root(objects));
    // Negative IDs stop here, including the -1 that blurScene() answers without a collection.
    core::video::box::IBox* const box = boxes && sceneId >= 0 ? boxes->boxByID(sceneId) : nullptr;
    if (!box)
        return nullptr;
    QSharedPointer<core::video::blur::IBlur> blur = box->blurInterface();
    // Looking a blur up is also what starts its signals: the blur of a scene that was not asked
    // for yet reports nothing through the facade.
    if (blur)
        PaintWatch::of(objects).followBlur(sceneId, blur.data());
    return blur;
}

// The shared pointer keeps the paint alive until the change returns, even if the object leaves its
// scene meanwhile. True means the change was handed to a drawing, not that it altered anything.
template <typename Change> bool changePaint(Objects const& objects, int objectId, Change&& change)
{
    QSharedPointer<Paint> const paint = paintOf(objects, objectId);
    if (!paint)
        return false;
    change(*paint);
    return true;
}

// Going through blurOf() connects the blur before it is changed, so the signals raised by the very
// first change are already relayed.
template <typename Change> bool changeBlur(Objects const& objects, int sceneId, Change&& change)
{
    QSharedPointer<core::video::blur::IBlur> const blur = blurOf(objects, sceneId);
    if (!blur)
        return false;
    change(*blur);
    return true;
}

} // namespace

void detail::watchDrawing(Objects& objects, int objectId, QSharedPointer<IObjectItem> const& object,
                          core::video::box::ICollection* boxes)
{
    QSharedPointer<Paint> const paint = paintOf(object);
    if (!paint)
        return;
    // Called for its side effect: the first drawing builds the watch, later ones find it.
    PaintWatch::of(objects);
    QObject::connect(
        paint.data(), &Paint::currentStepChanged, &objects,
        [o = &objects, objectId] { emit o->drawingStepChanged(objectId); }, Qt::QueuedConnection);
    // Read where it arrives, so that reports that pile up end on the drawing's latest state.
    QObject::connect(
        paint.data(), &Paint::visibleChanged, &objects,
        [o = &objects, objectId] {
            // The lookup by ID also silences a drawing that has left its scene. If a hide and a
            // show both happen before the first report arrives, two reports go out and both carry
            // true.
            if (QSharedPointer<Paint> const p = paintOf(*o, objectId))
                emit o->drawingVisibleChanged(objectId, p->isVisible());
        },
        Qt::QueuedConnection);
    // The scenes' lists, for the object leaving the one that holds it; told once.
    detail::watchLeaving(objects, objectId, object, boxes, &Objects::drawingObjectRemoved);
}

// False both at the first step and for an ID without a drawing, so it can drive a button directly.
bool Objects::drawingHasPrevStep(int objectId) const
{
    QSharedPointer<Paint> const paint = paintOf(*this, objectId);
    return paint && paint->hasPrevStep();
}

bool Objects::drawingHasNextStep(int objectId) const
{
    QSharedPointer<Paint> const paint = paintOf(*this, objectId);
    return paint && paint->hasNextStep();
}

// True even when there is no earlier step, since changePaint() reports only that the drawing was
// found; drawingHasPrevStep() answers the other question.
bool Objects::drawingPrevStep(int objectId)
{
    return changePaint(*this, objectId, [](Paint& p) { p.gotoPrevStep(); });
}

bool Objects::drawingNextStep(int objectId)
{
    return changePaint(*this, objectId, [](Paint& p) { p.gotoNextStep(); });
}

bool Objects::clearDrawing(int objectId)
{
    return changePaint(*this, objectId, [](Paint& p) { p.clear(); });
}

bool Objects::isDrawingVisible(int objectId) const
{
    QSharedPointer<Paint> const paint = paintOf(*this, objectId);
    return paint && paint->isVisible();
}

bool Objects::setDrawingVisible(int objectId, bool visible)
{
    return changePaint(*this, objectId, [&](Paint& p) { p.setVisible(visible); });
}

QString Objects::saveDrawing(int objectId)
{
    QSharedPointer<Paint> const paint = paintOf(*this, objectId);
    return paint ? paint->saveOverlayBuffer() : QString();
}

// True says that a drawing received the path. Whether the picture could be read is not part of the
// answer.
bool Objects::loadDrawing(int objectId, QString const& path)
{
    return changePaint(*this, objectId, [&](Paint& p) { p.loadOverlayBuffer(path); });
}

Objects::PaintToolState Objects::paintToolState() const
{
    PaintToolState state;
    PaintToolSettings const* const tools = toolsOf(*this);
    // Without tools the caller gets the default state, not an error.
    if (!tools)
        return state;
    state.enabled = tools->isEnabled();
    // The tool number goes through the engine's converter, the counterpart of the one in
    // setPaintTool(), while the shape is the enum's own value and matches the cast in
    // setPaintShape().
    state.tool = core::video::paint::paintToolTypeToInt(tools->tool());
    state.shape = static_cast<int>(tools->shape());
    state.weight = tools->weight();
    state.color = tools->color();
    state.hasStamp = tools->stampSettings().isValid();
    return state;
}

bool Objects::setPaintTool(int tool)
{
    PaintToolSettings* const tools = toolsOf(*this);
    // Accepts 0 and 2 to 6; -1, 1 and 7 answer false and leave the current tool as it was.
    if (!tools || tool < 0 || tool > 6 || tool == 1)
        return false;
    // Made before the tool is set, so that a change signal raised by setTool() already finds its
    // connection.
    PaintWatch::of(*this);
    tools->setTool(core::video::paint::intToPaintToolType(tool));
    return true;
}

bool Objects::setPaintShape(int shape)
{
    PaintToolSettings* const tools = toolsOf(*this);
    // Checked ahead of the cast, because static_cast would turn any number into a ShapeType
    // without complaint. 0, 1 and 2 pass.
    if (!tools || shape < 0 || shape > 2)
        return false;
    tools->setShape(static_cast<core::video::ShapeType>(shape));
    return true;
}

// With no tools the weight is dropped silently; there is no result to tell the caller.
void Objects::setPaintWeight(float weight)
{
    if (PaintToolSettings* const tools = toolsOf(*this))
        tools->setWeight(weight);
}

void Objects::setPaintColor(QColor const& color)
{
    if (PaintToolSettings* const tools = toolsOf(*this))
        tools->setColor(color);
}

void Objects::disablePainting()
{
    if (PaintToolSettings* const tools = toolsOf(*this))
        tools->disable();
}

// Previews keep the order of allStampSettings(), and setCurrentStamp() takes a position in that
// same order.
QList<QByteArray> Objects::stampPreviews() const
{
    QList<QByteArray> previews;
    for (core::video::paint::StampSettings const& stamp : core::video::StampManager::instance().allStampSettings())
        previews.append(stamp.previewIcon());
    return previews;
}

bool Objects::setCurrentStamp(int index)
{
    PaintToolSettings* const tools = toolsOf(*this);
    // Read anew on each call, so the index is held against the library as it is now. With three
    // stamps 0 to 2 are valid and 3 answers false. An index is a position, not a lasting key, so
    // it may name another stamp once the library has changed.
    QVector<core::video::paint::StampSettings> const stamps = core::video::StampManager::instance().allStampSettings();
    if (!tools || index < 0 || index >= stamps.size())
        return false;
    tools->setStampSettings(stamps[index]);
    return true;
}

bool Objects::addStampFile(QString const& path)
{
    // The library copies without looking: a file that is too large or does not read as a stamp stays out of it.
    QFileInfo const info(path);
    // The size is looked at before anything is loaded, so an oversized file is turned away unread.
    // A file of exactly the maximum size still passes.
    if (!info.isFile() || info.size() > core::video::StampManager::maxStampFileSize)
        return false;
    // Serves the check alone; what goes into the library is the file at the path, not these
    // settings.
    core::video::paint::StampSettings read;
    if (!core::video::StampManager::loadStamp(path, read) || !read.isValid())
        return false;
    // A plain stamp's file is its picture: it has to draw as one. The library hands over its guarded form, so the
    // check reads no file the picture names.
    if (info.suffix() == QLatin1String("svg")) {
        QSvgRenderer const picture(read.icon(0));
        // A picture can parse and still have a default size without width or height, which leaves
        // no area to draw.
        if (!picture.isValid() || picture.defaultSize().isEmpty())
            return false;
    }
    return core::video::StampManager::instance().copyStamp(path);
}

// The keys are the brush manager's own: removePenStyle() takes them and penStyleRemoved reports
// them.
QMap<int, Objects::PenStyle> Objects::penStyles() const
{
    QMap<int, PenStyle> styles;
    core::video::PenSettingsMap const all = core::video::BrushManager::instance().allPenSettings();
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        styles.insert(it.key(), PenStyle{it.value().color, it.value().weight});
    return styles;
}

void Objects::addPenStyle(QColor const& color, double weight)
{
    // The watch comes first, so that a removal the manager signals while adding is relayed too.
    PaintWatch::of(*this);
    core::video::BrushManager::instance().addPenSettings(color, weight);
}

void Objects::removePenStyle(int key)
{
    PaintWatch::of(*this);
    core::video::BrushManager::instance().removePenSettings(key);
}

QMap<int, QString> Objects::recentDrawings() const
{
    QMap<int, QString> pictures;
    core::video::paint::LoadManager const& recent = PaintWatch::of(*this).recent();
    // The last slot is included. Empty slots are skipped, so keys can have gaps: with slots 0 and
    // 2 filled the map holds keys 0 and 2.
    for (int key = 0; key <= core::video::paint::LoadManager::lastSlot; ++key)
        if (QString const path = recent.path(key); !path.isEmpty())
            pictures.insert(key, path);
    return pictures;
}

void Objects::addRecentDrawing(QString const& path)
{
    if (!path.isEmpty())
        PaintWatch::of(*this).recent().addPic(path);
}

void Objects::removeRecentDrawing(int key)
{
    // Tested before recent() is called, so a key out of range does not even create the picture
    // manager.
    if (key >= 0 && key <= core::video::paint::LoadManager::lastSlot)
        PaintWatch::of(*this).recent().removePic(key);
}

int Objects::blurScene() const
{
    core::video::box::ICollection* const boxes = detail::collectionOf(detail::ObjectsAccess::root(*this));
    return boxes ? boxes->previewBoxID() : -1;
}

std::optional<Objects::BlurState> Objects::blurState(int sceneId) const
{
    QSharedPointer<core::video::blur::IBlur> const blur = blurOf(*this, sceneId);
    if (!blur)
        return std::nullopt;
    // Filled by position: areas exist, visible, being edited. Reordering the fields of BlurState
    // would swap these flags without an error from the compiler.
    return BlurState{blur->existBlur(), blur->isVisible(), blur->isEnabled()};
}

// Editing is the engine's enabled flag; a change of it returns as blurEditingChanged.
bool Objects::setBlurEditing(int sceneId, bool editing)
{
    return changeBlur(*this, sceneId, [&](core::video::blur::IBlur& b) { b.setEnabled(editing); });
}

bool Objects::setBlurVisible(int sceneId, bool visible)
{
    return changeBlur(*this, sceneId, [&](core::video::blur::IBlur& b) { b.setVisible(visible); });
}

bool Objects::clearBlur(int sceneId)
{
    return changeBlur(*this, sceneId, [](core::video::blur::IBlur& b) { b.clear(); });
}

} // namespace core::facade
