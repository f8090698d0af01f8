#include "tests/support/test_main.h"

#include <QApplication>

#include <gtest/gtest.h>

// The buttons and the frame are widgets: they need the widget application.
VZ_TEST_MAIN(widgets_application)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
