#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace core::video::effects {
class AbstractEffect;
}

namespace core::video::effects::vzv2 {

// The live effect of a vzv2 package by its kind: object (full-frame when its type name is "fullscreen_object"),
// animated object, face picture, lower third, face mask or group; the settings go to the kinds that keep any.
// Throws std::runtime_error: the package reader's and the effect classes' errors, and one for a kind that makes no
// live effect.
std::unique_ptr<AbstractEffect> instantiate(QString const& path, QByteArray const& settings);

} // namespace core::video::effects::vzv2
