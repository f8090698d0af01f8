#include "libcore/video/portrait_matting/effect.h"

#include "libcore/media/i_video_sample.h"
#include "libcore/video/portrait_matting/engine_future.h"
#include "libcore/video/portrait_matting/i_engine.h"
#include "libcore/video/portrait_matting/i_engine_provider.h"
#include "libcore/video/portrait_matting/i_filter.h"
#include "libcore/video/virtual_background/video_source.h"

#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

namespace core::video::portrait_matting {

namespace {

QString const blurPowerKey = QStringLiteral("blur_power");
QString const alphaDilationPowerKey = QStringLiteral("alpha_dilation_power");

int const minBlur = 0;
int const maxBlur = 100;
int const minDilation = -25;
int const maxDilation = 25;

} // namespace

// What one enabled period holds: made on every enable and dropped on disable, so that a request of an earlier
// period that ends late touches only its own context, which nobody uses any more. The future and the engine are
// written on the effect's thread before `ready` is set; the filter and the last matte belong to the video thread.
struct EngineContext
{
    std::atomic<bool> ready{false};
    std::shared_ptr<EngineFuture> future;
    std::shared_ptr<IEngine> engine;
    std::shared_ptr<IFilter> filter;
    std::shared_ptr<IMatte> lastMatte;
};

struct Effect::Impl
{
    Impl(Effect* o, IEngineProvider* p, FilterMaker f) : owner(o), provider(p), makeFilter(std::move(f))
    {
        if (!makeFilter)
            makeFilter = &createFilter;
    }

    // The engine request of `requested` has been answered (on the effect's thread).
    void onEngineArrived(std::weak_ptr<EngineContext> const& requested)
    {
        std::shared_ptr<EngineContext> context;
        std::shared_ptr<EngineFuture> future;
        {
            std::lock_guard<std::mutex> locker(mutex);
            context = requested.lock();
            // Disabled meanwhile, or the answer to an earlier period.
            if (!context || context != engineContext)
                return;
            future = std::move(context->future);
        }
        if (!future)
            return;
        std::shared_ptr<IEngine> const engine = future->result();
        context->engine = engine;
        context->ready = engine != nullptr;
        if (engine)
            return;
        emit owner->initializationFailed();
        owner->setEnabled(false);
    }

    Effect* const owner;
    IEngineProvider* const provider;
    FilterMaker makeFilter;
    // A standard mutex, whose ordering ThreadSanitizer follows.
    mutable std::mutex mutex;
    std::atomic<bool> enabled{false};
    std::atomic<FilterMode> mode{Blur};
    std::atomic<int> alphaDilationPower{-4};
    std::atomic<int> blurPower{37};
    std::shared_ptr<EngineContext> engineContext;
    std::shared_ptr<virtual_background::VideoSource> backgroundSource;
};

Effect::Effect(IEngineProvider* provider, FilterMaker makeFilter)
    : d(std::make_unique<Impl>(this, provider, std::move(makeFilter)))
{
    registerMetaTypes();
}

Effect::~Effect() = default;

void Effect::setEnabled(bool enabled)
{
    std::shared_ptr<EngineContext> context;
    {
        std::lock_guard<std::mutex> locker(d->mutex);
        if (enabled == d->enabled)
            return;
        d->enabled = enabled;
        if (enabled) {
            context = std::make_shared<EngineContext>();
            d->engineContext = context;
        } else {
            // Released after the mutex is let go, and with it this period's hold on the shared engine.
            context = std::move(d->engineContext);
        }
    }
    if (enabled) {
        std::weak_ptr<EngineContext> const weak = context;
        // Without a provider no engine can come: the request ends at once, answered as a late one would be.
        std::shared_ptr<EngineFuture> future = d->provider ? d->provider->provideAsync() : createEngineFuture();
        {
            std::lock_guard<std::mutex> locker(d->mutex);
            context->future = future;
        }
        connect(
            future.get(), &EngineFuture::finished, this, [this, weak] { d->onEngineArrived(weak); },
            Qt::QueuedConnection);
        if (!d->provider) {
            future->setResult(nullptr, Error::Cancelled);
        } else if (future->isFinished()) {
            // An engine that is there already is taken at once; a failure is reported after enabledChanged(), as
            // a late one is.
            if (future->result())
                d->onEngineArrived(weak);
            else
                QMetaObject::invokeMethod(
                    this, [this, weak] { d->onEngineArrived(weak); }, Qt::QueuedConnection);
        }
    }
    emit enabledChanged();
}

bool Effect::isEnabled() const
{
    return d->enabled;
}

IEffect::FilterMode Effect::mode() const
{
    return d->mode;
}

void Effect::setMode(FilterMode mode)
{
    {
        std::lock_guard<std::mutex> locker(d->mutex);
        if (mode == d->mode)
            return;
        d->mode = mode;
    }
    emit filterModeChanged();
}

int Effect::blurPower() const
{
    return d->blurPower;
}

void Effect::setBlurPower(int power)
{
    power = std::clamp(power, minBlur, maxBlur);
    if (d->blurPower.exchange(power) == power)
        return;
    setValue(blurPowerKey, power);
    emit blurPowerChanged();
}

int Effect::alphaDilationPower() const
{
    return d->alphaDilationPower;
}

void Effect::setAlphaDilationPower(int power)
{
    power = std::clamp(power, minDilation, maxDilation);
    if (d->alphaDilationPower.exchange(power) == power)
        return;
    setValue(alphaDilationPowerKey, power);
    emit dilationPowerChanged();
}

int Effect::maxBlurPower() const
{
    return maxBlur;
}

int Effect::maxAlphaDilationPower() const
{
    return maxDilation;
}

int Effect::minAlphaDilationPower() const
{
    return minDilation;
}

bool Effect::isReady() const
{
    if (!d->enabled)
        return false;
    std::lock_guard<std::mutex> locker(d->mutex);
    return d->engineContext && d->engineContext->ready;
}

void Effect::setBackgroundSource(std::shared_ptr<virtual_background::VideoSource> const& source)
{
    std::shared_ptr<virtual_background::VideoSource> previous;
    {
        std::lock_guard<std::mutex> locker(d->mutex);
        previous = std::exchange(d->backgroundSource, source);
    }
    // When this held the last reference to the previous source, the source (and its movie) ends here, after the
    // lock is released.
}

void Effect::readAudio(float* buffer, unsigned int frames)
{
    std::shared_ptr<virtual_background::VideoSource> source;
    {
        std::lock_guard<std::mutex> locker(d->mutex);
        source = d->backgroundSource;
    }
    // The reference keeps the source alive through the read, so the source may be replaced meanwhile without the
    // sound thread holding the lock across a read of the movie's sound.
    if (source)
        source->readAudio(buffer, frames);
}

void Effect::loadFromSettings()
{
    bool ok = false;
    int const blur = getValue(blurPowerKey, d->blurPower.load()).toInt(&ok);
    setBlurPower(ok ? blur : d->blurPower.load());
    int const dilation = getValue(alphaDilationPowerKey, d->alphaDilationPower.load()).toInt(&ok);
    setAlphaDilationPower(ok ? dilation : d->alphaDilationPower.load());
}

bool Effect::saveToSettings(bool full)
{
    if (!full)
        return true;
    TransactionGuard transaction;
    if (!transaction.isOpen())
        return false;
    if (!setValue(blurPowerKey, d->blurPower.load()) || !setValue(alphaDilationPowerKey, d->alphaDilationPower.load()))
        return false;
    return transaction.commit();
}

std::shared_ptr<media::IVideoSample> Effect::apply(std::shared_ptr<media::IVideoSample> const& sample,
                                                   QRect const& rect, render::IContext* context)
{
    if (!d->enabled)
        return {};
    std::shared_ptr<EngineContext> engineContext;
    std::shared_ptr<virtual_background::VideoSource> source;
    {
        std::lock_guard<std::mutex> locker(d->mutex);
        engineContext = d->engineContext;
        source = d->backgroundSource;
    }
    if (!engineContext || !engineContext->ready)
        return {};
    if (!engineContext->filter) {
        std::shared_ptr<IFilter> filter = d->makeFilter(context);
        if (filter && filter->isValid())
            engineContext->filter = std::move(filter);
    }
    if (!engineContext->filter)
        return {};

    std::shared_ptr<IMatte> matte = engineContext->engine->matte(sample, rect, engineContext->lastMatte, context);
    engineContext->lastMatte = matte;
    if (!matte)
        return {};
    switch (d->mode.load()) {
    case Blur:
        // The power is kept within 0..maxBlurPower() by its setter: a negative one would be a huge sigma here.
        return engineContext->filter->blurBG(sample, matte, rect, static_cast<unsigned int>(d->blurPower.load()),
                                             d->alphaDilationPower, context);
    case Remove: {
        std::shared_ptr<media::IVideoSample> const background = source ? source->currentSample() : nullptr;
        return engineContext->filter->removeBG(sample, matte, rect, background, d->alphaDilationPower, context);
    }
    }
    return {};
}

} // namespace core::video::portrait_matting

#include "moc_effect.cpp"
#include "moc_i_effect.cpp"
