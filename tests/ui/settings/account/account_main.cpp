#include "tests/support/hidden_features_file.h"
#include "tests/support/test_main.h"

#include <QApplication>

#include <gtest/gtest.h>

// This start hides what the entry names in VZ_TEST_HIDDEN_FEATURES before anything reads the build's hidden
// features.
VZ_TEST_MAIN(account_pages)
{
    test_support::HiddenFeaturesFile const hidden(test_support::hiddenFeaturesOfTheEntry());
    if (!hidden.isValid())
        return 2;
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
