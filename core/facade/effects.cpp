/*
 * Turns scene and layer IDs into the engine's blur, virtual background and chroma key objects,
 * changes them and answers their state as plain values. Each call looks its object up anew, so an
 * ID that no longer names one ends in an invalid state or a refusal. Blur and background calls
 * also start watching the object, and its later signals come back queued, with the state read at
 * delivery. The catalogue calls go to the Explorer singleton, whose reports are passed on as
 * signals of the facade.
 */
#include "core/facade/effects.h"

#include "core/core/core.h"
#include "core/facade/layers.h"
#include "core/facade/lookup_p.h"
#include "libcore/video/blur/i_blur.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/effects/explorer.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/virtual_background/virtual_background.h"

#include <QPointer>
#include <QSharedPointer>
#include <QWeakPointer>

#include <algorithm>
#include <map>
#include <vector>

namespace core::facade {

namespace {

using core::video::box::IBox;
using core::video::layer::ILayer;
using core::video::virtual_background::VirtualBackground;

BackgroundMode toFacade(core::video::virtual_background::Mode mode)
{
    // Any engine mode other than Replace reads as Blur.
    return mode == core::video::virtual_background::Replace ? BackgroundMode::Replace : BackgroundMode::Blur;
}

core::video::virtual_background::Mode toEngine(BackgroundMode mode)
{
    return mode == BackgroundMode::Replace ? core::video::virtual_background::Replace
                                           : core::video::virtual_background::Blur;
}

} // namespace

// Does the lookups and keeps the lists of watched objects. It stores references, so the owner, the
// root and the layers facade must outlive it.
class Effects::Impl
{
public:
    Impl(Effects& owner, core::Core& root, Layers& layers) : owner(owner), root(root), layers(layers) {}

    core::video::box::ICollection* collection() const { return detail::collectionOf(root); }

    IBox* box(int sceneId) const { return detail::sceneOf(root, sceneId); }

    // Null when the scene is not found, so callers check the result before use.
    QSharedPointer<core::video::blur::IBlur> blurOf(int sceneId) const
    {
        IBox* const found = box(sceneId);
        return found ? found->blurInterface() : nullptr;
    }

    QSharedPointer<ILayer> layer(int layerId) const { return detail::layerOf(root, layers, layerId); }

    static BlurState stateOf(core::video::blur::IBlur const* blur)
    {
        BlurState state;
        // Null gives the default state, whose valid is false; callers can pass a failed lookup
        // straight in.
        if (!blur)
            return state;
        state.valid = true;
        state.editing = blur->isEnabled();
        state.visible = blur->isVisible();
        state.hasAreas = blur->existBlur();
        return state;
    }

    static VirtualBackgroundState stateOf(VirtualBackground const* background)
    {
        VirtualBackgroundState state;
        if (!background)
            return state;
        state.valid = true;
        state.enabled = background->isEnabled();
        state.mode = toFacade(background->mode());
        state.useChromaKey = background->isUseChromakey();
        state.backgroundPath = background->background();
        state.backgroundBlurred = background->isBackgroundImageBlurred();
        return state;
    }

    // From its first look at a scene's blur, each change of it reaches blurChanged; a new blur under the same ID
    // (a scene made again) is watched anew.
    void watchBlur(int sceneId, QSharedPointer<core::video::blur::IBlur> const& blur)
    {
        // The index makes an empty entry for a new scene ID, which differs from the blur, so the
        // first look goes on to connect. A later look at the same blur stops here; without that,
        // one change would be announced once per look. The QPointer clears itself when its blur is
        // destroyed, so a new blur at the old address is not taken for the watched one.
        if (!blur || watchedBlurs[sceneId] == blur.data())
            return;
        watchedBlurs[sceneId] = blur.data();
        // The scene is looked up again at delivery, so a report still queued from a replaced blur
        // is dropped instead of being sent under the ID of the new one. Capturing a QPointer keeps
        // the connection from holding the blur alive.
        auto const report = [this, sceneId, guarded = QPointer<core::video::blur::IBlur>(blur.data())] {
            if (guarded && blurOf(sceneId).data() == guarded.data())
                emit owner.blurChanged(sceneId, stateOf(guarded.data()));
        };
        // Queued, so the state is read when the owner's event loop gets there and not at the
        // moment of the change. Switched on and then off before that, the blur gives two reports
        // that both say off.
        connect(blur.data(), &core::video::blur::IBlur::enabledChanged, &owner, report, Qt::QueuedConnection);
        connect(blur.data(), &core::video::blur::IBlur::visibleChanged, &owner, report, Qt::QueuedConnection);
        connect(blur.data(), &core::video::blur::IBlur::blurAdded, &owner, report, Qt::QueuedConnection);
    }

    // From the first look at a layer's background, each change of it reaches virtualBackgroundChanged while the
    // layer is in a scene.
    void watchBackground(int layerId, QSharedPointer<ILayer> const& layer)
    {
        VirtualBackground* const background = layer ? layer->virtualBackground() : nullptr;
        if (!background)
            return;
        auto& watched = watchedBackgrounds;
        // Entries whose background or layer is gone are swept at each look, not when the object
        // dies, so the list may hold some of them until the next look.
        watched.erase(std::remove_if(watched.begin(), watched.end(),
                                     [](WatchedBackground const& entry) {
                                         return !entry.background || !entry.layer.toStrongRef();
                                     }),
                      watched.end());
        // Compared by background object and not by layer ID, so a layer that gets another
        // background object is connected again.
        if (std::any_of(watched.begin(), watched.end(),
                        [&](WatchedBackground const& entry) { return entry.background == background; }))
            return;
        watched.push_back({background, layer.toWeakRef()});
        // The layer is captured weakly, since a shared pointer stored in the connection would keep
        // a removed layer alive.
        auto const report = [this, layerId, weak = layer.toWeakRef(),
                             guarded = QPointer<VirtualBackground>(background)] {
            // The strong pointer holds the layer while its background is read. The lookup by ID
            // then drops the report if the layer is no longer found or the ID names another one.
            QSharedPointer<ILayer> const strong = weak.toStrongRef();
            if (guarded && strong && this->layer(layerId) == strong)
                emit owner.virtualBackgroundChanged(layerId, stateOf(guarded.data()));
        };
        using core::video::virtual_background::IVirtualBackground;
        // The list compiles only because the five signals have the same member pointer type; one
        // with other parameters needs a connect of its own.
        for (auto const signal : {&IVirtualBackground::enabledChanged, &IVirtualBackground::modeChanged,
                                  &IVirtualBackground::useChromakeyChanged, &IVirtualBackground::backgroundChanged,
                                  &IVirtualBackground::backgroundImageBlurredChanged})
            connect(background, signal, &owner, report, Qt::QueuedConnection);
    }

    Effects& owner;
    core::Core& root;
    Layers& layers;
    // The blurs and backgrounds whose changes reach the signals, each connected once. The facade holds neither:
    // a scene or layer that goes takes its object with it, and the entry is dropped when next looked at.
    std::map<int, QPointer<core::video::blur::IBlur>> watchedBlurs;
    struct WatchedBackground
    {
        QPointer<VirtualBackground> background;
        QWeakPointer<ILayer> layer;
    };
    std::vector<WatchedBackground> watchedBackgrounds;
};

Effects::Effects(core::Core& root, Layers& layers, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(*this, root, layers))
{
    // Qt has to know both types at run time to copy them into a queued call, as happens when a
    // receiver connects to blurChanged or virtualBackgroundChanged that way.
    qRegisterMetaType<BlurState>();
    qRegisterMetaType<VirtualBackgroundState>();
    using core::video::effects::EffectHash;
    using core::video::effects::Explorer;
    // The catalogue reports from its worker thread: each report reaches the interface thread queued.
    if (Explorer* const explorer = Explorer::instance()) {
        // The relays are made once, here, so the Explorer has to exist before this object for its
        // reports to arrive. The methods below ask for the instance at each call instead.
        connect(explorer, &Explorer::effectAdded, this, &Effects::effectAdded, Qt::QueuedConnection);
        connect(explorer, &Explorer::effectDeleted, this, &Effects::effectDeleted, Qt::QueuedConnection);
        connect(explorer, &Explorer::unsupportedEffectAdding, this, &Effects::unsupportedEffect, Qt::QueuedConnection);
        connect(explorer, &Explorer::effectPackCreated, this, &Effects::effectPackAdded, Qt::QueuedConnection);
    }
}

// Defined here because the unique_ptr needs the complete Impl to delete it.
Effects::~Effects() = default;

// With an empty path or no catalogue nothing is handed on, so no report follows either.
void Effects::addEffect(QString const& path)
{
    if (auto* const explorer = core::video::effects::Explorer::instance(); explorer && !path.isEmpty())
        explorer->addEffect(path);
}

void Effects::addEffectToStack(QString const& path)
{
    if (auto* const explorer = core::video::effects::Explorer::instance(); explorer && !path.isEmpty())
        explorer->addEffectToStack(path, false);
}

void Effects::addEffectPack(QString const& path)
{
    if (auto* const explorer = core::video::effects::Explorer::instance(); explorer && !path.isEmpty())
        explorer->addEffectPackFromFileAsync(path);
}

QString Effects::effectPath(core::video::effects::EffectHash const& hash) const
{
    auto* const explorer = core::video::effects::Explorer::instance();
    return explorer ? explorer->effectPath(hash) : QString();
}

// 0 stands for an absent catalogue as well as an empty one.
int Effects::effectCount() const
{
    auto* const explorer = core::video::effects::Explorer::instance();
    return explorer ? explorer->count() : 0;
}

// Reading has a side effect: it starts the watch, which is why a scene asked about once reports
// its later changes. The method can still be const, as the pointer's constness does not reach into
// Impl.
BlurState Effects::blur(int sceneId) const
{
    QSharedPointer<core::video::blur::IBlur> const found = d->blurOf(sceneId);
    d->watchBlur(sceneId, found);
    return Impl::stateOf(found.data());
}

bool Effects::setBlurEditing(int sceneId, bool editing)
{
    QSharedPointer<core::video::blur::IBlur> const found = d->blurOf(sceneId);
    if (!found)
        return false;
    // Watched before the change, so that this very change is reported too; connected afterwards,
    // the first one would be missed.
    d->watchBlur(sceneId, found);
    found->setEnabled(editing);
    return true;
}

// True means that the blur was found and told, not that its value differed before.
bool Effects::setBlurVisible(int sceneId, bool visible)
{
    QSharedPointer<core::video::blur::IBlur> const found = d->blurOf(sceneId);
    if (!found)
        return false;
    d->watchBlur(sceneId, found);
    found->setVisible(visible);
    return true;
}

// Answers true for a blur without areas as well; only a blur that is not found gives false.
bool Effects::clearBlur(int sceneId)
{
    QSharedPointer<core::video::blur::IBlur> const found = d->blurOf(sceneId);
    if (!found)
        return false;
    d->watchBlur(sceneId, found);
    found->clear();
    return true;
}

VirtualBackgroundState Effects::virtualBackground(int layerId) const
{
    // The local shared pointer keeps the layer alive while its background is read through a plain
    // pointer.
    QSharedPointer<ILayer> const found = d->layer(layerId);
    d->watchBackground(layerId, found);
    return Impl::stateOf(found ? found->virtualBackground() : nullptr);
}

namespace {

// Applies the change to the layer's virtual background, which is watched from then on, and answers the engine's
// status; not reached for a layer that does not exist.
template <typename Watch, typename Apply>
BackgroundChange changeBackground(QSharedPointer<ILayer> const& layer, Watch const& watch, Apply const& apply)
{
    // A plain pointer is enough here: the callers pass the layer as a temporary that lasts until
    // this call has returned.
    VirtualBackground* const background = layer ? layer->virtualBackground() : nullptr;
    // The empty braces give reached false and result -1, so done() and componentsMissing() are
    // both false.
    if (!background)
        return {};
    // The watch comes first, so that signals sent during the change already have their receiver.
    watch(layer);
    // A status of 2 from the engine gives a change that is true as a bool, while done() is false
    // and componentsMissing() is true.
    return {true, apply(*background)};
}

} // namespace

BackgroundChange Effects::setVirtualBackgroundEnabled(int layerId, bool enabled)
{
    return changeBackground(
        d->layer(layerId), [&](auto const& found) { d->watchBackground(layerId, found); },
        [enabled](VirtualBackground& background) {
            // Only switching on answers a status. Switching off reports 0, which callers read as
            // done, and both returns must have the same type for the lambda to compile.
            if (enabled)
                return background.enable();
            background.disable();
            return 0;
        });
}

BackgroundChange Effects::setVirtualBackgroundMode(int layerId, BackgroundMode mode)
{
    return changeBackground(
        d->layer(layerId), [&](auto const& found) { d->watchBackground(layerId, found); },
        [mode](VirtualBackground& background) { return background.setMode(toEngine(mode)); });
}

BackgroundChange Effects::setVirtualBackgroundUseChromaKey(int layerId, bool use)
{
    return changeBackground(
        d->layer(layerId), [&](auto const& found) { d->watchBackground(layerId, found); },
        [use](VirtualBackground& background) { return background.setUseChromakey(use); });
}

// The path goes to the engine as it is, an empty one included, and the returned status tells what
// came of it. The reference capture holds because the change runs before this method returns.
BackgroundChange Effects::setVirtualBackgroundImage(int layerId, QString const& path)
{
    return changeBackground(
        d->layer(layerId), [&](auto const& found) { d->watchBackground(layerId, found); },
        [&path](VirtualBackground& background) { return background.setBackground(path); });
}

BackgroundChange Effects::setVirtualBackgroundImageBlurred(int layerId, bool blurred)
{
    return changeBackground(
        d->layer(layerId), [&](auto const& found) { d->watchBackground(layerId, found); },
        [blurred](VirtualBackground& background) { return background.setBackgroundImageBlurred(blurred); });
}

// False does not tell a switched off key from a missing layer or a layer without one.
bool Effects::isChromaKeyEnabled(int layerId) const
{
    QSharedPointer<ILayer> const found = d->layer(layerId);
    core::video::chromakey::Chromakey* const key = found ? found->chromakey() : nullptr;
    return key && key->isEnabled();
}

// Unlike blur and background, the key is not watched, so no signal of this facade follows the
// change; a caller reads the value back with isChromaKeyEnabled.
bool Effects::setChromaKeyEnabled(int layerId, bool enabled)
{
    QSharedPointer<ILayer> const found = d->layer(layerId);
    core::video::chromakey::Chromakey* const key = found ? found->chromakey() : nullptr;
    if (!key)
        return false;
    key->setEnabled(enabled);
    return true;
}

} // namespace core::facade

#include "moc_effects.cpp"
