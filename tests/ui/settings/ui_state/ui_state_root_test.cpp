// The root of the interface's stored state: made once per process by uiSettings() or initializeUISettings(), saved
// and dropped by deinitializeUISettings(); its defaults on a fresh store, its first-start flag, the pinned fonts,
// which setters write at once, and stored values of other types, all read back with sqlite3.

#include "tests/support/test_main.h"
#include "tests/ui/settings/ui_state/ui_state_fixture.h"
#include "ui/coach_popups/coach_popup_id.h"
#include "ui/settings/effects_settings.h"
#include "ui/settings/main_widget_settings.h"
#include "ui/settings/objects_widget_settings.h"
#include "ui/settings/property_widget_settings.h"

#include <QSignalSpy>
#include <QStringList>
#include <QVariant>

#include <functional>

VZ_USE_TEST_MAIN(interface_application);

namespace ui_state_test {
namespace {

QString const storedFalse = QStringLiteral("000000010000");
QString const storedTrue = QStringLiteral("000000010001");

class UiStateRoot : public UiStateEngine
{
};

// A fresh store: the root's place is made, every default holds, and a save stores the first start as over while
// this run still says it is the first; the next run does not.
TEST_F(UiStateRoot, AFreshStoreGivesTheDefaultsAndTheFirstStartLastsTheRun)
{
    ui::settings::initializeUISettings();
    ui::settings::Settings* const made = state();
    ui::settings::initializeUISettings();
    EXPECT_EQ(state(), made) << "one root per process";
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM object s JOIN object u ON s.parent_id = u.id WHERE "
                                   "s.field_name = 'settings/ui_settings' AND u.field_name = 'ui_root' AND "
                                   "u.parent_id = 0;")),
              QStringLiteral("1"));

    EXPECT_TRUE(made->isFirstStart());
    EXPECT_TRUE(made->isFirstLogin());
    EXPECT_FALSE(made->enableSmallerMinimumWindowSize());
    EXPECT_FALSE(made->skipExitDialog());
    EXPECT_TRUE(made->pinnedFonts().isEmpty());
    ui::settings::MainWidgetSettings* const panels = made->mainWidgetSettings();
    EXPECT_TRUE(panels->scenePanelShown() && panels->layerPanelShown() && panels->settingsPanelShown() &&
                panels->videoCallsPanelShown());
    EXPECT_DOUBLE_EQ(panels->getSplittingManagerSizeRatio(), 0.7);
    EXPECT_FALSE(panels->isVideoToolBarExpanded());
    EXPECT_FALSE(panels->isCoachPopupViewed(ui::coach_popups::QuickstartTemplate));
    EXPECT_TRUE(made->objectsWidgetSettings()->mainSplitterValue().isEmpty());
    EXPECT_TRUE(made->propertyWidgetSettings()->showDeleteTitlePresetDialog());
    EXPECT_TRUE(made->propertyWidgetSettings()->effectsSettings()->sortByZOrder());

    ASSERT_TRUE(made->save(true));
    EXPECT_EQ(storedHex(made->ID(), QStringLiteral("is_first_start")), storedFalse);
    EXPECT_TRUE(made->isFirstStart()) << "the whole first run";

    nextRun();
    EXPECT_FALSE(state()->isFirstStart());
    EXPECT_TRUE(state()->isFirstLogin());
}

// Pinning a pinned font and unpinning one that is not pinned write and signal nothing; the list keeps pinning order.
TEST_F(UiStateRoot, PinnedFontsChangeOnlyWhenTheirStateChanges)
{
    int const rootId = state()->ID();
    QSignalSpy pins(state(), &ui::settings::Settings::pinnedFontChanged);
    state()->updatePinnedFont(QStringLiteral("Roboto"), true);
    state()->updatePinnedFont(QStringLiteral("Roboto"), true);
    state()->updatePinnedFont(QStringLiteral("DejaVu Sans"), true);
    EXPECT_EQ(pins.count(), 2);
    EXPECT_EQ(decodedValue(rootId, QStringLiteral("pinned_fonts")), QStringLiteral("Roboto,DejaVu Sans"));

    // A marker in the store shows whether a call saved: a save would write the list over it.
    QStringList const marker{QStringLiteral("marker")};
    ASSERT_TRUE(RawObject(rootId).setValue(QStringLiteral("pinned_fonts"), marker));
    state()->updatePinnedFont(QStringLiteral("DejaVu Sans"), true);
    state()->updatePinnedFont(QStringLiteral("roboto"), false);
    EXPECT_EQ(pins.count(), 2) << "names are compared with their case";
    EXPECT_EQ(decodedValue(rootId, QStringLiteral("pinned_fonts")), QStringLiteral("marker"));

    state()->updatePinnedFont(QStringLiteral("Roboto"), false);
    EXPECT_EQ(pins.count(), 3);
    nextRun();
    EXPECT_EQ(state()->pinnedFonts(), QStringList{QStringLiteral("DejaVu Sans")});
}

// Each root setter writes at once; the smaller minimum also signals, once per change.
TEST_F(UiStateRoot, RootSettersWriteAtOnce)
{
    ui::settings::Settings* const root = state();
    int const rootId = root->ID();
    QSignalSpy smaller(root, &ui::settings::Settings::enableSmallerMinimumWindowSizeChanged);
    root->setEnableSmallerMinimumWindowSize(false);
    EXPECT_EQ(smaller.count(), 0);
    root->setEnableSmallerMinimumWindowSize(true);
    root->setEnableSmallerMinimumWindowSize(true);
    EXPECT_EQ(smaller.count(), 1);
    root->setSkipExitDialog(true);
    root->setFirstLogin(false);
    EXPECT_EQ(storedHex(rootId, QStringLiteral("enable_smaller_minimum_window_size")), storedTrue);
    EXPECT_EQ(storedHex(rootId, QStringLiteral("skip_exit_dialog")), storedTrue);
    EXPECT_EQ(storedHex(rootId, QStringLiteral("is_first_login")), storedFalse);

    root->setSkipExitDialog(false);
    EXPECT_EQ(storedHex(rootId, QStringLiteral("skip_exit_dialog")), storedFalse);
}

// Values of other types where the root keeps its flags and fonts read as the defaults; the right type is read.
TEST_F(UiStateRoot, StoredValuesOfOtherTypesReadAsTheDefaults)
{
    int const rootId = state()->ID();
    ASSERT_TRUE(state()->save(true));
    struct Case
    {
        char const* key;
        QVariant stored;
        std::function<bool(ui::settings::Settings*)> holdsDefault;
    };
    Case const cases[] = {
        {"is_first_login", QVariant(QStringLiteral("no")), [](auto* s) { return s->isFirstLogin(); }},
        {"is_first_login", QVariant(0), [](auto* s) { return s->isFirstLogin(); }},
        {"skip_exit_dialog", QVariant(QStringLiteral("true")), [](auto* s) { return !s->skipExitDialog(); }},
        {"skip_exit_dialog", QVariant(1), [](auto* s) { return !s->skipExitDialog(); }},
        {"enable_smaller_minimum_window_size", QVariant(QStringList{QStringLiteral("true")}),
         [](auto* s) { return !s->enableSmallerMinimumWindowSize(); }},
        {"pinned_fonts", QVariant(5), [](auto* s) { return s->pinnedFonts().isEmpty(); }},
        {"pinned_fonts", QVariant(QStringLiteral("Roboto")), [](auto* s) { return s->pinnedFonts().isEmpty(); }},
        {"pinned_fonts", QVariant(QVariantList{QVariant(3), QVariant(QStringLiteral("Roboto"))}),
         [](auto* s) { return s->pinnedFonts() == QStringList{QStringLiteral("Roboto")}; }},
    };
    for (Case const& value : cases) {
        SCOPED_TRACE(value.key);
        // Written between runs: a running root would write its own values over it.
        nextRun();
        ASSERT_TRUE(RawObject(rootId).setValue(QString::fromLatin1(value.key), value.stored));
        EXPECT_TRUE(value.holdsDefault(state()));
        EXPECT_EQ(state()->ID(), rootId);
    }
}

} // namespace
} // namespace ui_state_test
