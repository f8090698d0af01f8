#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace core::video::effects {
class AbstractEffect;
}

namespace core::video::effects::vze {

// The live effect of a vze file: an ObjectEffect for an object file (with the saved settings), a FaceEffect for a
// face file (which has no settings). Throws std::runtime_error (the description's and the effects' errors,
// "Unsupported vze effect type." for other kinds) and std::out_of_range (a face file without "properties").
std::unique_ptr<AbstractEffect> instantiate(QString const& path, QByteArray const& settings);

} // namespace core::video::effects::vze
