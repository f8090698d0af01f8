#include "libcore/video/gl/context_registry.h"
#include "tests/support/test_main.h"

#include <QApplication>

#include <gtest/gtest.h>

// The previews need what the program sets up before its application object: OpenGL 3.3 core as the default surface
// format and contexts that share their objects; then a widget application on the test's own display.
VZ_TEST_MAIN(live_preview_application)
{
    core::gl::setApplicationDefaults();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
