#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/im/contact_book/contact_bar.h"

#include <QHBoxLayout>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace contact_book_test {

using ui::im::ContactBar;

class ContactBarTest : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        bar = std::make_unique<ContactBar>();
        bar->resize(260, 60);
        showTopLevel(bar.get());
        menu = bar->findChild<ui::controls::IconedButton*>(QStringLiteral("contactBarMenuButton"));
        add = bar->findChild<ui::controls::FlatButton*>(QStringLiteral("contactBarAddButton"));
        title = bar->findChild<ui::controls::PlainText*>(QStringLiteral("contactBarTitle"));
        ASSERT_TRUE(menu && add && title);
    }

    void TearDown() override
    {
        bar.reset();
        ThemedWidgets::TearDown();
    }

    std::unique_ptr<ContactBar> bar;
    ui::controls::IconedButton* menu = nullptr;
    ui::controls::FlatButton* add = nullptr;
    ui::controls::PlainText* title = nullptr;
};

// Each button reports its own click once and nothing else.
TEST_F(ContactBarTest, ButtonsReportTheirClicks)
{
    QSignalSpy menuSpy(bar.get(), &ContactBar::requiredShowContactMenu);
    QSignalSpy addSpy(bar.get(), &ContactBar::addButtonClicked);
    struct Case
    {
        QWidget* button;
        int menuClicks;
        int addClicks;
    };
    for (Case const c : {Case{menu, 1, 0}, Case{add, 1, 1}, Case{menu, 2, 1}}) {
        test_support::pointerClick(c.button, Qt::LeftButton, Qt::NoModifier, c.button->rect().center());
        EXPECT_EQ(menuSpy.count(), c.menuClicks);
        EXPECT_EQ(addSpy.count(), c.addClicks);
    }
}

// The title joins its two texts with a space; the bar stands on white in either theme.
TEST_F(ContactBarTest, TextsAndWhiteGround)
{
    EXPECT_EQ(title->text(), QStringLiteral("Chats [BETA]"));
    EXPECT_EQ(add->text(), QStringLiteral("+ Add"));
    EXPECT_EQ(add->size(), QSize(56, 24));
    for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
        test_support::useTheme(*application, theme);
        QImage const picture = bar->grab().toImage();
        EXPECT_EQ(QColor(picture.pixel(picture.width() / 2, 2)), QColor(Qt::white)) << theme.toStdString();
    }
}

// Minimized, only the menu button shows and the right margin is gone; the other margins stay. Back in full mode the
// title and the add button return with the right margin of 14 points, the add button at the bar's right edge.
TEST_F(ContactBarTest, MinimizedModeShowsTheMenuButtonAlone)
{
    auto* const layout = qobject_cast<QHBoxLayout*>(bar->layout());
    ASSERT_TRUE(layout);
    QPoint const menuAt = menu->pos();
    for (bool const minimized : {true, false, true, false}) {
        bar->setMinimizedMode(minimized);
        QApplication::processEvents();
        SCOPED_TRACE(minimized);
        EXPECT_EQ(layout->contentsMargins(), QMargins(19, 15, minimized ? 0 : 14, 14));
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(title->isVisible(), !minimized);
        EXPECT_EQ(add->isVisible(), !minimized);
        EXPECT_EQ(menu->pos(), menuAt);
        if (!minimized)
            EXPECT_EQ(add->geometry().right(), bar->width() - 14 - 1);
    }
}

} // namespace contact_book_test
