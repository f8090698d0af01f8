#include "libcore/video/gl/context_registry.h"
#include "tests/support/test_main.h"

#include <QApplication>

#include <gtest/gtest.h>

// The call renderers need what the program sets up before its application object: OpenGL 3.3 core as the default
// surface format and contexts that share their objects with the global share context, and the registry of the
// engine's contexts; then a widget application on the test's own display.
VZ_TEST_MAIN(call_renderer_application)
{
    core::gl::setApplicationDefaults();
    core::gl::initialize();
    int result = 0;
    {
        QApplication application(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    core::gl::deinitialize();
    return result;
}
