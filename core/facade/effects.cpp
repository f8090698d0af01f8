#include "core/facade/effects.h"

#include "core/core/core.h"

namespace core::facade {

Effects::Effects(core::Core& root, QObject* parent) : QObject(parent), m_root(root) {}

Effects::~Effects() = default;

} // namespace core::facade

#include "moc_effects.cpp"
