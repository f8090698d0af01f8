// The General view as the settings page hosts it: the webcam's row under the General settings, its edit button
// sliding the name form in with the bottom panel, the panel's and the header's buttons acting on the form, and the
// page coming back with the row showing the name in force.

#include "core/facade/outputs.h"
#include "tests/support/test_main.h"
#include "tests/ui/language_change.h"
#include "tests/ui/settings/general_page_fixture.h"
#include "tests/ui/when_ready.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/panel.h"
#include "ui/settings/page.h"
#include "ui/settings/tab_bar.h"
#include "ui/settings/tab_bar/tab_bar_header.h"
#include "ui/settings/view/general/bottom_panel.h"
#include "ui/settings/view_widget.h"
#include "ui/settings/virtual_webcams/item_form.h"
#include "ui/settings/virtual_webcams/items_list.h"

#include <QCursor>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace general_view_test {

using ui::controls::LineEdit;
using ui::settings::view::general::BottomPanel;
using ui::settings::virtual_webcams::ItemForm;
using ui::settings::virtual_webcams::ItemsList;

class GeneralView : public general_page_fixture::GeneralPage
{
protected:
    void TearDown() override
    {
        settings.reset();
        GeneralPage::TearDown();
    }

    void makeSettings()
    {
        settings = std::make_unique<ui::settings::Page>(core(), services());
        settings->setGeometry(0, 0, 480, 900);
        settings->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(settings.get()));
        settings->showView(ui::settings::ViewId::general);
        settle(400);
        ASSERT_EQ(settings->currentView(), ui::settings::ViewId::general);
        ASSERT_NE(form(), nullptr);
        ASSERT_NE(bottomPanel(), nullptr);
    }

    QWidget* generalFrame() const { return settings->tabBar()->pageOf(ui::settings::ViewId::general); }
    ItemForm* form() const { return settings->findChild<ItemForm*>(QStringLiteral("virtualWebcamForm")); }
    LineEdit* nameField() const { return form()->findChild<LineEdit*>(QStringLiteral("cameraName")); }
    BottomPanel* bottomPanel() const { return generalFrame()->findChild<BottomPanel*>(); }
    ui::settings::tab_bar::Header* header() const
    {
        return generalFrame()->findChild<ui::settings::tab_bar::Header*>();
    }
    ui::controls::Panel* webcamRow() const
    {
        return settings->findChild<ItemsList*>(QStringLiteral("generalVirtualWebcams"))
            ->findChild<ui::controls::Panel*>(QStringLiteral("webcamPanel"));
    }
    QString actionText() const
    {
        auto* const button = qobject_cast<ui::controls::FlatButton*>(bottomPanel()->actionButton());
        return button ? button->text() : QString();
    }
    bool formShown() const { return form()->isVisible() && bottomPanel()->isVisible(); }

    // The row's edit button, as the user uses it; the view slides the form in.
    void openFormFromTheRow()
    {
        ui::controls::Panel* const row = webcamRow();
        ASSERT_NE(row, nullptr);
        emit row->editClicked();
        settle(400);
        ASSERT_TRUE(formShown());
    }

    // The pointer over the button first, as a person's: the buttons act on a release over them.
    static void click(QWidget* button)
    {
        QPoint const centre = button->rect().center();
        QPoint const global = button->mapToGlobal(centre);
        QCursor::setPos(global);
        // The X server moves the pointer on its own time; the button asks where it is.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == global; }, 5000));
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, centre);
        settle(400);
    }

    void clickAction() { click(bottomPanel()->actionButton()); }

    void retype(QString const& text)
    {
        LineEdit* const field = nameField();
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    std::unique_ptr<ui::settings::Page> settings;
};

// The row shows the stored name; its edit button opens the form titled for editing it with the action "Edit",
// the bottom panel shown; a second request meanwhile is ignored; an accepted name brings the page back, whose row
// shows it.
TEST_F(GeneralView, TheRowsEditOpensTheFormAndAnAcceptedNameComesBackInTheRow)
{
    ASSERT_TRUE(core()->outputs().setCameraName(QStringLiteral("Studio 2")));
    ASSERT_NO_FATAL_FAILURE(makeSettings());
    EXPECT_FALSE(bottomPanel()->isVisible()) << "no panel under the settings page";
    EXPECT_EQ(header()->text(), QStringLiteral("General Settings"));
    ASSERT_NE(webcamRow(), nullptr);
    auto rows = settings->findChildren<ui::settings::virtual_webcams::Item*>();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->deviceName(), QStringLiteral("Studio 2"));

    ASSERT_NO_FATAL_FAILURE(openFormFromTheRow());
    EXPECT_EQ(header()->text(), QStringLiteral("Edit Virtual Webcam"));
    EXPECT_EQ(actionText(), QStringLiteral("Edit"));
    EXPECT_EQ(nameField()->text(), QStringLiteral("Studio 2"));

    retype(QStringLiteral("Typed"));
    emit webcamRow()->editClicked();
    settle(400);
    EXPECT_EQ(nameField()->text(), QStringLiteral("Typed")) << "a request while the form is open is ignored";

    retype(QStringLiteral("Studio 3"));
    clickAction();
    EXPECT_EQ(general()->virtualWebcamName(), QStringLiteral("Studio 3"));
    EXPECT_FALSE(bottomPanel()->isVisible());
    EXPECT_EQ(header()->text(), QStringLiteral("General Settings"));
    settle();
    rows = settings->findChildren<ui::settings::virtual_webcams::Item*>();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->deviceName(), QStringLiteral("Studio 3"));
}

// Back and Cancel in the form close it without storing; Back on the settings page leaves the tab.
TEST_F(GeneralView, BackAndCancelCloseTheFormWithoutStoringAndBackThenLeaves)
{
    ASSERT_TRUE(core()->outputs().setCameraName(QStringLiteral("Studio 2")));
    ASSERT_NO_FATAL_FAILURE(makeSettings());
    struct Row
    {
        char const* what;
        std::function<QWidget*()> button;
    } const rows[] = {
        {"header's Back", [this] { return header()->backButton(); }},
        {"panel's Cancel", [this] { return bottomPanel()->cancelButton(); }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(openFormFromTheRow());
        retype(QStringLiteral("Other"));
        click(row.button());
        EXPECT_FALSE(bottomPanel()->isVisible());
        EXPECT_EQ(header()->text(), QStringLiteral("General Settings"));
        EXPECT_EQ(general()->virtualWebcamName(), QStringLiteral("Studio 2"));
        EXPECT_EQ(settings->currentView(), ui::settings::ViewId::general) << "still on the General tab";
    }
    click(header()->backButton());
    EXPECT_EQ(settings->currentView(), ui::settings::ViewId::none) << "back to the selector";
}

// An empty name shows the warning, puts the field in its error look and keeps the form open with the stored name.
TEST_F(GeneralView, AnEmptyNameIsRefusedWithTheWarningAndTheFormStaysOpen)
{
    ASSERT_TRUE(core()->outputs().setCameraName(QStringLiteral("Studio 2")));
    ASSERT_NO_FATAL_FAILURE(makeSettings());
    ASSERT_NO_FATAL_FAILURE(openFormFromTheRow());
    retype(QString());
    QString warning;
    test_support::WhenReady const answer([] { return general_page_fixture::shownWarning() != nullptr; },
                                         [&warning] {
                                             auto* const dialog = general_page_fixture::shownWarning();
                                             warning = dialog->message();
                                             dialog->reject();
                                         });
    clickAction();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !warning.isEmpty(); }, 5000));
    EXPECT_EQ(warning, QStringLiteral("Name field can not be blank."));
    settle(100);
    EXPECT_TRUE(nameField()->isError());
    EXPECT_TRUE(formShown());
    EXPECT_EQ(general()->virtualWebcamName(), QStringLiteral("Studio 2"));
    // The next keystroke takes the error look away.
    QTest::keyClicks(nameField(), QStringLiteral("S"));
    EXPECT_FALSE(nameField()->isError());
}

// A language change while the form is open titles it in the new language and keeps the form's action text, which
// the bottom panel would otherwise put back to its own default; back on the page, the page's title.
TEST_F(GeneralView, ALanguageChangeRetitlesTheOpenFormAndKeepsItsAction)
{
    ASSERT_TRUE(core()->outputs().setCameraName(QStringLiteral("Studio 2")));
    ASSERT_NO_FATAL_FAILURE(makeSettings());
    ASSERT_NO_FATAL_FAILURE(openFormFromTheRow());
    test_support::TextsTranslator german({{"VirtualWebcamsDialog|Edit Virtual Webcam", "Webcam bearbeiten"},
                                          {"Mix|Edit", "Bearbeiten"},
                                          {"SettingsDialog|General Settings", "Allgemein"}});
    QCoreApplication::installTranslator(&german);
    test_support::changeLanguage();
    settle();
    EXPECT_EQ(header()->text(), QStringLiteral("Webcam bearbeiten"));
    EXPECT_EQ(actionText(), QStringLiteral("Bearbeiten"));
    click(header()->backButton());
    EXPECT_EQ(header()->text(), QStringLiteral("Allgemein"));
    QCoreApplication::removeTranslator(&german);
    test_support::changeLanguage();
}

} // namespace general_view_test
