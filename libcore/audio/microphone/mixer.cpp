/*
 * Keeps the chosen microphones, stores their list in the settings and sums their sound into one
 * stereo block. On the UI thread a name is looked up with find, the list is changed under the
 * mutex, and saving and signalling follow outside it; microphones restored from the settings are
 * not saved again. On the audio thread readAudio copies the list under the same mutex, adds up the
 * microphones and, when the setting is on, passes the sum through NoiseSuppressor.
 */
#include "libcore/audio/microphone/mixer.h"

#include "libcore/audio/helpers.h"
#include "libcore/audio/microphone/microphone.h"
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/media/microphones/mac/capture_manager.h"
#include "libcore/misc/tsan_annotations.h"
#include "libcore/settings/audio.h"
#include "libcore/settings/settings.h"

#include <speex/speex_preprocess.h>

#include <QMutex>
#include <QtDebug>

#include <exception>
#include <stdexcept>
#include <vector>

namespace core::audio::microphone {

namespace {

// A scoped lock on a QMutex that also tells ThreadSanitizer what it orders: Qt's libraries are not built with it,
// so their mutex is invisible to it.
class MixerLock
{
public:
    explicit MixerLock(QMutex& mutex) : m_mutex(mutex)
    {
        // The annotations sit inside the locked region, acquire after lock() and release before
        // unlock(); outside it, another thread could take the mutex between the two calls and the
        // reported order would be wrong.
        m_mutex.lock();
        core::misc::tsan::acquire(&m_mutex);
    }
    ~MixerLock()
    {
        core::misc::tsan::release(&m_mutex);
        m_mutex.unlock();
    }
    MixerLock(MixerLock const&) = delete;
    MixerLock& operator=(MixerLock const&) = delete;

private:
    QMutex& m_mutex;
};

constexpr int kSuppressorRate = 44100;
// No suppression level can have this value, so that the first level is always applied.
constexpr int kNoLevelApplied = 1;

char const kFirstLaunchedKey[] = "first_launched";
char const kMicrophonesField[] = "microphones";
char const kEntryMicrophoneField[] = "microphone";
char const kEntryNameKey[] = "microphone_name";

// A stored member of the mixer's list: the name of the microphone and the link to its own settings object.
class MicrophoneEntry : public core::AppSettingsObject
{
public:
    // Both overrides do nothing because the mixer reads and writes the entry's fields directly,
    // while it walks the stored list.
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }
};

} // namespace

// Speex's preprocessor handles one channel in blocks of a length fixed at its creation, so there
// is one state for each channel and both are rebuilt when the block length changes.
struct NoiseSuppressor::Impl
{
    ~Impl() { destroy(); }

    void destroy()
    {
        for (SpeexPreprocessState*& state : states) {
            if (state != nullptr)
                speex_preprocess_state_destroy(state);
            state = nullptr;
        }
        // Zero never equals the length of a block that process accepts, so the next block creates
        // the states again.
        frames = 0;
        interleaved = {};
        planar = {};
    }

    void create(unsigned int blockFrames)
    {
        destroy();
        for (SpeexPreprocessState*& state : states)
            state = speex_preprocess_state_init(int(blockFrames), kSuppressorRate);
        frames = blockFrames;
        interleaved.assign(std::size_t(blockFrames) * 2, 0);
        planar.assign(std::size_t(blockFrames) * 2, 0);
        // A new preprocessor starts at the library's own level, whatever was applied to the one before.
        appliedLevel = kNoLevelApplied;
    }

    void applyLevel(int level)
    {
        // With a new pair of states and level -15, -15 differs from 1 and both states are set; the
        // following blocks at -15 return here. A level equal to kNoLevelApplied would be taken as
        // already applied.
        if (level == appliedLevel)
            return;
        for (SpeexPreprocessState* state : states) {
            spx_int32_t value = level;
            speex_preprocess_ctl(state, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, &value);
        }
        appliedLevel = level;
    }

    SpeexPreprocessState* states[2] = {nullptr, nullptr};
    unsigned int frames = 0;
    std::vector<short> interleaved;
    // The left channel's frames, then the right channel's.
    std::vector<short> planar;
    int appliedLevel = kNoLevelApplied;
};

NoiseSuppressor::NoiseSuppressor() : d(std::make_unique<Impl>()) {}

NoiseSuppressor::~NoiseSuppressor() = default;

// Filters the block in place: floats become 16-bit samples, the channels are split, each runs
// through its own state, and the result is joined and converted back.
void NoiseSuppressor::process(float* block, unsigned int frames, int level)
{
    if (block == nullptr || frames == 0)
        return;
    // A block of 882 frames after blocks of 441 rebuilds both states and sizes each buffer to 1764
    // samples. What Speex had learned about the noise is lost with the old states.
    if (frames != d->frames || d->states[0] == nullptr || d->states[1] == nullptr)
        d->create(frames);
    // If either state could not be created, the block stays as it came in, and the next call tries
    // again.
    if (d->states[0] == nullptr || d->states[1] == nullptr) {
        d->destroy();
        return;
    }
    d->applyLevel(level);

    short* const interleaved = d->interleaved.data();
    short* const left = d->planar.data();
    short* const right = left + frames;
    core::audio::helpers::copy(interleaved, block, frames, 2);
    // Two frames stored as L0 R0 L1 R1 become L0 L1 R0 R1 in planar, so left and right each point
    // at a contiguous run.
    for (unsigned int i = 0; i < frames; ++i) {
        left[i] = interleaved[2 * i];
        right[i] = interleaved[2 * i + 1];
    }
    speex_preprocess_run(d->states[0], left);
    speex_preprocess_run(d->states[1], right);
    for (unsigned int i = 0; i < frames; ++i) {
        interleaved[2 * i] = left[i];
        interleaved[2 * i + 1] = right[i];
    }
    core::audio::helpers::copy(block, interleaved, frames, 2);
}

// The mixer calls this for each block while suppression is off, so it does nothing once the states
// are gone. Switching suppression on again starts with fresh states.
void NoiseSuppressor::reset()
{
    if (d->states[0] != nullptr || d->states[1] != nullptr)
        d->destroy();
}

bool NoiseSuppressor::isActive() const
{
    return d->states[0] != nullptr && d->states[1] != nullptr;
}

class Mixer::Impl : public QObject, private core::AppSettingsObject
{
public:
    explicit Impl(Mixer* owner) : q(owner), audioSettings(core::settings::globalSettings()->audio()) {}

    // Kept out of the constructor so that the owner's d is already set when the settings object is
    // attached.
    void start() { initFromRoot(QStringLiteral("audio")); }

    QSharedPointer<Microphone> find(QString const& name) const
    {
        // The system sound is matched by its flag and not by its name, so a capture device that
        // happens to carry the same name is not mistaken for it.
        bool const systemSound = name == IMicrophone::systemSoundName();
        for (QSharedPointer<Microphone> const& microphone : qAsConst(list)) {
            if (systemSound ? microphone->isSystemSound() : microphone->name() == name)
                return microphone;
        }
        return {};
    }

    // Starts capturing the named microphone and puts it into the list. A stored microphone (persist false) loads
    // its settings from storedId; one the user adds (persist true) is stored at once.
    void addMicrophone(QString const& name, bool persist, int storedId)
    {
        if (find(name))
            throw std::runtime_error("Microphone already exists.");

        std::shared_ptr<core::media::microphones::IMicrophone> capture;
        if (name == IMicrophone::systemSoundName()) {
            capture = captureManager.startCapturingSystemSound();
        } else {
            QString deviceId;
            bool listed = false;
            // Settings and callers know a device by name, but the capture manager starts it by id.
            // If two devices share a name, the first one listed is used.
            for (auto const& device : captureManager.enumerateDevices()) {
                if (device.second == name) {
                    deviceId = device.first;
                    listed = true;
                    break;
                }
            }
            if (!listed)
                return;
            capture = captureManager.startCapturing(deviceId);
        }
        if (!capture)
            return;

        QSharedPointer<Microphone> microphone(new Microphone(std::move(capture)));
        // Loaded before it joins the list, so that the audio thread does not play it with default
        // volume, effect or delay first. If loading throws, the list is unchanged.
        if (!persist && storedId > 0)
            microphone->load(storedId);

        {
            MixerLock locker(mutex);
            list.append(microphone);
        }
        // Stored outside the lock: the audio thread takes it for every block, and the list only changes on this
        // thread, so the save sees the list just made.
        if (persist)
            save(false);
        // Emitted with the mutex free: a directly connected slot may call remove(), which takes
        // this non-recursive mutex and would otherwise deadlock.
        emit q->microphoneAdded(name);
    }

    void removeMicrophone(QString const& name)
    {
        // This reference keeps the microphone alive past removeOne, so that it is not destroyed
        // while the audio thread waits for the mutex.
        QSharedPointer<Microphone> const microphone = find(name);
        if (!microphone)
            return;
        {
            MixerLock locker(mutex);
            list.removeOne(microphone);
        }
        save(false);
        emit q->microphoneRemoved(name);
    }

    void loadFromSettings() override
    {
        bool const firstLaunched = getValue(kFirstLaunchedKey, true).toBool();
        // Every completed save sets the flag to false, so a user who removed all microphones gets
        // an empty list at the next start and not the default device again.
        if (!getChildrens().empty() || !firstLaunched) {
            for (int const entryId : getObjectsID(kMicrophonesField)) {
                if (entryId < 0)
                    continue;
                MicrophoneEntry entry;
                entry.setID(entryId);
                int const linked = entry.getObjectID(kEntryMicrophoneField);
                QString const name = entry.getValue(kEntryNameKey).toString();
                if (name.isEmpty() || linked < 0)
                    continue;
                try {
                    // Not persisted: a save rewrites the whole list, and in the middle of this
                    // loop it would leave out the entries still to be loaded. A name stored twice
                    // throws here, and the loop goes on with the next entry.
                    addMicrophone(name, false, linked);
                } catch (std::exception const& error) {
                    qWarning() << "The stored microphone" << name << "is left out:" << error.what();
                }
            }
            return;
        }

        // The very first run: the default capture device, or else the first device that can be added.
        QString const defaultName = captureManager.defaultMicrophone().second;
        if (!defaultName.isEmpty()) {
            try {
                addMicrophone(defaultName, true, -1);
                return;
            } catch (std::exception const& error) {
                qWarning() << "The default microphone" << defaultName << "could not be added:" << error.what();
            }
        }
        for (auto const& device : captureManager.enumerateDevices()) {
            try {
                addMicrophone(device.second, true, -1);
                return;
            } catch (std::exception const& error) {
                qWarning() << "The microphone" << device.second << "could not be added:" << error.what();
            }
        }
    }

    bool saveToSettings(bool full) override
    {
        bool saved = true;
        // The call stands before && so that the remaining microphones are still saved after one
        // has failed. With full true each opens a transaction of its own, so this loop runs before
        // the mixer opens its guard.
        for (QSharedPointer<Microphone> const& microphone : qAsConst(list))
            saved = microphone->save(full) && saved;
        if (!saved)
            return false;

        TransactionGuard guard;
        if (!guard.isOpen())
            return false;
        QVector<int> entries;
        for (QSharedPointer<Microphone> const& microphone : qAsConst(list)) {
            MicrophoneEntry entry;
            QString const name = microphone->isSystemSound() ? IMicrophone::systemSoundName() : microphone->name();
            // The entry is saved first because its ID goes into the list below; the link likewise
            // uses the ID of a microphone saved in the loop above.
            if (!entry.save(false) || !entry.setObjectID(kEntryMicrophoneField, microphone->ID(), false) ||
                !entry.setValue(kEntryNameKey, name))
                return false;
            entries.append(entry.ID());
        }
        if (!setObjectsID(kMicrophonesField, entries, true) || !setValue(kFirstLaunchedKey, false))
            return false;
        // Reached only when all entries and both fields were written; the earlier returns leave
        // the transaction uncommitted.
        return guard.commit();
    }

    using core::AppSettingsObject::save;

    Mixer* const q;
    // Guards the list against the audio thread's copy; the UI thread is the only one that changes it. Outside the
    // lock the UI thread reads it only through const access, since a non-const one would detach the shared data
    // the audio thread may be copying.
    QMutex mutex;
    QList<QSharedPointer<Microphone>> list;
    core::media::microphones::CaptureManager captureManager;
    core::settings::Audio* const audioSettings;

    // Audio thread only.
    NoiseSuppressor suppressor;
    std::vector<float> work;
};

Mixer::Mixer() : d(std::make_unique<Impl>(this))
{
    d->start();
}

Mixer::~Mixer()
{
    // The microphones go before the capture manager that started them.
    QList<QSharedPointer<Microphone>> microphones;
    {
        MixerLock locker(d->mutex);
        // Members are destroyed in reverse order, so without this swap captureManager would go
        // before list. The local list is dropped after the lock is released but before d is
        // destroyed. A pointer a caller still holds keeps its microphone alive beyond that.
        microphones.swap(d->list);
    }
}

QStringList Mixer::enumerateAvailableMicrophones() const
{
    QStringList names;
    for (auto const& device : d->captureManager.enumerateDevices())
        names.append(device.second);
    return names;
}

QList<QSharedPointer<IMicrophone>> Mixer::microphones() const
{
    QList<QSharedPointer<IMicrophone>> microphones;
    for (QSharedPointer<Microphone> const& microphone : qAsConst(d->list))
        microphones.append(microphone);
    return microphones;
}

bool Mixer::exists(QString const& name) const
{
    return !d->find(name).isNull();
}

QSharedPointer<IMicrophone> Mixer::microphoneInterface(QString const& name)
{
    return d->find(name);
}

void Mixer::add(QString const& name)
{
    try {
        d->addMicrophone(name, true, -1);
    } catch (std::exception const& error) {
        qWarning() << "The microphone" << name << "is not added:" << error.what();
    }
}

void Mixer::remove(QString const& name)
{
    try {
        d->removeMicrophone(name);
    } catch (std::exception const& error) {
        qWarning() << "The microphone" << name << "is not removed:" << error.what();
    }
}

void Mixer::removeAll()
{
    // The names are collected first because each remove() changes the list. Removing three
    // microphones saves the list three times and emits three signals.
    QStringList names;
    for (QSharedPointer<Microphone> const& microphone : qAsConst(d->list))
        names.append(microphone->isSystemSound() ? IMicrophone::systemSoundName() : microphone->name());
    for (QString const& name : names)
        remove(name);
}

void Mixer::readAudio(float* buffer, unsigned int frames)
{
    if (buffer == nullptr || frames == 0)
        return;
    QList<QSharedPointer<Microphone>> microphones;
    {
        MixerLock locker(d->mutex);
        // The copy shares the list's data, so the lock is held briefly, and its references keep a
        // microphone alive if the UI thread removes it during this block.
        microphones = d->list;
    }
    core::audio::helpers::zero(buffer, frames, 2);
    std::size_t const values = std::size_t(frames) * 2;
    // Grows to the largest block seen and never shrinks, so memory is allocated only for a larger
    // block than before; 882 frames need 1764 floats.
    if (d->work.size() < values)
        d->work.resize(values);
    float* const work = d->work.data();
    for (QSharedPointer<Microphone> const& microphone : microphones) {
        // Clears what the previous microphone left, so that it cannot be added to the mix a second
        // time.
        core::audio::helpers::zero(work, frames, 2);
        microphone->readAudio(work, frames);
        core::audio::helpers::combine(buffer, buffer, work, frames, 2);
    }

    // The suppressor sees the finished sum, so one pair of states serves any number of
    // microphones. The setting is read for each block, and a change takes effect at the next one.
    if (d->audioSettings->noiseSuppressorEnabled())
        d->suppressor.process(buffer, frames, int(d->audioSettings->noiseSuppressorValue()));
    else
        d->suppressor.reset();
}

} // namespace core::audio::microphone

#include "moc_i_mixer.cpp"
#include "moc_mixer.cpp"
