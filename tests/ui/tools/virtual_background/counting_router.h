#pragma once

// An error route for the background panels' tests that counts the routes taken.

#include "ui/tools/virtual_background/i_error_router.h"

namespace vb_test_support {

class CountingRouter : public ui::tools::virtual_background::IErrorRouter
{
public:
    int onBlurDependenciesMissing() override { return ++blur; }
    int onReplaceDependenciesMissing() override { return ++replace; }
    int blur = 0;
    int replace = 0;
};

} // namespace vb_test_support
