/*
 * Runs the linked GoogleTest cases while one QApplication stays alive around them.
 */
#include "tests/support/test_main.h"

#include <QApplication>

#include <gtest/gtest.h>

VZ_TEST_MAIN(containers_widgets)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
