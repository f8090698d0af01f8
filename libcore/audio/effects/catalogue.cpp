#include "libcore/audio/effects/catalogue.h"

#include "libcore/audio/effects/filter.h"
#include "libcore/audio/effects/flanger.h"
#include "libcore/audio/effects/monster.h"
#include "libcore/audio/effects/noise.h"
#include "libcore/audio/effects/pitch_scale.h"
#include "libcore/audio/effects/reverb_tail.h"
#include "libcore/audio/effects/sound.h"
#include "libcore/audio/effects/vocoder.h"
#include "libcore/audio/helpers/wave_reader.h"

#include <QtGlobal>

#include <mutex>
#include <stdexcept>

// Outside any namespace, as the resource macro requires. The sounds are compiled into this static library; a
// program links the resource's object only because this call names it.
static void initAudioSoundResources()
{
    Q_INIT_RESOURCE(vz_audio_sounds);
}

namespace core::audio::effects {

void registerSoundResources()
{
    static std::once_flag once;
    std::call_once(once, initAudioSoundResources);
}

QSharedPointer<Group> createEmptyGroup()
{
    return QSharedPointer<Group>::create();
}

QSharedPointer<Group> createPitch(float shift)
{
    return QSharedPointer<Group>::create(QSharedPointer<PitchScale>::create(shift));
}

QSharedPointer<Group> createFlanger(unsigned int delayMs, float dryGain, unsigned int rateHz, float wetGain)
{
    return QSharedPointer<Group>::create(QSharedPointer<Flanger>::create(delayMs, dryGain, rateHz, wetGain));
}

QSharedPointer<Group> createMonster()
{
    return QSharedPointer<Group>::create(QSharedPointer<Monster>::create());
}

QSharedPointer<Group> createVocoder(QString const& carrierPath)
{
    registerSoundResources();
    std::vector<float> const carrier = helpers::readMonoWaveAsStereoFloatData(carrierPath);
    return QSharedPointer<Group>::create(
        QSharedPointer<Vocoder>::create(carrier.data(), static_cast<unsigned int>(carrier.size() / 2)));
}

QSharedPointer<Group> createMegaphone()
{
    return QSharedPointer<Group>::create(QSharedPointer<Filter>::create(Filter::Peaking, 1000u, 1.0f, 30.0f),
                                         QSharedPointer<ReverbTail>::create(0u, 0.5f, 150u, 0.3f));
}

QSharedPointer<Group> createOldTelephone()
{
    // The gain is ignored by a high-pass; it is kept as the voice was tuned.
    return QSharedPointer<Group>::create(QSharedPointer<Filter>::create(Filter::HighPass, 1000u, 1.0f, -20.0f),
                                         QSharedPointer<Noise>::create(Noise::White, 0.01f));
}

QSharedPointer<Group> createDarthVader()
{
    registerSoundResources();
    return QSharedPointer<Group>::create(
        QSharedPointer<PitchScale>::create(0.2f), QSharedPointer<ReverbTail>::create(0u, 1.0f, 20u, 0.7f),
        QSharedPointer<Sound>::create(QStringLiteral(":/sounds/darth_vader.wav"), 0.5f, 500u));
}

QSharedPointer<Group> createEnvironment(Environment::Type type)
{
    return QSharedPointer<Group>::create(QSharedPointer<Environment>::create(type));
}

EffectCatalogue enumerateFactories()
{
    auto pitch = [](float shift) { return [shift] { return createPitch(shift); }; };
    auto flanger = [](unsigned int delayMs, float dry, unsigned int rate, float wet) {
        return [=] { return createFlanger(delayMs, dry, rate, wet); };
    };
    auto vocoder = [](char const* file) {
        QString const path = QStringLiteral(":/sounds/vocoder/") + QLatin1String(file);
        return [path] { return createVocoder(path); };
    };
    auto room = [](Environment::Type type) { return [type] { return createEnvironment(type); }; };
    return {
        {"None", createEmptyGroup},
        {"Helium Soft", pitch(-0.1f)},
        {"Helium Medium", pitch(-0.5f)},
        {"Helium Hard", pitch(-0.8f)},
        {"Witness Soft", pitch(0.1f)},
        {"Witness Hard", pitch(0.25f)},
        {"Metallic", flanger(20, 0.5f, 200, 0.5f)},
        {"Bird", flanger(23, 0.0f, 15, 0.5f)},
        {"Scuba", flanger(5, 1.0f, 10, 1.0f)},
        {"Swirling", flanger(2, 1.0f, 1, 1.0f)},
        {"Warped", flanger(100, 0.0f, 1, 1.0f)},
        {"Alien", flanger(4, 0.0f, 20, 1.0f)},
        {"Monster", createMonster},
        {"Blender", vocoder("blender.wav")},
        {"Electro", vocoder("electro.wav")},
        {"Fanfare", vocoder("fanfare.wav")},
        {"Guitar", vocoder("guitar.wav")},
        {"Harmonica", vocoder("harmonica2.wav")},
        {"Mosquito", vocoder("mosquito.wav")},
        {"Perforator", vocoder("perforator.wav")},
        {"Phone", vocoder("phone.wav")},
        {"Piano", vocoder("piano.wav")},
        {"Pigs", vocoder("pigs.wav")},
        {"Suspense", vocoder("suspense.wav")},
        {"Synthesizer", vocoder("synthesizer.wav")},
        {"Violine", vocoder("violine.wav")},
        {"Megaphone", createMegaphone},
        {"Old Telephone", createOldTelephone},
        {"Dark Mader", createDarthVader},
        {"Auditorium", room(Environment::Auditorium)},
        {"Barrel", room(Environment::Barrel)},
        {"Bathroom", room(Environment::Bathroom)},
        {"Forest", room(Environment::Forest)},
        {"Railway", room(Environment::Railway)},
        {"SmallStorage", room(Environment::SmallStorage)},
        {"StoneCorridor", room(Environment::StoneCorridor)},
    };
}

QStringList enumerateEffects()
{
    QStringList names;
    for (auto const& entry : enumerateFactories()) {
        names << entry.first;
    }
    return names;
}

QSharedPointer<Group> createEffect(QString const& name)
{
    for (auto const& entry : enumerateFactories()) {
        if (entry.first == name) {
            return entry.second();
        }
    }
    throw std::invalid_argument("Invalid audio effect type.");
}

} // namespace core::audio::effects
