/*
 * Checks that the language notifier is one shared object that signals once for each notify(), and
 * that the instant messaging switch is the inverse of the hidden feature flag.
 */
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/feature/ui_feature_manager.h"
#include "tests/support/test_main.h"
#include "ui/helpers/im_feature.h"
#include "ui/helpers/language_change_notifier.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

TEST(LanguageChangeNotifier, OneInstanceAnnouncesEachChange)
{
    ui::LanguageChangeNotifier* const notifier = ui::LanguageChangeNotifier::instance();
    ASSERT_NE(notifier, nullptr);
    EXPECT_EQ(ui::LanguageChangeNotifier::instance(), notifier);
    // Connected before the first notify(), since a spy does not see earlier signals.
    QSignalSpy changes(notifier, &ui::LanguageChangeNotifier::languageChanged);
    notifier->notify();
    notifier->notify();
    EXPECT_EQ(changes.count(), 2);
}

TEST(IMFeature, FollowsTheBuildsHiddenFeatures)
{
    bool const disabled = core::feature::manager()->uiFeatureManager()->hiddenFeatures()->disableInstantMessaging();
    EXPECT_EQ(ui::misc::isIMFeatureEnabled(), !disabled);
    // Asked again because a repeated call must give the same answer.
    EXPECT_EQ(ui::misc::isIMFeatureEnabled(), !disabled);
}

} // namespace
