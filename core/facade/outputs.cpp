#include "core/facade/outputs.h"

#include "core/core/core.h"

namespace core::facade {

Outputs::Outputs(core::Core& root, QObject* parent) : QObject(parent), m_root(root) {}

Outputs::~Outputs() = default;

} // namespace core::facade

#include "moc_outputs.cpp"
