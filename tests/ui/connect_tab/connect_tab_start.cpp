#include "libcore/feature/feature_manager.h"
#include "tests/support/test_main.h"

#include <QApplication>

#include <gtest/gtest.h>

// A widget application named as the program names it, so that the default QSettings the connect page's strings go
// to is the program's own file, under the test's private configuration folder.
VZ_TEST_MAIN(connect_tab_application)
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromStdWString(core::feature::manager()->companyNameSystem()));
    QCoreApplication::setApplicationName(core::feature::manager()->appNameForQApplication());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
