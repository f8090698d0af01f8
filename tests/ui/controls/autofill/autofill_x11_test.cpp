#include "tests/support/test_main.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "ui/application.h"
#include "ui/controls/autofill/autofill_item.h"
#include "ui/controls/autofill/autofill_line_edit.h"
#include "ui/controls/autofill/autofill_line_edit_popup.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::controls::AutofillItem;
using ui::controls::AutofillLineEdit;

// Real input through the X server's test extension: keys go wherever the X server has put the keyboard focus, as a
// person's typing would.
bool xdotool(QStringList const& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The completion field on an X display of its own with no window manager, where nothing stops a window that asks
// for the keyboard from taking it.
class AutofillOnX11Test : public test_support::SteppedAnimations
{
protected:
    void SetUp() override
    {
        SteppedAnimations::SetUp();
        application = std::make_unique<ui::Application>();
        window = std::make_unique<QWidget>();
        window->setGeometry(100, 100, 300, 200);
        auto* const layout = new QVBoxLayout(window.get());
        field = new AutofillLineEdit();
        field->setFixedSize(240, 30);
        layout->addWidget(field);
        layout->addStretch();
        field->setAutofillItems({QStringLiteral("Apple"), QStringLiteral("Apricot"), QStringLiteral("Banana")});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // A click in the field, as a person gives a window without a window manager the keyboard.
        QPoint const inField = field->mapToGlobal(QPoint(20, 15));
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(inField.x()), QString::number(inField.y())}));
        ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([this] { return field->hasFocus() && window->isActiveWindow(); }, 5000));
    }

    void TearDown() override
    {
        window.reset();
        application.reset();
        SteppedAnimations::TearDown();
    }

    bool popupShown() const { return field->popup()->isVisible(); }

    QString highlighted() const
    {
        for (AutofillItem* const item : field->popup()->window()->findChildren<AutofillItem*>())
            if (item->isHover())
                return item->text();
        return QString();
    }

    // Gives the events the time to arrive, and the popup the time to close again if it is going to.
    static void settle() { QTest::qWait(400); }

    std::unique_ptr<ui::Application> application;
    std::unique_ptr<QWidget> window;
    AutofillLineEdit* field = nullptr;
};

TEST_F(AutofillOnX11Test, TheListStaysOpenWhileTheFieldKeepsTheKeys)
{
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("a")}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return field->text() == QStringLiteral("a"); }, 5000));
    settle();
    EXPECT_TRUE(popupShown()) << "the list stays open";
    EXPECT_TRUE(field->hasFocus()) << "the field keeps the focus";
    EXPECT_EQ(QApplication::activeWindow(), window.get());

    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("p")}));
    settle();
    EXPECT_EQ(field->text(), QStringLiteral("ap")) << "typing goes on in the field";
    EXPECT_TRUE(popupShown());

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Down")}));
    settle();
    EXPECT_EQ(highlighted(), QStringLiteral("Apple"));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Down")}));
    settle();
    EXPECT_EQ(highlighted(), QStringLiteral("Apricot"));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Up")}));
    settle();
    EXPECT_EQ(highlighted(), QStringLiteral("Apple"));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    settle();
    EXPECT_EQ(field->text(), QStringLiteral("Apple"));
    EXPECT_FALSE(popupShown()) << "taking an entry closes the list";
    EXPECT_TRUE(field->hasFocus());
}

} // namespace
