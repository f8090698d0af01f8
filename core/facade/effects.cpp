#include "core/facade/effects.h"

#include "core/core/core.h"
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
    return mode == core::video::virtual_background::Replace ? BackgroundMode::Replace : BackgroundMode::Blur;
}

core::video::virtual_background::Mode toEngine(BackgroundMode mode)
{
    return mode == BackgroundMode::Replace ? core::video::virtual_background::Replace
                                           : core::video::virtual_background::Blur;
}

} // namespace

class Effects::Impl
{
public:
    Impl(Effects& owner, core::Core& root) : owner(owner), root(root) {}

    core::video::box::ICollection* collection() const
    {
        core::video::ICore* const video = root.videoCore();
        return video ? video->boxCollection() : nullptr;
    }

    IBox* box(int sceneId) const
    {
        core::video::box::ICollection* const boxes = sceneId >= 0 ? collection() : nullptr;
        return boxes ? boxes->boxByID(sceneId) : nullptr;
    }

    QSharedPointer<core::video::blur::IBlur> blurOf(int sceneId) const
    {
        IBox* const found = box(sceneId);
        return found ? found->blurInterface() : nullptr;
    }

    QSharedPointer<ILayer> layer(EffectsLayer const& named) const
    {
        IBox* const found = named.index >= 0 ? box(named.sceneId) : nullptr;
        if (!found)
            return nullptr;
        QList<QSharedPointer<ILayer>> const layers = found->layers();
        return named.index < layers.size() ? layers.at(named.index) : nullptr;
    }

    // Where a layer the facade watches stands now; an invalid name once it left its scene.
    EffectsLayer whereIs(int sceneId, QWeakPointer<ILayer> const& weak) const
    {
        QSharedPointer<ILayer> const strong = weak.toStrongRef();
        IBox* const found = strong ? box(sceneId) : nullptr;
        if (!found)
            return {};
        int const index = found->layers().indexOf(strong);
        return index >= 0 ? EffectsLayer{sceneId, index} : EffectsLayer{};
    }

    static BlurState stateOf(core::video::blur::IBlur const* blur)
    {
        BlurState state;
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
        if (!blur || watchedBlurs[sceneId] == blur.data())
            return;
        watchedBlurs[sceneId] = blur.data();
        auto const report = [this, sceneId, guarded = QPointer<core::video::blur::IBlur>(blur.data())] {
            if (guarded && blurOf(sceneId).data() == guarded.data())
                emit owner.blurChanged(sceneId, stateOf(guarded.data()));
        };
        connect(blur.data(), &core::video::blur::IBlur::enabledChanged, &owner, report, Qt::QueuedConnection);
        connect(blur.data(), &core::video::blur::IBlur::visibleChanged, &owner, report, Qt::QueuedConnection);
        connect(blur.data(), &core::video::blur::IBlur::blurAdded, &owner, report, Qt::QueuedConnection);
    }

    // From the first look at a layer's background, each change of it reaches virtualBackgroundChanged, naming the
    // layer where it stands when the change arrives.
    void watchBackground(int sceneId, QSharedPointer<ILayer> const& layer)
    {
        VirtualBackground* const background = layer ? layer->virtualBackground() : nullptr;
        if (!background)
            return;
        auto& watched = watchedBackgrounds;
        watched.erase(std::remove_if(watched.begin(), watched.end(),
                                     [](WatchedBackground const& entry) {
                                         return !entry.background || !entry.layer.toStrongRef();
                                     }),
                      watched.end());
        if (std::any_of(watched.begin(), watched.end(),
                        [&](WatchedBackground const& entry) { return entry.background == background; }))
            return;
        watched.push_back({background, sceneId, layer.toWeakRef()});
        auto const report = [this, sceneId, weak = layer.toWeakRef(),
                             guarded = QPointer<VirtualBackground>(background)] {
            EffectsLayer const where = whereIs(sceneId, weak);
            if (guarded && where.sceneId >= 0)
                emit owner.virtualBackgroundChanged(where, stateOf(guarded.data()));
        };
        using core::video::virtual_background::IVirtualBackground;
        for (auto const signal : {&IVirtualBackground::enabledChanged, &IVirtualBackground::modeChanged,
                                  &IVirtualBackground::useChromakeyChanged, &IVirtualBackground::backgroundChanged,
                                  &IVirtualBackground::backgroundImageBlurredChanged})
            connect(background, signal, &owner, report, Qt::QueuedConnection);
    }

    Effects& owner;
    core::Core& root;
    // The blurs and backgrounds whose changes reach the signals, each connected once. The facade holds neither:
    // a scene or layer that goes takes its object with it, and the entry is dropped when next looked at.
    std::map<int, QPointer<core::video::blur::IBlur>> watchedBlurs;
    struct WatchedBackground
    {
        QPointer<VirtualBackground> background;
        int sceneId = -1;
        QWeakPointer<ILayer> layer;
    };
    std::vector<WatchedBackground> watchedBackgrounds;
};

Effects::Effects(core::Core& root, QObject* parent) : QObject(parent), d(std::make_unique<Impl>(*this, root))
{
    qRegisterMetaType<EffectsLayer>();
    qRegisterMetaType<BlurState>();
    qRegisterMetaType<VirtualBackgroundState>();
    using core::video::effects::EffectHash;
    using core::video::effects::Explorer;
    // The catalogue reports from its worker thread: each report reaches the interface thread queued.
    if (Explorer* const explorer = Explorer::instance()) {
        connect(explorer, &Explorer::effectAdded, this, &Effects::effectAdded, Qt::QueuedConnection);
        connect(explorer, &Explorer::effectDeleted, this, &Effects::effectDeleted, Qt::QueuedConnection);
        connect(explorer, &Explorer::unsupportedEffectAdding, this, &Effects::unsupportedEffect, Qt::QueuedConnection);
        connect(explorer, &Explorer::effectPackCreated, this, &Effects::effectPackAdded, Qt::QueuedConnection);
    }
}

Effects::~Effects() = default;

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

int Effects::effectCount() const
{
    auto* const explorer = core::video::effects::Explorer::instance();
    return explorer ? explorer->count() : 0;
}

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
    d->watchBlur(sceneId, found);
    found->setEnabled(editing);
    return true;
}

bool Effects::setBlurVisible(int sceneId, bool visible)
{
    QSharedPointer<core::video::blur::IBlur> const found = d->blurOf(sceneId);
    if (!found)
        return false;
    d->watchBlur(sceneId, found);
    found->setVisible(visible);
    return true;
}

bool Effects::clearBlur(int sceneId)
{
    QSharedPointer<core::video::blur::IBlur> const found = d->blurOf(sceneId);
    if (!found)
        return false;
    d->watchBlur(sceneId, found);
    found->clear();
    return true;
}

VirtualBackgroundState Effects::virtualBackground(EffectsLayer layer) const
{
    QSharedPointer<ILayer> const found = d->layer(layer);
    d->watchBackground(layer.sceneId, found);
    return Impl::stateOf(found ? found->virtualBackground() : nullptr);
}

namespace {

// Applies the change to the layer's virtual background, which is watched from then on; false for a layer that
// does not exist.
template <typename Watch, typename Apply>
bool changeBackground(QSharedPointer<ILayer> const& layer, Watch const& watch, Apply const& apply)
{
    VirtualBackground* const background = layer ? layer->virtualBackground() : nullptr;
    if (!background)
        return false;
    watch(layer);
    apply(*background);
    return true;
}

} // namespace

bool Effects::setVirtualBackgroundEnabled(EffectsLayer layer, bool enabled)
{
    return changeBackground(
        d->layer(layer), [&](auto const& found) { d->watchBackground(layer.sceneId, found); },
        [enabled](VirtualBackground& background) {
            if (enabled)
                background.enable();
            else
                background.disable();
        });
}

bool Effects::setVirtualBackgroundMode(EffectsLayer layer, BackgroundMode mode)
{
    return changeBackground(
        d->layer(layer), [&](auto const& found) { d->watchBackground(layer.sceneId, found); },
        [mode](VirtualBackground& background) { background.setMode(toEngine(mode)); });
}

bool Effects::setVirtualBackgroundUseChromaKey(EffectsLayer layer, bool use)
{
    return changeBackground(
        d->layer(layer), [&](auto const& found) { d->watchBackground(layer.sceneId, found); },
        [use](VirtualBackground& background) { background.setUseChromakey(use); });
}

bool Effects::setVirtualBackgroundImage(EffectsLayer layer, QString const& path)
{
    return changeBackground(
        d->layer(layer), [&](auto const& found) { d->watchBackground(layer.sceneId, found); },
        [&path](VirtualBackground& background) { background.setBackground(path); });
}

bool Effects::setVirtualBackgroundImageBlurred(EffectsLayer layer, bool blurred)
{
    return changeBackground(
        d->layer(layer), [&](auto const& found) { d->watchBackground(layer.sceneId, found); },
        [blurred](VirtualBackground& background) { background.setBackgroundImageBlurred(blurred); });
}

bool Effects::isChromaKeyEnabled(EffectsLayer layer) const
{
    QSharedPointer<ILayer> const found = d->layer(layer);
    core::video::chromakey::Chromakey* const key = found ? found->chromakey() : nullptr;
    return key && key->isEnabled();
}

bool Effects::setChromaKeyEnabled(EffectsLayer layer, bool enabled)
{
    QSharedPointer<ILayer> const found = d->layer(layer);
    core::video::chromakey::Chromakey* const key = found ? found->chromakey() : nullptr;
    if (!key)
        return false;
    key->setEnabled(enabled);
    return true;
}

} // namespace core::facade

#include "moc_effects.cpp"
