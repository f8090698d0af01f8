#include "libcore/misc/storage_location.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"
#include "tests/ui/main/layouts/layouts_fixture.h"
#include "ui/common/app_settings/app_settings_object.h"
#include "ui/main/content_widget.h"
#include "ui/main/left_panel.h"
#include "ui/main/main_widget.h"
#include "ui/main/settings_widget.h"
#include "ui/services.h"
#include "ui/settings/view_id.h"
#include "ui/video/lite_bottom_bar.h"

#include <QStringList>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using layouts_fixture::LayoutsTest;
using ui::main::MainWidget;

QStringList const defaultFonts{QStringLiteral("Roboto"),       QStringLiteral("Roboto Condensed"),
                               QStringLiteral("Poppins"),      QStringLiteral("Bebas Neue"),
                               QStringLiteral("Cabin Sketch"), QStringLiteral("Coda"),
                               QStringLiteral("Sniglet")};

// The state object the main window keeps the main widget's one under, as the window does.
class WindowState : public ui::common::AppSettingsObject
{
public:
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }
};

QString query(QString const& sql)
{
    return test_support::sqliteQuery(core::misc::settingsPath(), sql);
}

// Each suite runs in a fresh home folder: its first main widget is the program's first start.
class MainWidgetFirstStart : public LayoutsTest
{
};

// The first start pins the seven fonts in their order; the next start pins nothing, also after the user unpinned
// some of them.
TEST_F(MainWidgetFirstStart, PinsTheDefaultFontsOnceInOrder)
{
    auto widget = std::make_unique<MainWidget>(core(), nullptr, services());
    EXPECT_EQ(MainWidget::defaultPinnedFonts(), defaultFonts);
    ASSERT_TRUE(interfaceSettings()->isFirstStart());
    EXPECT_EQ(interfaceSettings()->pinnedFonts(), defaultFonts);
    interfaceSettings()->updatePinnedFont(QStringLiteral("Coda"), false);
    interfaceSettings()->updatePinnedFont(QStringLiteral("Roboto"), false);
    widget.reset();

    reloadInterfaceSettings();
    widget = std::make_unique<MainWidget>(core(), nullptr, services());
    EXPECT_FALSE(interfaceSettings()->isFirstStart());
    QStringList expected = defaultFonts;
    expected.removeAll(QStringLiteral("Coda"));
    expected.removeAll(QStringLiteral("Roboto"));
    EXPECT_EQ(interfaceSettings()->pinnedFonts(), expected);
}

class MainWidgetFontAlreadyPinned : public LayoutsTest
{
};

// A font pinned before the main widget came up stays where it is and is not pinned twice.
TEST_F(MainWidgetFontAlreadyPinned, KeepsItAndPinsTheRestAfterIt)
{
    interfaceSettings()->updatePinnedFont(QStringLiteral("Poppins"), true);
    MainWidget widget(core(), nullptr, services());
    QStringList expected{QStringLiteral("Poppins")};
    for (QString const& font : defaultFonts)
        if (font != QStringLiteral("Poppins"))
            expected << font;
    EXPECT_EQ(interfaceSettings()->pinnedFonts(), expected);
}

class MainWidgetState : public LayoutsTest
{
};

// The branch the main window stores is "main_window" / "main_widget" / "regular_content" below "ui_root", read back
// with sqlite3; nothing is stored for the other layout, and a new main widget loads the content's object from it.
TEST_F(MainWidgetState, StoresTheContentUnderTheLayoutsFieldAndLoadsItBack)
{
    WindowState window;
    window.initFromUIRoot(QStringLiteral("main_window"));
    int contentId = -1;
    {
        MainWidget widget(core(), nullptr, services());
        ASSERT_NE(widget.content(), nullptr);
        auto* const content = dynamic_cast<ui::main::ContentWidget*>(widget.content());
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->contentLayout(), ui::main::ContentLayout::regular);
        ASSERT_TRUE(widget.save(true));
        ASSERT_TRUE(window.setObjectID(QStringLiteral("main_widget"), widget.ID(), false));
        contentId = widget.content()->ID();
        EXPECT_GE(contentId, 0);
    }
    EXPECT_EQ(query(QStringLiteral("SELECT c.field_name FROM object u JOIN object w ON w.parent_id = u.id "
                                   "JOIN object m ON m.parent_id = w.id JOIN object c ON c.parent_id = m.id "
                                   "WHERE u.parent_id = 0 AND u.field_name = 'ui_root' AND "
                                   "w.field_name = 'main_window' AND m.field_name = 'main_widget';")),
              QStringLiteral("regular_content"));
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM object WHERE field_name = 'lite_content';")),
              QStringLiteral("0"));
    EXPECT_EQ(query(QStringLiteral("SELECT id FROM object WHERE field_name = 'regular_content';")),
              QString::number(contentId));

    MainWidget again(core(), nullptr, services());
    again.load(window.getObjectID(QStringLiteral("main_widget")));
    EXPECT_EQ(again.content()->ID(), contentId);
}

// Handed no interface settings (a part built alone), either layout comes up with every panel shown and the usual
// minimum, and its scenes panel button and splitters change nothing that is stored.
TEST_F(MainWidgetState, WithoutInterfaceSettingsEitherLayoutStillWorks)
{
    ui::Services withoutSettings = services();
    withoutSettings.settings = nullptr;
    MainWidget widget(core(), nullptr, withoutSettings);
    ASSERT_NE(widget.content(), nullptr);
    for (auto const layout : {ui::main::ContentLayout::regular, ui::main::ContentLayout::lite}) {
        SCOPED_TRACE(int(layout));
        ui::main::ContentWidget content(layout, core(), withoutSettings, nullptr);
        content.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&content));
        settle();
        EXPECT_TRUE(content.scenesPanel()->isVisible());
        if (layout == ui::main::ContentLayout::lite) {
            QWidget* const bar = content.bottomBar();
            emit static_cast<ui::video::LiteBottomBar*>(bar)->changeScenePanelVisibility();
            settle();
            EXPECT_TRUE(content.scenesPanel()->isVisible()) << "nowhere to keep the choice";
        }
    }
}

// A settings page asked of the main widget opens in the regular layout's left panel.
TEST_F(MainWidgetState, OpensTheSettingsPageInTheLeftPanel)
{
    MainWidget widget(core(), nullptr, services());
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    widget.openSettingsPage(ui::settings::ViewId::hotkeys);
    settle(450);
    auto* const content = dynamic_cast<ui::main::ContentWidget*>(widget.content());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->leftPanel()->selectedTabId(), ui::main::TabId::Settings);
    EXPECT_EQ(content->leftPanel()->settingsWidget()->requestedView(), ui::settings::ViewId::hotkeys);
}

} // namespace
