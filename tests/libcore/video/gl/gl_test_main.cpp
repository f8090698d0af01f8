// The start of the OpenGL tests: the default surface format and context sharing the application sets up
// before its application object, a GUI application on the display the test runner gives, and the context
// registry for the whole run.

#include "libcore/video/gl/context_registry.h"

#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

VZ_TEST_MAIN(gl_application)
{
    core::gl::setApplicationDefaults();
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    core::gl::initialize();
    int const result = RUN_ALL_TESTS();
    core::gl::deinitialize();
    return result;
}
