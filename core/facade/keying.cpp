#include "core/facade/keying.h"

#include "core/core/core.h"
#include "core/facade/layers.h"
#include "core/facade/lookup_p.h"
#include "libcore/video/chromakey/algorithm_type.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/chromakey/hsl/i_settings.h"
#include "libcore/video/chromakey/yuv_ellipsoid/i_settings.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/portrait_matting/effect.h"
#include "libcore/video/portrait_matting/engine_params.h"
#include "libcore/video/portrait_matting/shared_engine_provider_initializer.h"

#include <QPointer>
#include <QSharedPointer>
#include <QWeakPointer>

#include <algorithm>
#include <vector>

namespace core::facade {

namespace {

namespace chromakey = core::video::chromakey;
namespace matting = core::video::portrait_matting;
using core::video::layer::ILayer;

KeySetupMode toFacade(chromakey::SetupMode mode)
{
    return mode == chromakey::SetupMode::picker ? KeySetupMode::ColorPicker : KeySetupMode::Auto;
}

chromakey::SetupMode toEngine(KeySetupMode mode)
{
    return mode == KeySetupMode::ColorPicker ? chromakey::SetupMode::picker : chromakey::SetupMode::autosetup;
}

KeyAlgorithm toFacade(chromakey::AlgorithmType type)
{
    return type == chromakey::AlgorithmType::yuv_ellipsoid ? KeyAlgorithm::Yuv : KeyAlgorithm::Hsl;
}

chromakey::AlgorithmType toEngine(KeyAlgorithm algorithm)
{
    return algorithm == KeyAlgorithm::Yuv ? chromakey::AlgorithmType::yuv_ellipsoid
                                          : chromakey::AlgorithmType::hsl_keying;
}

HslFilter toFacade(chromakey::hsl::Filter const& filter)
{
    return {filter.center, filter.width, filter.lowerFalloff, filter.upperFalloff};
}

chromakey::hsl::Filter toEngine(HslFilter const& filter)
{
    return {filter.center, filter.tolerance, filter.leftSoftness, filter.rightSoftness};
}

MattingEngineParams toFacade(matting::EngineParams const& params)
{
    MattingEngineParams result;
    if (!params.isValid())
        return result;
    result.valid = true;
    switch (params.modelType) {
    case matting::ModelType::Quality:
        result.model = MattingModel::High;
        break;
    case matting::ModelType::Speed:
        result.model = MattingModel::Low;
        break;
    default:
        result.model = MattingModel::Auto;
        break;
    }
    return result;
}

matting::ModelType toEngine(MattingModel model)
{
    switch (model) {
    case MattingModel::Auto:
        return matting::ModelType::Auto;
    case MattingModel::High:
        return matting::ModelType::Quality;
    case MattingModel::Low:
        return matting::ModelType::Speed;
    default:
        return matting::ModelType::None;
    }
}

MattingOutcome toFacade(matting::Error error)
{
    switch (error) {
    case matting::Error::NoError:
        return MattingOutcome::Done;
    case matting::Error::UnsupportedDevice:
        return MattingOutcome::Unsupported;
    case matting::Error::CreationFailed:
        return MattingOutcome::Failed;
    case matting::Error::Cancelled:
        return MattingOutcome::Cancelled;
    default:
        return MattingOutcome::InvalidParams;
    }
}

std::shared_ptr<chromakey::hsl::ISettings> hslOf(chromakey::Chromakey const* key)
{
    return key ? std::dynamic_pointer_cast<chromakey::hsl::ISettings>(key->currentAlgorithmSettings()) : nullptr;
}

std::shared_ptr<chromakey::yuv_ellipsoid::ISettings> yuvOf(chromakey::Chromakey const* key)
{
    return key ? std::dynamic_pointer_cast<chromakey::yuv_ellipsoid::ISettings>(key->currentAlgorithmSettings())
               : nullptr;
}

ChromaKeyState stateOf(chromakey::Chromakey const* key)
{
    ChromaKeyState state;
    if (!key)
        return state;
    state.valid = true;
    state.setupMode = toFacade(key->setupMode());
    state.pipette = key->isPipetteActivated();
    state.blurRadius = key->blurRadius();
    state.algorithm = toFacade(key->currentAlgorithmType());
    return state;
}

HslKeySettings hslStateOf(chromakey::Chromakey const* key)
{
    HslKeySettings state;
    std::shared_ptr<chromakey::hsl::ISettings> const settings = hslOf(key);
    if (!settings)
        return state;
    state.valid = true;
    state.spillReduction = settings->spillReductionEnabled();
    state.shrinkContours = settings->shrinkCountours();
    state.hue = toFacade(settings->hueFilter());
    state.saturation = toFacade(settings->saturationFilter());
    state.luminance = toFacade(settings->luminanceFilter());
    return state;
}

YuvKeySettings yuvStateOf(chromakey::Chromakey const* key)
{
    YuvKeySettings state;
    std::shared_ptr<chromakey::yuv_ellipsoid::ISettings> const settings = yuvOf(key);
    if (!settings)
        return state;
    state.valid = true;
    state.softness = settings->softness();
    state.spillReduction = settings->spillReduction();
    return state;
}

MattingEffectState stateOf(matting::Effect const* effect)
{
    MattingEffectState state;
    if (!effect)
        return state;
    state.valid = true;
    state.blurPower = effect->blurPower();
    state.alphaDilation = effect->alphaDilationPower();
    return state;
}

} // namespace

KeyAlgorithm defaultAlgorithmType()
{
    return toFacade(chromakey::defaultAlgorithmType());
}

class Keying::Impl
{
public:
    Impl(Keying& owner, core::Core& root, Layers& layers) : owner(owner), root(root), layers(layers) {}

    QSharedPointer<ILayer> layer(int layerId) const { return detail::layerOf(root, layers, layerId); }

    chromakey::Chromakey* keyOf(int layerId) const
    {
        QSharedPointer<ILayer> const found = layer(layerId);
        watch(layerId, found);
        return found ? found->chromakey() : nullptr;
    }

    matting::Effect* effectOf(int layerId) const
    {
        QSharedPointer<ILayer> const found = layer(layerId);
        watch(layerId, found);
        return found ? found->portraitMattingEffect() : nullptr;
    }

    matting::SharedEngineProviderInitializer* initializer() const
    {
        core::video::ICore* const video = root.videoCore();
        return video ? video->portraitMattingProviderInitializer() : nullptr;
    }

    // Connects a change signal of a part of the layer to a report of the layer's new values, which is sent while
    // the layer is still the one under the ID.
    template <typename Sender, typename Signal, typename Report>
    void connectReport(int layerId, QSharedPointer<ILayer> const& found, Sender* sender, Signal signal,
                       Report report) const
    {
        connect(
            sender, signal, &owner,
            [this, layerId, weak = found.toWeakRef(), report] {
                QSharedPointer<ILayer> const strong = weak.toStrongRef();
                if (strong && layer(layerId) == strong)
                    report(layerId, strong->chromakey(), strong->portraitMattingEffect());
            },
            Qt::QueuedConnection);
    }

    // From its first look at a layer, each change of its key, of its key's current settings and of its matting
    // effect reaches the signals while the layer is in a scene; settings a new algorithm brings are watched when
    // the algorithm changes.
    void watch(int layerId, QSharedPointer<ILayer> const& found) const
    {
        chromakey::Chromakey* const key = found ? found->chromakey() : nullptr;
        matting::Effect* const effect = found ? found->portraitMattingEffect() : nullptr;
        if (!key || !effect)
            return;
        watched.erase(std::remove_if(watched.begin(), watched.end(),
                                     [](Watched const& entry) { return !entry.object || !entry.layer.toStrongRef(); }),
                      watched.end());
        auto const isWatched = [&](QObject const* object) {
            return std::any_of(watched.begin(), watched.end(),
                               [&](Watched const& entry) { return entry.object == object; });
        };
        Keying* const facade = &owner;
        auto const reportKey = [facade](int id, chromakey::Chromakey* k, matting::Effect*) {
            emit facade->chromaKeyChanged(id, stateOf(k));
        };
        if (!isWatched(key)) {
            watched.push_back({key, found.toWeakRef()});
            for (auto const signal :
                 {&chromakey::IChromakey::setupModeChanged, &chromakey::IChromakey::blurRadiusChanged,
                  &chromakey::IChromakey::algorithmChanged})
                connectReport(layerId, found, key, signal, reportKey);
            // The pipette has no signal of its own: it changes only through this facade, which reports it.
            connect(
                key, &chromakey::IChromakey::algorithmChanged, &owner,
                [this, layerId, weak = found.toWeakRef()] {
                    if (QSharedPointer<ILayer> const strong = weak.toStrongRef())
                        watch(layerId, strong);
                },
                Qt::QueuedConnection);
        }
        if (!isWatched(effect)) {
            watched.push_back({effect, found.toWeakRef()});
            auto const report = [facade](int id, chromakey::Chromakey*, matting::Effect* e) {
                emit facade->mattingEffectChanged(id, stateOf(e));
            };
            connectReport(layerId, found, effect, &matting::IEffect::blurPowerChanged, report);
            connectReport(layerId, found, effect, &matting::IEffect::dilationPowerChanged, report);
        }
        if (std::shared_ptr<chromakey::hsl::ISettings> const hsl = hslOf(key); hsl && !isWatched(hsl.get())) {
            watched.push_back({hsl.get(), found.toWeakRef()});
            auto const report = [facade](int id, chromakey::Chromakey* k, matting::Effect*) {
                emit facade->hslSettingsChanged(id, hslStateOf(k));
            };
            using S = chromakey::hsl::ISettings;
            for (auto const signal : {&S::spillReductionEnabledChanged, &S::shrinkCountoursChanged,
                                      &S::hueFilterChanged, &S::saturationFilterChanged, &S::luminanceFilterChanged})
                connectReport(layerId, found, hsl.get(), signal, report);
        }
        if (std::shared_ptr<chromakey::yuv_ellipsoid::ISettings> const yuv = yuvOf(key); yuv && !isWatched(yuv.get())) {
            watched.push_back({yuv.get(), found.toWeakRef()});
            auto const report = [facade](int id, chromakey::Chromakey* k, matting::Effect*) {
                emit facade->yuvSettingsChanged(id, yuvStateOf(k));
            };
            using S = chromakey::yuv_ellipsoid::ISettings;
            for (auto const signal : {&S::softnessChanged, &S::spillReductionChanged})
                connectReport(layerId, found, yuv.get(), signal, report);
        }
    }

    Keying& owner;
    core::Core& root;
    Layers& layers;
    // The keys, settings and effects whose changes reach the signals, each connected once. The facade holds none of
    // them: a layer that goes takes them with it, and the entry is dropped when next looked at.
    struct Watched
    {
        QPointer<QObject> object;
        QWeakPointer<ILayer> layer;
    };
    mutable std::vector<Watched> watched;
};

Keying::Keying(core::Core& root, Layers& layers, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(*this, root, layers))
{
    qRegisterMetaType<ChromaKeyState>();
    qRegisterMetaType<HslKeySettings>();
    qRegisterMetaType<YuvKeySettings>();
    qRegisterMetaType<MattingEffectState>();
    qRegisterMetaType<MattingEngineParams>();
    qRegisterMetaType<MattingOutcome>();
    matting::registerMetaTypes();
    if (matting::SharedEngineProviderInitializer* const initializer = d->initializer()) {
        connect(
            initializer, &matting::SharedEngineProviderInitializer::initializingChanged, this,
            [this] { emit initializingChanged(isInitializing()); }, Qt::QueuedConnection);
        connect(
            initializer, &matting::SharedEngineProviderInitializer::initializationFinished, this,
            [this](matting::EngineParams const& params, matting::Error error) {
                emit initializationFinished(toFacade(params), toFacade(error));
            },
            Qt::QueuedConnection);
    }
}

Keying::~Keying() = default;

ChromaKeyState Keying::chromaKey(int layerId) const
{
    return stateOf(d->keyOf(layerId));
}

namespace {

template <typename Apply> bool changeKey(chromakey::Chromakey* key, Apply const& apply)
{
    if (!key)
        return false;
    apply(*key);
    return true;
}

} // namespace

bool Keying::setSetupMode(int layerId, KeySetupMode mode)
{
    return changeKey(d->keyOf(layerId), [mode](chromakey::Chromakey& key) { key.setSetupMode(toEngine(mode)); });
}

bool Keying::resetSetupMode(int layerId, KeySetupMode mode)
{
    return changeKey(d->keyOf(layerId), [mode](chromakey::Chromakey& key) { key.resetSetupMode(toEngine(mode)); });
}

bool Keying::setPipetteActivated(int layerId, bool activated)
{
    chromakey::Chromakey* const key = d->keyOf(layerId);
    if (!key)
        return false;
    bool const before = key->isPipetteActivated();
    key->setPipetteActivated(activated);
    if (key->isPipetteActivated() != before) {
        // The key has no signal for it: the report goes out queued like the others.
        QMetaObject::invokeMethod(
            this,
            [this, layerId, weak = d->layer(layerId).toWeakRef()] {
                QSharedPointer<ILayer> const strong = weak.toStrongRef();
                if (strong && d->layer(layerId) == strong)
                    emit chromaKeyChanged(layerId, stateOf(strong->chromakey()));
            },
            Qt::QueuedConnection);
    }
    return true;
}

bool Keying::setBlurRadius(int layerId, unsigned int radius)
{
    return changeKey(d->keyOf(layerId), [radius](chromakey::Chromakey& key) { key.setBlurRadius(radius); });
}

bool Keying::setAlgorithm(int layerId, KeyAlgorithm algorithm)
{
    return changeKey(d->keyOf(layerId),
                     [algorithm](chromakey::Chromakey& key) { key.setAlgorithmType(toEngine(algorithm)); });
}

HslKeySettings Keying::hslSettings(int layerId) const
{
    return hslStateOf(d->keyOf(layerId));
}

namespace {

template <typename Settings, typename Apply>
bool changeSettings(std::shared_ptr<Settings> const& settings, Apply const& apply)
{
    if (!settings)
        return false;
    apply(*settings);
    return true;
}

} // namespace

bool Keying::setHslSpillReduction(int layerId, bool enabled)
{
    return changeSettings(hslOf(d->keyOf(layerId)),
                          [enabled](chromakey::hsl::ISettings& s) { s.setSpillReductionEnabled(enabled); });
}

bool Keying::setHslShrinkContours(int layerId, int radius)
{
    return changeSettings(hslOf(d->keyOf(layerId)),
                          [radius](chromakey::hsl::ISettings& s) { s.setShrinkCountours(radius); });
}

bool Keying::setHslHueFilter(int layerId, HslFilter const& filter)
{
    return changeSettings(hslOf(d->keyOf(layerId)),
                          [&filter](chromakey::hsl::ISettings& s) { s.setHueFilter(toEngine(filter)); });
}

bool Keying::setHslSaturationFilter(int layerId, HslFilter const& filter)
{
    return changeSettings(hslOf(d->keyOf(layerId)),
                          [&filter](chromakey::hsl::ISettings& s) { s.setSaturationFilter(toEngine(filter)); });
}

bool Keying::setHslLuminanceFilter(int layerId, HslFilter const& filter)
{
    return changeSettings(hslOf(d->keyOf(layerId)),
                          [&filter](chromakey::hsl::ISettings& s) { s.setLuminanceFilter(toEngine(filter)); });
}

YuvKeySettings Keying::yuvSettings(int layerId) const
{
    return yuvStateOf(d->keyOf(layerId));
}

bool Keying::setYuvSoftness(int layerId, double softness)
{
    return changeSettings(yuvOf(d->keyOf(layerId)),
                          [softness](chromakey::yuv_ellipsoid::ISettings& s) { s.setSoftness(softness); });
}

bool Keying::setYuvSpillReduction(int layerId, double spillReduction)
{
    return changeSettings(yuvOf(d->keyOf(layerId)), [spillReduction](chromakey::yuv_ellipsoid::ISettings& s) {
        s.setSpillReduction(spillReduction);
    });
}

MattingEffectState Keying::mattingEffect(int layerId) const
{
    return stateOf(d->effectOf(layerId));
}

bool Keying::setMattingBlurPower(int layerId, int power)
{
    matting::Effect* const effect = d->effectOf(layerId);
    if (!effect)
        return false;
    effect->setBlurPower(power);
    return true;
}

bool Keying::setMattingAlphaDilation(int layerId, int power)
{
    matting::Effect* const effect = d->effectOf(layerId);
    if (!effect)
        return false;
    effect->setAlphaDilationPower(power);
    return true;
}

MattingEngineParams Keying::initializingParams() const
{
    matting::SharedEngineProviderInitializer* const initializer = d->initializer();
    return initializer ? toFacade(initializer->initializingParams()) : MattingEngineParams();
}

MattingEngineParams Keying::currentParams() const
{
    matting::SharedEngineProviderInitializer* const initializer = d->initializer();
    return initializer ? toFacade(initializer->currentParams()) : MattingEngineParams();
}

void Keying::switchEngine(MattingModel model)
{
    matting::SharedEngineProviderInitializer* const initializer = d->initializer();
    if (initializer && model != MattingModel::None)
        initializer->switchEngine({matting::EngineType::Auto, toEngine(model)});
}

bool Keying::mattingComponentsMissing() const
{
    matting::SharedEngineProviderInitializer* const initializer = d->initializer();
    return initializer && initializer->componentsMissing();
}

QString Keying::missingMattingComponentsText() const
{
    matting::SharedEngineProviderInitializer* const initializer = d->initializer();
    return initializer ? initializer->missingComponentsText() : QString();
}

} // namespace core::facade

#include "moc_keying.cpp"
