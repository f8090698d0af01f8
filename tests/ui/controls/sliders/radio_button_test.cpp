#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "ui/controls/radio_button.h"

#include <QHBoxLayout>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

VZ_USE_TEST_MAIN(sliders_widgets_application);

namespace {

using ui::controls::BaseButton;
using ui::controls::RadioButton;
using ui::controls::RadioButtonRelater;

// A row of radio buttons in a window, all of one group unless a test moves one.
class RadioButtonTest : public test_support::ThemedWidgets
{
protected:
    void makeGroup(int count)
    {
        group = std::make_shared<RadioButtonRelater>();
        window = std::make_unique<QWidget>();
        auto* const layout = new QHBoxLayout(window.get());
        for (int i = 0; i < count; ++i) {
            auto* const button = new RadioButton(QStringLiteral("Choice %1").arg(i + 1), group);
            layout->addWidget(button);
            buttons.push_back(button);
        }
        showTopLevel(window.get());
    }

    void TearDown() override
    {
        window.reset();
        ThemedWidgets::TearDown();
    }

    // 0 unchecked, 1 checked, 2 locked, as the state id shows it.
    std::vector<int> states() const
    {
        std::vector<int> ids;
        for (RadioButton const* const button : buttons) {
            int const id = button->locked() ? 2 : button->checked() ? 1 : 0;
            EXPECT_EQ(button->activatedStateId(), id);
            ids.push_back(id);
        }
        return ids;
    }

    std::shared_ptr<RadioButtonRelater> group;
    std::unique_ptr<QWidget> window;
    std::vector<RadioButton*> buttons;
};

// Checking one button of a group unchecks the one checked before; each click announces once, a click on the
// checked button announces again and keeps it checked.
TEST_F(RadioButtonTest, GroupKeepsOneChecked)
{
    makeGroup(3);
    QSignalSpy announced(group.get(), &RadioButtonRelater::radioButtonChecked);
    test_support::pointerClick(buttons[0]);
    EXPECT_EQ(states(), (std::vector<int>{1, 0, 0}));
    test_support::pointerClick(buttons[1]);
    EXPECT_EQ(states(), (std::vector<int>{0, 1, 0}));
    test_support::pointerClick(buttons[1]);
    EXPECT_EQ(states(), (std::vector<int>{0, 1, 0}));
    ASSERT_EQ(announced.count(), 3);
    EXPECT_EQ(announced.at(1).at(0).value<RadioButton*>(), buttons[1]);

    buttons[2]->setChecked(true);
    EXPECT_EQ(states(), (std::vector<int>{0, 0, 1})) << "setChecked tells the group too";
    EXPECT_EQ(announced.count(), 4);
    buttons[2]->setChecked(false);
    EXPECT_EQ(states(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(announced.count(), 4) << "unchecking is not announced";

    buttons[0]->setFocus();
    QTest::keyClick(buttons[0], Qt::Key_Space);
    EXPECT_EQ(states(), (std::vector<int>{1, 0, 0})) << "Space checks as a click does";
    QTest::keyClick(buttons[2], Qt::Key_Return);
    EXPECT_EQ(states(), (std::vector<int>{0, 0, 1})) << "so does Return";
    EXPECT_EQ(announced.count(), 6);
    buttons[2]->setChecked(false);
    buttons[0]->setChecked(true);
    stepAt(m_now + 1000); // the state fades end before the picture
    test_support::keepWidgetPicture(*window, QStringLiteral("radio_buttons_first_checked"));
}

// A locked button keeps its state against the group and clicks; a click on it is still a click. Checking or
// unchecking it lifts the lock.
TEST_F(RadioButtonTest, LockedButtonIgnoresGroupAndClicks)
{
    makeGroup(3);
    buttons[0]->setChecked(true);
    buttons[2]->lock();
    EXPECT_EQ(states(), (std::vector<int>{1, 0, 2}));
    buttons[1]->setChecked(true);
    EXPECT_EQ(states(), (std::vector<int>{0, 1, 2}));

    QSignalSpy announced(group.get(), &RadioButtonRelater::radioButtonChecked);
    QSignalSpy clicks(buttons[2], &BaseButton::clicked);
    test_support::pointerClick(buttons[2]);
    EXPECT_EQ(states(), (std::vector<int>{0, 1, 2}));
    QTest::keyClick(buttons[2], Qt::Key_Space);
    EXPECT_EQ(states(), (std::vector<int>{0, 1, 2})) << "nor does a key";
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(announced.count(), 0);
    stepAt(m_now + 1000); // the state fades end before the picture
    test_support::keepWidgetPicture(*window, QStringLiteral("radio_buttons_locked"));

    buttons[2]->setChecked(false);
    EXPECT_EQ(states(), (std::vector<int>{0, 1, 0}));
    buttons[2]->lock();
    buttons[2]->setChecked(true);
    EXPECT_EQ(states(), (std::vector<int>{0, 0, 1}));
}

// A button without a group is a check that clicks only set; moved to another group it answers only that one.
TEST_F(RadioButtonTest, AloneOrMovedToAnotherGroup)
{
    RadioButton alone(QStringLiteral("Alone"));
    EXPECT_EQ(alone.relater(), nullptr);
    alone.resize(alone.sizeHint());
    showTopLevel(&alone);
    test_support::pointerClick(&alone);
    EXPECT_TRUE(alone.checked());
    test_support::pointerClick(&alone);
    EXPECT_TRUE(alone.checked());

    makeGroup(2);
    auto const other = std::make_shared<RadioButtonRelater>();
    buttons[1]->setRelater(other);
    EXPECT_EQ(buttons[1]->relater(), other);
    buttons[1]->setChecked(true);
    buttons[0]->setChecked(true);
    EXPECT_EQ(states(), (std::vector<int>{1, 1})) << "the old group no longer reaches it";
    RadioButton third(QStringLiteral("Third"), other);
    third.setChecked(true);
    EXPECT_EQ(states(), (std::vector<int>{1, 0}));

    buttons[1]->setRelater(nullptr);
    buttons[1]->setChecked(true);
    third.setChecked(true);
    EXPECT_TRUE(buttons[1]->checked());
}

// The size is that of the icon and the text; a longer text asks for more room.
TEST_F(RadioButtonTest, TextSetsTheSize)
{
    RadioButton button(QStringLiteral("A"));
    QSize const small = button.sizeHint();
    EXPECT_GE(small.height(), 16) << "the icon's height";
    button.setText(QStringLiteral("A much longer choice"));
    EXPECT_EQ(button.text(), QStringLiteral("A much longer choice"));
    EXPECT_GT(button.sizeHint().width(), small.width() + 50);
    EXPECT_EQ(button.minimumSizeHint(), button.sizeHint());
}

} // namespace
