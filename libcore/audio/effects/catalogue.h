#pragma once

#include "libcore/audio/effects/effect.h"
#include "libcore/audio/effects/environment.h"

#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace core::audio::effects {

using GroupFactory = std::function<QSharedPointer<Group>()>;
using EffectCatalogue = std::vector<std::pair<QString, GroupFactory>>;

QSharedPointer<Group> createEmptyGroup();
QSharedPointer<Group> createPitch(float shift);
QSharedPointer<Group> createFlanger(unsigned int delayMs, float dryGain, unsigned int rateHz, float wetGain);
QSharedPointer<Group> createMonster();
// Throws the reader's std::runtime_error for a carrier it cannot read, std::invalid_argument for one too short.
QSharedPointer<Group> createVocoder(QString const& carrierPath);
QSharedPointer<Group> createMegaphone();
QSharedPointer<Group> createOldTelephone();
QSharedPointer<Group> createDarthVader();
QSharedPointer<Group> createEnvironment(Environment::Type type);

// The voice catalogue in its fixed order, made anew on each call; "None" comes first and changes nothing.
EffectCatalogue enumerateFactories();
QStringList enumerateEffects();
// The chain of the entry named exactly name; an unknown name throws std::invalid_argument. What a factory throws
// passes through.
QSharedPointer<Group> createEffect(QString const& name);

// Makes the built-in sounds under ":/sounds/" readable; the factories call it themselves.
void registerSoundResources();

} // namespace core::audio::effects
