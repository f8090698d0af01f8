#pragma once

// The call-link panel alone, with contacts made by hand, animations on the test's clock, and its link label's
// context menu driven as a person drives it.

#include "libcore/im/contact.h"
#include "tests/ui/menu_entries.h"
#include "tests/ui/themed_widgets.h"
#include "tests/ui/video/menu_pointer.h"
#include "ui/containers/roll_frame/roll_frame.h"
#include "ui/controls/plain_text.h"
#include "ui/im/video_call/link_presenter.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>

#include <functional>
#include <memory>

namespace link_presenter_test {

class LinkPresenterFixture : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        host = std::make_unique<QWidget>();
        host->resize(400, 300);
        panel = new ui::im::video_call::LinkPresenter(host.get());
        panel->setGeometry(0, 0, 400, 150);
        showTopLevel(host.get());
    }

    void TearDown() override
    {
        host.reset();
        ThemedWidgets::TearDown();
    }

    QLabel* linkLabel() const { return panel->findChild<QLabel*>(QStringLiteral("linkPresenterLink")); }
    QString message() const
    {
        auto* const text = panel->findChild<ui::controls::PlainText*>(QStringLiteral("linkPresenterMessage"));
        return text ? text->text() : QString();
    }
    ui::containers::RollFrame* rollFrame() const { return panel->findChild<ui::containers::RollFrame*>(); }
    // Shown and rolled all the way out.
    bool isOut() const { return panel->isVisible() && rollFrame()->isRolledOut() && rollFrame()->height() > 0; }

    // The link's context menu as the window system asks for it; the step sees the menu once it is up (its entries
    // by text) and may trigger one; the menu is closed afterwards unless the step closed it. False when no menu
    // came up.
    bool withContextMenu(std::function<void(QMenu&)> step)
    {
        test_support::WhenMenuOpens const whenOpen([&](QMenu* menu) {
            step(*menu);
            if (menu->isVisible())
                menu->close();
        });
        QLabel* const label = linkLabel();
        QPoint const at = label->rect().center();
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, label->mapToGlobal(at));
        QApplication::sendEvent(label, &request);
        return whenOpen.ran();
    }

    static QAction* entry(QMenu& menu, QString const& text) { return test_support::menuEntry(&menu, text); }

    // Select All, then Copy, through the menu.
    void selectAllAndCopy()
    {
        ASSERT_TRUE(withContextMenu([](QMenu& menu) {
            QAction* const all = entry(menu, QStringLiteral("Select All"));
            ASSERT_TRUE(all);
            all->trigger();
        }));
        ASSERT_TRUE(withContextMenu([](QMenu& menu) {
            QAction* const copy = entry(menu, QStringLiteral("Copy"));
            ASSERT_TRUE(copy);
            ASSERT_TRUE(copy->isEnabled()) << "the whole link is selected";
            copy->trigger();
        }));
    }

    std::unique_ptr<QWidget> host;
    ui::im::video_call::LinkPresenter* panel = nullptr;
    std::shared_ptr<core::im::Contact> const bea = std::make_shared<core::im::Contact>(7, QStringLiteral("Bea Stone"));
    std::shared_ptr<core::im::Contact> const cy = std::make_shared<core::im::Contact>(8, QStringLiteral("Cy Park"));
};

} // namespace link_presenter_test
