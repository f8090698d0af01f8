#include "core/facade/audio.h"

#include "core/core/core.h"

namespace core::facade {

Audio::Audio(core::Core& root, QObject* parent) : QObject(parent), m_root(root) {}

Audio::~Audio() = default;

} // namespace core::facade

#include "moc_audio.cpp"
