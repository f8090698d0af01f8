#pragma once

// The video panel on a real engine root with the test's own virtual-camera driver (the test says which processes
// read the camera) and a real interface application object for the theme and the icons; menus are driven with
// the real pointer through the X test extension.

#include "tests/support/fake_browser.h"
#include "tests/support/pictures.h"
#include "tests/ui/interface_engine.h"
#include "tests/ui/video/panel/x_pointer.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/tabs/context_button.h"
#include "ui/video/video_panel.h"
#include "tests/support/ui_services.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace video_panel_fixture {

struct MenuEntry
{
    QString text;
    bool enabled = true;
};

inline QList<MenuEntry> entriesOf(QMenu* menu)
{
    QList<MenuEntry> entries;
    for (QAction* const action : menu->actions())
        if (!action->isSeparator())
            entries.append({action->text(), action->isEnabled()});
    return entries;
}

inline QStringList textsOf(QList<MenuEntry> const& entries)
{
    QStringList texts;
    for (MenuEntry const& entry : entries)
        texts.append(entry.text);
    return texts;
}

// Clicks the entry with that text in the open menu; false when there is none.
inline bool choose(QMenu* menu, QString const& text)
{
    for (QAction* const action : menu->actions()) {
        if (action->text() == text)
            return clickAt(menu->mapToGlobal(menu->actionGeometry(action).center()));
    }
    return false;
}

class VideoPanelTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override { startInterface(); }

    void TearDown() override
    {
        panel.reset();
        host.reset();
        stopInterface();
    }

    // The panel as the lite layout builds it, shown near the bottom of the screen so that menus open above and
    // below it alike.
    void showPanel(bool captions = false)
    {
        host = std::make_unique<QWidget>();
        panel =
            std::make_unique<ui::video::VideoPanel>(core(), ui::video::VideoPanelConfig{true, captions}, services(),
                                                    host.get());
        QSize const size = panel->sizeHint();
        host->setGeometry(200, 400, size.width() + 20, size.height() + 20);
        panel->setGeometry(10, 10, size.width(), size.height());
        // As the lite layout colours it.
        panel->setColor(application->themeManager()->currentTheme()->backgroundMiddle());
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        QTest::qWait(150);
    }

    ui::controls::FlatButton* flatButton(bool stream) const
    {
        for (auto* const button : panel->findChildren<ui::controls::FlatButton*>(QString(), Qt::FindDirectChildrenOnly))
            if ((button->text() == QStringLiteral("Stream")) == stream)
                return button;
        return nullptr;
    }
    ui::controls::FlatButton* streamButton() const { return flatButton(true); }
    ui::controls::FlatButton* snapshotButton() const { return flatButton(false); }
    ui::controls::tabs::ContextButton* foldersButton() const
    {
        return panel->findChild<ui::controls::tabs::ContextButton*>(QString(), Qt::FindDirectChildrenOnly);
    }

    // Opens a menu with a real click on the widget (button 1 left, 3 right); while it is open `inMenu` sees it
    // (the menu runs its own loop) and closes it or chooses an entry. Returns the entries seen.
    QList<MenuEntry> openMenu(QWidget* widget, int button, std::function<void(QMenu*)> const& inMenu,
                              QString const& picture = {})
    {
        QList<MenuEntry> entries;
        MenuWatch const watch([&](QMenu* menu) {
            QTest::qWait(200);
            entries = entriesOf(menu);
            if (!picture.isEmpty())
                test_support::keepWidgetPicture(*menu, picture);
            inMenu(menu);
            if (menu->isVisible())
                QTest::qWait(200);
        });
        EXPECT_TRUE(widget);
        if (!widget)
            return entries;
        EXPECT_TRUE(clickAt(widget->mapToGlobal(widget->rect().center()), button));
        EXPECT_TRUE(waitUntil([&] { return watch.seen() && !QApplication::activePopupWidget(); }));
        QTest::qWait(50);
        return entries;
    }

    QList<MenuEntry> openStreamMenu(std::function<void(QMenu*)> const& inMenu, QString const& picture = {})
    {
        return openMenu(streamButton(), 3, inMenu, picture);
    }

    static void dismiss(QMenu* menu) { menu->close(); }

    static std::function<void(QMenu*)> choosing(QString const& text)
    {
        return [text](QMenu* menu) {
            if (!choose(menu, text)) {
                ADD_FAILURE() << "no entry " << text.toStdString();
                menu->close();
            }
        };
    }

    std::unique_ptr<QWidget> host;
    std::unique_ptr<ui::video::VideoPanel> panel;
};

} // namespace video_panel_fixture
