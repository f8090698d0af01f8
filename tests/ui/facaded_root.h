#pragma once

// An engine root with the facades over it that the interface is handed: a widget test hands &facades to the
// application object or to the widget it makes. The facades go before the root.

#include "core/facade/facades.h"
#include "tests/support/engine_root.h"

namespace test_support {

struct FacadedRoot : Root
{
    core::facade::Facades facades{*root};
};

} // namespace test_support
