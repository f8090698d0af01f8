#include "tests/support/test_main.h"

#include <QApplication>

#include <gtest/gtest.h>

// The stored user colours go to the default settings, which are named after the organisation and the application.
VZ_TEST_MAIN(color_widgets)
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VezmoraTests"));
    QCoreApplication::setApplicationName(QStringLiteral("ColorPickers"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
