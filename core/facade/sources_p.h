#pragma once

// Inside the facades' library only: how a source choice of plain values becomes the engine's source descriptor.

#include "core/facade/sources.h"

#include <QSharedPointer>

namespace core::video::source::info {
class Info;
}

namespace core::facade::detail {

// The engine's descriptor of the choice, or null when the choice names nothing on offer now.
QSharedPointer<core::video::source::info::Info> makeSource(core::Core& root, SourceChoice const& choice);

} // namespace core::facade::detail
