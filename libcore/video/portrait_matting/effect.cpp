#include "libcore/video/portrait_matting/effect.h"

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
// period that ends late touches only its own context, which nobody uses any more.
struct EngineContext
{
    std::atomic<bool> ready{false};
    // The request is outstanding.
    bool pending = false;
};

struct Effect::Impl
{
    Impl(Effect* o, IEngineProvider* p) : owner(o), provider(p) {}

    // The engine request of `context` has ended with no engine.
    void onEngineArrived(std::shared_ptr<EngineContext> const& context)
    {
        {
            std::lock_guard<std::mutex> locker(mutex);
            if (!engineContext || engineContext != context || !context->pending)
                return;
            context->pending = false;
            context->ready = false;
        }
        emit owner->initializationFailed();
        owner->setEnabled(false);
    }

    Effect* const owner;
    IEngineProvider* const provider;
    // A standard mutex, whose ordering ThreadSanitizer follows.
    mutable std::mutex mutex;
    std::atomic<bool> enabled{false};
    std::atomic<FilterMode> mode{Blur};
    std::atomic<int> alphaDilationPower{-4};
    std::atomic<int> blurPower{37};
    std::shared_ptr<EngineContext> engineContext;
    std::shared_ptr<virtual_background::VideoSource> backgroundSource;
};

Effect::Effect(IEngineProvider* provider) : d(std::make_unique<Impl>(this, provider)) {}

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
            context->pending = true;
            d->engineContext = context;
        } else {
            // Released after the mutex is let go.
            context = std::move(d->engineContext);
        }
    }
    if (enabled) {
        // Engines are handed out by the provider's asynchronous request, which comes with the engine provision;
        // until then every request ends without an engine, reported as a late answer would be.
        std::weak_ptr<EngineContext> const weak = context;
        QMetaObject::invokeMethod(
            this,
            [this, weak] {
                if (auto const requested = weak.lock())
                    d->onEngineArrived(requested);
            },
            Qt::QueuedConnection);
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

std::shared_ptr<media::IVideoSample> Effect::apply(std::shared_ptr<media::IVideoSample> const&, QRect const&,
                                                   render::IContext*)
{
    if (!d->enabled)
        return {};
    std::shared_ptr<EngineContext> context;
    {
        std::lock_guard<std::mutex> locker(d->mutex);
        context = d->engineContext;
    }
    if (!context || !context->ready)
        return {};
    // An engine never arrives in this build (there is no matting engine to hand one out), so there is no matte to
    // blur or replace the background with: the layer draws its frame unchanged.
    return {};
}

} // namespace core::video::portrait_matting

#include "moc_effect.cpp"
#include "moc_i_effect.cpp"
