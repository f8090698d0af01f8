#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace core::video::effects {
class AbstractEffect;
}

namespace core::video::effects::vzv1 {

// The live effect of a vzv1 package by the kind its description gives: an ObjectEffect (with the saved settings),
// a FaceEffect or a BorderEffect. Throws std::runtime_error: the description's and the effects' errors, and
// "Unsupported vzv1 effect type." for any other kind.
std::unique_ptr<AbstractEffect> instantiate(QString const& path, QByteArray const& configuration);

} // namespace core::video::effects::vzv1
