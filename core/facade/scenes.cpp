#include "core/facade/scenes.h"

#include "core/core/core.h"

namespace core::facade {

Scenes::Scenes(core::Core& root, QObject* parent) : QObject(parent), m_root(root) {}

Scenes::~Scenes() = default;

} // namespace core::facade

#include "moc_scenes.cpp"
