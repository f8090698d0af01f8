#include "tests/support/test_main.h"

#include <QApplication>

#include <gtest/gtest.h>

// The interface's widgets and dialogs need a widget application, made once; the interface's own application object
// is made per test.
VZ_TEST_MAIN(interface_application)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
