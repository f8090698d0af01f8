#include "core/facade/settings.h"

#include "core/core/core.h"

namespace core::facade {

Settings::Settings(core::Core& root, QObject* parent) : QObject(parent), m_root(root) {}

Settings::~Settings() = default;

} // namespace core::facade

#include "moc_settings.cpp"
