#include "core/facade/layers.h"

#include "core/core/core.h"

namespace core::facade {

Layers::Layers(core::Core& root, QObject* parent) : QObject(parent), m_root(root) {}

Layers::~Layers() = default;

} // namespace core::facade

#include "moc_layers.cpp"
