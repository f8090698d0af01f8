/*
 * Mixes the program's sound one block at a time, on whichever thread calls Impl::readAudio. That
 * call stamps the block, lets mix() build two sums, one for the renderers and consumers and one
 * for the listener, and then delivers both. Core is a thin shell around Impl: it builds the output
 * that does the pulling, and its methods change the renderer and input sets under the locks the
 * pull takes. Settings reach the pull through atomics, written by the connected signals and read
 * during a block.
 */
#include "libcore/audio/core.h"

#include "libcore/audio/driver/mac/driver.h"
#include "libcore/audio/driver/mac/null_driver.h"
#include "libcore/audio/helpers.h"
#include "libcore/audio/i_audio_input.h"
#include "libcore/audio/i_custom_audio_render.h"
#include "libcore/audio/i_stream.h"
#include "libcore/audio/live_source.h"
#include "libcore/audio/microphone/mixer.h"
#include "libcore/audio/output/output.h"
#include "libcore/audio/sources/player.h"
#include "libcore/feature/feature_factory.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/media/i_output_consumers.h"
#include "libcore/settings/audio.h"

#include "libcore/misc/read_write_lockers.h"

#include <QDebug>
#include <QMutex>
#include <QReadWriteLock>

#include <atomic>
#include <set>
#include <utility>
#include <vector>

namespace core::audio {

namespace {

constexpr unsigned int blockFrames = 882;
constexpr unsigned int blockValues = blockFrames * 2;

} // namespace

class Core::Impl : public QObject, public IStream
{
public:
    Impl(Core* owner, LiveSource* liveSource, core::settings::Audio* settings, core::IOutputConsumers* sender,
         Environment& environment);
    ~Impl() override;

    void readAudio(float* buffer, unsigned int frames) override;

    Core* const owner;
    std::atomic<float> energy{0.0f};
    bool driverAvailable = true;
    std::atomic<bool> listenMicrophones{false};
    std::atomic<bool> listenPlaylist{false};
    std::atomic<bool> listenLiveSource{false};
    std::atomic<bool> muted{false};
    // What the user hears of the monitor mix on the playback device; the program mix is not touched.
    std::atomic<float> playbackVolume{1.0f};
    LiveSource* const liveSource;
    core::settings::Audio* const settings;
    core::IOutputConsumers* const sender;
    QSharedPointer<microphone::Mixer> mixer;
    QSharedPointer<player::Player> player;
    QSharedPointer<IDriver> driver;
    std::vector<float> programMix;
    std::vector<float> monitorMix;
    std::vector<float> microphoneBlock;
    std::vector<float> playerBlock;
    std::vector<float> inputBlock;
    // Stays zero after construction: a muted block is sent from here, so programMix need not be
    // cleared.
    std::vector<float> silence;
    std::set<ICustomAudioRender*> renderers;
    std::set<IAudioInput*> inputs;
    QMutex renderersMutex;
    QReadWriteLock inputsLock;
    MixClock clock;

private:
    void mix(float* output, unsigned int frames);
};

namespace {

QSharedPointer<IDriver> makeDriver(bool& failed)
{
    failed = false;
    auto const factory = core::feature::manager()->factory();
    if (factory)
        return factory->createAudioDriver(failed);
    // A missing factory does not count as a failure: failed stays false and isDriverAvailable()
    // will answer true.
    return QSharedPointer<IDriver>(new NullDriver);
}

} // namespace

Core::Impl::Impl(Core* owner, LiveSource* liveSource, core::settings::Audio* settings, core::IOutputConsumers* sender,
                 Environment& environment)
    : owner(owner), liveSource(liveSource), settings(settings), sender(sender), mixer(new microphone::Mixer),
      player(new player::Player), programMix(blockValues, 0.0f), monitorMix(blockValues, 0.0f),
      microphoneBlock(blockValues, 0.0f), playerBlock(blockValues, 0.0f), inputBlock(blockValues, 0.0f),
      silence(blockValues, 0.0f), clock(environment.now ? MixClock(std::move(environment.now)) : MixClock())
{
    // Signals are connected before the current values are read below, so a change between the two
    // steps is not lost. The lambdas only store into atomics, which a pull may be reading at that
    // moment.
    connect(settings, &core::settings::Audio::listenMicrophonesStateChanged, this,
            [this](bool listen) { listenMicrophones = listen; });
    connect(settings, &core::settings::Audio::listenAudioPlaylistStateChanged, this,
            [this](bool listen) { listenPlaylist = listen; });
    connect(settings, &core::settings::Audio::listenLiveVideoSourceStateChanged, this,
            [this](bool listen) { listenLiveSource = listen; });
    connect(settings, &core::settings::Audio::soundMutedChanged, this, [this](bool soundMuted) { muted = soundMuted; });
    connect(settings, &core::settings::Audio::playbackVolumeChanged, this,
            [this](float volume) { playbackVolume = volume; });
    listenMicrophones = settings->isListenMicrophones();
    listenPlaylist = settings->isListenAudioPlaylist();
    listenLiveSource = settings->isListenLiveVideoSource();
    muted = settings->isSoundMuted();
    playbackVolume = settings->playbackVolume();
    if (environment.driver) {
        driver = std::move(environment.driver);
    } else {
        bool failed = false;
        driver = makeDriver(failed);
        driverAvailable = !failed;
    }
}

Core::Impl::~Impl()
{
    player.reset();
    mixer.reset();
    qDebug("core::audio::Core::~Core()");
}

void Core::Impl::readAudio(float* buffer, unsigned int frames)
{
    if (frames == 0)
        return;
    // The blocks hold one pull of the output, 882 frames; a larger request gets one block and silence after it, so
    // that nothing is written past the blocks.
    unsigned int const n = frames < blockFrames ? frames : blockFrames;
    long long const stamp = clock.beginBlock();
    bool const isMuted = muted;
    // Runs even when muted, so the sources are still read block by block and the energy still
    // follows the program mix.
    mix(buffer, n);
    float const* block = programMix.data();
    if (isMuted) {
        helpers::zero(buffer, n, 2);
        block = silence.data();
    }
    // For a request of 1000 frames, n is 882: the silence starts at float 1764 and covers the
    // remaining 118 frames.
    if (frames > n)
        helpers::zero(buffer + n * 2, frames - n, 2);
    {
        // Held through the render calls, so once deleteRenderer() returns no render of that object
        // is running. The mutex is not recursive: a renderer that registers or deletes one from
        // within render() would block itself.
        core::misc::MutexLocker locker(renderersMutex);
        for (ICustomAudioRender* renderer : renderers)
            if (renderer->isActive())
                renderer->render(block, blockFrames, stamp);
    }
    sender->sendAudioFrame(block, blockFrames, std::chrono::milliseconds(stamp));
    clock.endBlock(n);
}

void Core::Impl::mix(float* output, unsigned int frames)
{
    float* const program = programMix.data();
    float* const monitor = monitorMix.data();
    // This comes first because the other sources are combined onto what it wrote; neither mix is
    // cleared beforehand.
    liveSource->readAudio(program, monitor, frames);
    // The monitor part is cleared rather than skipped, since the sums below add to it and would
    // otherwise include the live source.
    if (!listenLiveSource)
        helpers::zero(monitor, frames, 2);

    mixer->readAudio(microphoneBlock.data(), frames);
    helpers::combine(program, program, microphoneBlock.data(), frames, 2);
    if (listenMicrophones)
        helpers::combine(monitor, monitor, microphoneBlock.data(), frames, 2);

    {
        core::misc::ReadLocker locker(inputsLock);
        if (!inputs.empty()) {
            for (IAudioInput* input : inputs) {
                // An input without audio must be passed over: inputBlock may still hold the
                // previous input's samples, which would be added a second time.
                if (!input->hasAudio())
                    continue;
                input->readAudio(inputBlock.data(), frames);
                helpers::combine(program, program, inputBlock.data(), frames, 2);
                helpers::combine(monitor, monitor, inputBlock.data(), frames, 2);
            }
            helpers::zero(inputBlock.data(), blockFrames, 2);
        }
    }

    player->readAudio(playerBlock.data(), frames);
    helpers::combine(program, program, playerBlock.data(), frames, 2);
    if (listenPlaylist)
        helpers::combine(monitor, monitor, playerBlock.data(), frames, 2);

    float const volume = playbackVolume;
    if (volume < 1.0f)
        helpers::scale(monitor, output, frames, 2, volume);
    else
        helpers::copy(output, monitor, frames, 2);
    // Measured on the program mix before readAudio() applies the mute, so the level does not
    // depend on mute, listen flags or playback volume.
    energy = helpers::detect_volume(program, frames, 2, 0);
}

Core::Core(LiveSource* liveSource, core::settings::Audio* settings, core::IOutputConsumers* sender)
    : Core(liveSource, settings, sender, Environment{})
{}

Core::Core(LiveSource* liveSource, core::settings::Audio* settings, core::IOutputConsumers* sender,
           Environment environment)
    : d(new Impl(this, liveSource, settings, sender, environment))
{
    if (environment.playback) {
        m_output.reset(new output::Output(d.staticCast<IStream>()));
        connect(m_output.data(), &output::Output::outputUnexpectedStopped, this, &ICore::audioOutputUnexpectedStopped);
    }
}

Core::~Core()
{
    // The output goes before d, so the puller is dropped while Impl and its player and mixer still
    // exist.
    m_output.reset();
}

bool Core::isDriverAvailable() const
{
    return d->driverAvailable;
}

QSharedPointer<microphone::IMixer> Core::microphoneMixer()
{
    return d->mixer;
}

QSharedPointer<player::IPlayer> Core::player()
{
    return d->player;
}

float Core::audioSignalEnergy() const
{
    return d->energy;
}

void Core::registerRenderer(ICustomAudioRender* renderer)
{
    core::misc::MutexLocker locker(d->renderersMutex);
    // A set of pointers: registering twice keeps one entry, and a single deleteRenderer() removes
    // it. The object is not owned, so its owner must delete it here before destroying it.
    d->renderers.insert(renderer);
}

void Core::deleteRenderer(ICustomAudioRender* renderer)
{
    core::misc::MutexLocker locker(d->renderersMutex);
    d->renderers.erase(renderer);
}

void Core::registerInput(IAudioInput* input)
{
    core::misc::WriteLocker locker(d->inputsLock);
    d->inputs.insert(input);
}

void Core::deleteInput(IAudioInput* input)
{
    // Waits for a mix() that is reading the inputs, so no pull uses this input after the call
    // returns.
    core::misc::WriteLocker locker(d->inputsLock);
    d->inputs.erase(input);
}

void Core::stop()
{
    // Only the output is dropped: player, mixer and driver stay reachable through their accessors.
    // Nothing here makes the output again; a second call finds it null and does nothing.
    m_output.reset();
}

QSharedPointer<IDriver> Core::driver() const
{
    return d->driver;
}

IStream& Core::mixStream()
{
    return *d;
}

} // namespace core::audio

#include "moc_core.cpp"
#include "moc_i_core.cpp"
