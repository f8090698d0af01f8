#include "tests/support/test_main.h"

#include <QApplication>

#include <gtest/gtest.h>

// Widgets, shortcuts and focus need the widget application.
VZ_TEST_MAIN(widgets_application)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
