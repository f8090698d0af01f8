#include "tests/support/test_main.h"

#include <QApplication>

#include <gtest/gtest.h>

// The lists, scroll bars and scroll areas are widgets: they need the widget application.
VZ_TEST_MAIN(lists_widgets)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
