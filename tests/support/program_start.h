#pragma once

// The start of a test program that builds the whole program as its entry does: the engine's OpenGL contexts share
// with each other, and closing windows quits nothing. A test file writes
//
//     VZ_TEST_MAIN(my_whole_program)
//     {
//         return test_support::runAsTheProgramStarts(argc, argv);
//     }

#include "libcore/video/gl/context_registry.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace test_support {

inline int runAsTheProgramStarts(int argc, char** argv)
{
    core::gl::setApplicationDefaults();
    QApplication application(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace test_support
