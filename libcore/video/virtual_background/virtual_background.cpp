#include "libcore/video/virtual_background/virtual_background.h"

#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/portrait_matting/effect.h"
#include "libcore/video/portrait_matting/shared_engine_provider_initializer.h"
#include "libcore/video/virtual_background/instance_register.h"
#include "libcore/video/virtual_background/video_source.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/file_kinds.h"
#include "libcore/misc/files.h"
#include "libcore/misc/storage_location.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <atomic>

namespace core::video::virtual_background {

namespace {

QString const useChromakeyKey = QStringLiteral("virtual_background_use_chromakey");
QString const modeKey = QStringLiteral("virtual_background_mode");
QString const backgroundKey = QStringLiteral("virtual_background_bg_image_filepath");
QString const blurredKey = QStringLiteral("background_image_blurred");
QString const enabledKey = QStringLiteral("virtual_background_enabled");
constexpr vz::log::Channel logModule = vz::log::Channel::Effects;

// How much a still background is blurred when its blur is on: 26 pixels at 1920.
double const blurredBackgroundPower = 0.028;

} // namespace

struct VirtualBackground::Impl
{
    Impl(core::video::ICore* videoCore, core::video::chromakey::Chromakey* key,
         core::video::portrait_matting::Effect* matting, VirtualBackground* o)
        : core(videoCore), chromakey(key), effect(matting), owner(o),
          instanceRegister(videoCore ? videoCore->virtualBackgroundInstanceRegister() : nullptr)
    {}

    // Switches the layer's two separators to what the current configuration needs; the order keeps both from
    // running at once.
    void route()
    {
        using core::video::portrait_matting::IEffect;
        if (!enabled) {
            effect->setEnabled(false);
            chromakey->setEnabled(false);
        } else if (mode == Replace && useChromakey) {
            chromakey->setEnabled(true);
            effect->setEnabled(false);
        } else if (mode == Replace || backgroundImageBlurred) {
            effect->setMode(mode == Replace ? IEffect::Remove : IEffect::Blur);
            effect->setEnabled(true);
            chromakey->setEnabled(false);
        } else {
            chromakey->setEnabled(false);
            effect->setEnabled(false);
        }
    }

    // Makes the background source for the current configuration and shares it with both separators: one exists
    // only while enabled in the Replace mode with a file chosen.
    void renewSource()
    {
        // The copy the old source plays goes only once neither separator holds that source any more.
        std::unique_ptr<QTemporaryFile> const previousCopy = std::move(tempFile);
        videoSource.reset();
        if (enabled && mode == Replace && !background.isEmpty()) {
            QString path = background;
            // A movie compiled into the program is played from a file copy.
            if (core::misc::isQtResource(path) && core::misc::isMovie(path))
                path = prepareTempBackgroundFile(path);
            if (!path.isEmpty())
                videoSource = std::make_shared<VideoSource>(core, path);
        }
        applyBlur();
        effect->setBackgroundSource(videoSource);
        chromakey->setBackgroundSource(videoSource);
        if (!videoSource)
            tempFile.reset();
    }

    void applyBlur()
    {
        if (videoSource)
            videoSource->setBlurPower(backgroundImageBlurred ? blurredBackgroundPower : 0.0);
    }

    // Copies a resource movie into a temporary file of the same name (after a random part) and gives that file's
    // path; an empty path when it cannot be copied. Each copy is a new file.
    QString prepareTempBackgroundFile(QString const& resource)
    {
        QFile file(resource);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QByteArray const bytes = file.readAll();
        auto copy = std::make_unique<QTemporaryFile>(core::misc::tempLocation() + QStringLiteral("/XXXXXX.") +
                                                     QFileInfo(resource).fileName());
        copy->setAutoRemove(true);
        if (!copy->open()) {
            VZ_LOG(P7::Error, logModule) << "Can not open a temp file for a movie background from Qt Resource: "
                                         << copy->errorString();
            return {};
        }
        if (copy->write(bytes) < bytes.size()) {
            QString const error = copy->errorString();
            copy->close();
            VZ_LOG(P7::Error, logModule) << "Background was not fully written to a temp file: " << error;
            return {};
        }
        copy->flush();
        QString const name = copy->fileName();
        tempFile = std::move(copy);
        return name;
    }

    // The rows in which the matting effect does the separating.
    static bool effectIn(Mode mode, bool useChromakey, bool blurred)
    {
        return (mode == Blur && blurred) || (mode == Replace && !useChromakey);
    }
    bool effectInUse() const { return effectIn(mode, useChromakey, backgroundImageBlurred); }

    // A change that would leave the background on with the matting effect separating, while the matting engine
    // cannot run here (its weights are not installed, or its last creation failed on the weights there are), is
    // refused with this status and changes nothing. Without a video core there is no engine to ask.
    static constexpr int componentsMissing = 2;
    int statusOf(bool enabledAfter, Mode modeAfter, bool chromakeyAfter, bool blurredAfter) const
    {
        if (!enabledAfter || !effectIn(modeAfter, chromakeyAfter, blurredAfter))
            return 0;
        auto* const initializer = core ? core->portraitMattingProviderInitializer() : nullptr;
        QString const missing = initializer ? initializer->missingComponentsText() : QString();
        if (missing.isEmpty())
            return 0;
        VZ_LOG(P7::Warning, logModule) << "Portrait matting cannot run here, the change is refused: " << missing;
        return componentsMissing;
    }

    core::video::ICore* const core;
    core::video::chromakey::Chromakey* const chromakey;
    core::video::portrait_matting::Effect* const effect;
    VirtualBackground* const owner;
    // Where the program's observers find every layer's virtual background; none without a video core.
    std::shared_ptr<InstanceRegister> const instanceRegister;
    // Read by readAudio on the audio thread.
    std::atomic<bool> enabled{false};
    Mode mode = Blur;
    std::atomic<bool> useChromakey{false};
    QString background;
    bool backgroundImageBlurred = true;
    // The copy of a resource movie that the source plays; removed with it.
    std::unique_ptr<QTemporaryFile> tempFile;
    std::shared_ptr<VideoSource> videoSource;
};

VirtualBackground::VirtualBackground(core::video::ICore* core, core::video::chromakey::Chromakey* chromakey,
                                     core::video::portrait_matting::Effect* effect)
    : d(std::make_unique<Impl>(core, chromakey, effect, this))
{
    // Queued: the effect reports from inside its own switching off.
    connect(
        effect, &core::video::portrait_matting::IEffect::initializationFailed, this,
        [this] {
            if (d->enabled && d->effectInUse())
                disable();
        },
        Qt::QueuedConnection);
    if (d->instanceRegister)
        d->instanceRegister->registerInstance(this);
}

VirtualBackground::~VirtualBackground()
{
    if (d->instanceRegister)
        d->instanceRegister->unregisterInstance(this);
    // The separators outlive this object; they let go of the source (and its movie) with it.
    d->effect->setBackgroundSource(nullptr);
    d->chromakey->setBackgroundSource(nullptr);
}

int VirtualBackground::enable()
{
    if (d->enabled)
        return 0;
    if (int const status = d->statusOf(true, d->mode, d->useChromakey, d->backgroundImageBlurred))
        return status;
    d->enabled = true;
    d->route();
    d->renewSource();
    setValue(enabledKey, true);
    emit enabledChanged();
    return 0;
}

void VirtualBackground::disable()
{
    if (!d->enabled)
        return;
    d->enabled = false;
    d->route();
    d->renewSource();
    setValue(enabledKey, false);
    emit enabledChanged();
}

bool VirtualBackground::isEnabled() const
{
    return d->enabled;
}

int VirtualBackground::setMode(Mode mode)
{
    if (mode == d->mode)
        return 0;
    if (int const status = d->statusOf(d->enabled, mode, d->useChromakey, d->backgroundImageBlurred))
        return status;
    d->mode = mode;
    if (d->enabled)
        d->route();
    d->renewSource();
    setValue(modeKey, modeToString(mode));
    emit modeChanged();
    return 0;
}

Mode VirtualBackground::mode() const
{
    return d->mode;
}

int VirtualBackground::setUseChromakey(bool use)
{
    if (use == d->useChromakey)
        return 0;
    if (int const status = d->statusOf(d->enabled, d->mode, use, d->backgroundImageBlurred))
        return status;
    d->useChromakey = use;
    if (d->enabled)
        d->route();
    setValue(useChromakeyKey, use);
    emit useChromakeyChanged();
    return 0;
}

bool VirtualBackground::isUseChromakey() const
{
    return d->useChromakey;
}

int VirtualBackground::setBackground(QString const& path)
{
    if (path == d->background)
        return 0;
    d->background = path;
    d->renewSource();
    setValue(backgroundKey, path);
    emit backgroundChanged();
    return 0;
}

QString VirtualBackground::background() const
{
    return d->background;
}

int VirtualBackground::setBackgroundImageBlurred(bool blurred)
{
    if (blurred == d->backgroundImageBlurred)
        return 0;
    if (int const status = d->statusOf(d->enabled, d->mode, d->useChromakey, blurred))
        return status;
    d->backgroundImageBlurred = blurred;
    if (d->enabled)
        d->route();
    d->applyBlur();
    setValue(blurredKey, blurred);
    emit backgroundImageBlurredChanged();
    return 0;
}

bool VirtualBackground::isBackgroundImageBlurred() const
{
    return d->backgroundImageBlurred;
}

void VirtualBackground::loadFromSettings()
{
    setUseChromakey(getValue(useChromakeyKey, false).toBool());
    QString const storedMode = getValue(modeKey).toString();
    if (storedMode == modeToString(Blur))
        setMode(Blur);
    else if (storedMode == modeToString(Replace))
        setMode(Replace);
    setBackground(getValue(backgroundKey, d->background).toString());
    setBackgroundImageBlurred(getValue(blurredKey, false).toBool());
    if (getValue(enabledKey, d->enabled.load()).toBool())
        enable();
    else
        disable();
}

bool VirtualBackground::saveToSettings(bool full)
{
    if (!full)
        return true;
    TransactionGuard transaction;
    if (!transaction.isOpen())
        return false;
    bool const written = setValue(modeKey, modeToString(d->mode)) &&
                         setValue(useChromakeyKey, d->useChromakey.load()) && setValue(backgroundKey, d->background) &&
                         setValue(blurredKey, d->backgroundImageBlurred) && setValue(enabledKey, d->enabled.load());
    return written && transaction.commit();
}

void VirtualBackground::readAudio(float* buffer, unsigned int frames)
{
    if (!d->enabled)
        return;
    if (d->useChromakey)
        d->chromakey->readAudio(buffer, frames);
    else
        d->effect->readAudio(buffer, frames);
}

} // namespace core::video::virtual_background

#include "moc_i_virtual_background.cpp"
#include "moc_virtual_background.cpp"
