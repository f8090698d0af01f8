#include "core/facade/service.h"

#include "core/core/core.h"

namespace core::facade {

Service::Service(core::Core& root, QObject* parent) : QObject(parent), m_root(root) {}

Service::~Service() = default;

} // namespace core::facade

#include "moc_service.cpp"
