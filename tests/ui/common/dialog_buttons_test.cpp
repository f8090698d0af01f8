/*
 * Checks the row of OK and Cancel buttons: its layout and captions, its click signals, its errors
 * for a button it was built without, and its behaviour when the language changes. The tests find
 * the buttons by their FlatButton style, Accent for OK and Second for Cancel, because captions
 * change during the language test. A small Translator supplies the other language. Some tests also
 * keep pictures of the buttons in different states.
 */
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/common/dialog_fixture.h"
#include "ui/common/dialog_buttons.h"
#include "ui/controls/flat_button.h"
#include "tests/ui/controls/themed_tooltip.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using namespace dialog_test;
using test_support::themedTooltip;
using ui::common::DialogButtons;
using ui::controls::FlatButton;

// A language in which the row's two captions read differently.
class Translator : public QTranslator
{
public:
    // The base class calls a translator without loaded messages empty, and Qt sends no language
    // change for an empty one, so without this override the buttons would never be told.
    bool isEmpty() const override { return false; }
    QString translate(char const* context, char const* source, char const*, int) const override
    {
        // A null string means "no translation here", so Qt goes on to other translators and
        // finally to the source text. Only the two captions in the context "Mix" are answered.
        if (QString::fromLatin1(context) != QLatin1String("Mix"))
            return QString();
        if (QString::fromLatin1(source) == QLatin1String("OK"))
            return QStringLiteral("Fertig");
        if (QString::fromLatin1(source) == QLatin1String("Cancel"))
            return QStringLiteral("Abbrechen");
        return QString();
    }
};

class DialogButtonsTest : public DialogTest
{
protected:
    // Returns the first child button of the given style, or null if the row was built without it;
    // callers that use the result directly must have asked for that button in the constructor.
    static FlatButton* button(DialogButtons& row, FlatButton::Style style)
    {
        for (FlatButton* b : row.findChildren<FlatButton*>())
            if (b->style() == style)
                return b;
        return nullptr;
    }
};

TEST_F(DialogButtonsTest, TheRowHoldsOkThenCancelWithTheirCaptionsAndTheFocusOnOk)
{
    QWidget host;
    // The host owns both the row and the layout and deletes them when it leaves scope, so neither
    // is deleted here.
    auto* const row = new DialogButtons(&host, DialogButtons::Ok | DialogButtons::Cancel);
    auto* const layout = new QHBoxLayout(&host);
    layout->addWidget(row);
    host.resize(300, 60);
    host.show();
    FlatButton* const ok = button(*row, FlatButton::Accent);
    FlatButton* const cancel = button(*row, FlatButton::Second);
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(themedTooltip(ok), "OK") << "the caption as themed tool tip";
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_EQ(themedTooltip(cancel), "Cancel") << "the caption as themed tool tip";
    EXPECT_LT(ok->x(), cancel->x());
    // The gap between OK's right edge and Cancel's left edge: with OK at x 100 and 84 wide, Cancel
    // would start at 200. The width is checked only as a minimum, which leaves room for longer
    // captions.
    EXPECT_EQ(cancel->x() - (ok->x() + ok->width()), 16);
    EXPECT_EQ(ok->height(), 32);
    EXPECT_GE(ok->width(), 84);
    // focusWidget() names the child chosen for the focus even while the window is not active, so
    // the check does not depend on the desktop activating it.
    EXPECT_EQ(row->focusWidget(), ok);
    EXPECT_EQ(row->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(row->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    test_support::keepPicture(picture(host), "dialog_buttons_normal");
    row->setOkButtonEnabled(false);
    EXPECT_FALSE(row->isOkButtonEnabled());
    test_support::keepPicture(picture(host), "dialog_buttons_ok_disabled");
}

TEST_F(DialogButtonsTest, EachButtonReportsItsClick)
{
    DialogButtons row(nullptr, DialogButtons::Ok | DialogButtons::Cancel);
    row.resize(300, 40);
    row.show();
    QSignalSpy oks(&row, &DialogButtons::okButtonClicked);
    QSignalSpy cancels(&row, &DialogButtons::cancelButtonClicked);
    test_support::pointerClick(button(row, FlatButton::Accent), Qt::LeftButton);
    EXPECT_EQ(oks.count(), 1);
    EXPECT_EQ(cancels.count(), 0);
    test_support::pointerClick(button(row, FlatButton::Second), Qt::LeftButton);
    // Only the left button counts as a click: after one left and one right click on Cancel its
    // count must still be 1.
    test_support::pointerClick(button(row, FlatButton::Second), Qt::RightButton);
    EXPECT_EQ(oks.count(), 1);
    EXPECT_EQ(cancels.count(), 1);
}

TEST_F(DialogButtonsTest, AMissingButtonIsAnErrorWithItsMessage)
{
    DialogButtons cancelOnly(nullptr, DialogButtons::Cancel);
    DialogButtons okOnly(nullptr, DialogButtons::Ok);
    EXPECT_EQ(cancelOnly.focusWidget(), nullptr);
    struct Case
    {
        // The calls capture the two rows by reference, which is fine because the rows are declared
        // first and outlive the list.
        std::function<void()> call;
        char const* message;
    } const cases[] = {
        {[&] { cancelOnly.setOkButtonEnabled(true); }, "No Ok button"},
        {[&] { cancelOnly.isOkButtonEnabled(); }, "No Ok button"},
        {[&] { cancelOnly.changeOkButtonText("Go"); }, "No Ok button"},
        {[&] { okOnly.changeCancelButtonText("Stop"); }, "No Cancel button"},
    };
    for (Case const& c : cases) {
        try {
            c.call();
            // Reached only if the call returned normally, which makes a silently ignored missing
            // button a failure. An exception of another type is not caught here and fails the test
            // through the framework.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (std::runtime_error const& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST_F(DialogButtonsTest, OnlyCaptionsTheCallerChangedSurviveALanguageChange)
{
    DialogButtons row(nullptr, DialogButtons::Ok | DialogButtons::Cancel);
    // The same text as now leaves the button translatable; another text keeps it.
    row.changeOkButtonText("OK");
    // This caption differs from the current one, so the row must treat it as the caller's and
    // leave it alone, although the translator has a word for Cancel.
    row.changeCancelButtonText("Later");
    Translator translator;
    QApplication::installTranslator(&translator);
    // The application passes the change on to its windows, and they to their children, through posted events.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(button(row, FlatButton::Accent)->text(), "Fertig");
    EXPECT_EQ(themedTooltip(button(row, FlatButton::Accent)), "Fertig");
    EXPECT_EQ(button(row, FlatButton::Second)->text(), "Later");
    EXPECT_EQ(themedTooltip(button(row, FlatButton::Second)), "Later");
    // With the translator gone the OK caption has to return to its source text, which shows that
    // it is looked up anew on each language change and not fixed at the first translation.
    QApplication::removeTranslator(&translator);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(button(row, FlatButton::Accent)->text(), "OK");
}

TEST_F(DialogButtonsTest, TheFlatButtonsInTheirStates)
{
    DialogButtons row(nullptr, DialogButtons::Ok | DialogButtons::Cancel);
    row.resize(220, 32);
    row.show();
    FlatButton* const ok = button(row, FlatButton::Accent);
    QImage const normal = picture(*ok);
    // Only the press is sent here; the release follows after the second picture, since a released
    // button would no longer show its pressed look.
    QTest::mousePress(ok, Qt::LeftButton);
    advance(150);
    QImage const pressed = picture(*ok);
    QTest::mouseRelease(ok, Qt::LeftButton);
    test_support::keepPicture(normal, "flat_button_accent_normal");
    test_support::keepPicture(pressed, "flat_button_accent_pressed");
    test_support::keepPicture(picture(*button(row, FlatButton::Second)), "flat_button_plain_normal");
    // Asks only that the two pictures differ somewhere; how the pressed button looks is left to
    // the kept pictures.
    EXPECT_NE(normal, pressed);
}

} // namespace
