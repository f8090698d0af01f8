// The webcam's name typed into the settings page's General view reaches camera applications: the engine root's own
// virtual device activates the camera-extension program on a PipeWire session of the test's own, and pw-dump, as
// any client of the session, reads the camera node's description. The row's edit button, the field and the Edit
// button are used through the X server's pointer and keyboard, as a person does.

#include "core/facade/outputs.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "tests/support/pictures.h"
#include "tests/support/pw_dump.h"
#include "tests/support/test_main.h"
#include "tests/support/ui_services.h"
#include "tests/ui/video/panel/camera_session.h"
#include "tests/ui/video/panel/x_pointer.h"
#include "tests/ui/x_keys.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/panel.h"
#include "ui/settings/page.h"
#include "ui/settings/tab_bar.h"
#include "ui/settings/view/general/bottom_panel.h"
#include "ui/settings/virtual_webcams/item_form.h"
#include "ui/settings/virtual_webcams/items_list.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

VZ_USE_TEST_MAIN(interface_application);

namespace general_camera_test {

using video_panel_fixture::clickAt;
using video_panel_fixture::waitUntil;
using Clock = std::chrono::steady_clock;

class GeneralViewCamera : public camera_session::CameraSession
{
protected:
    GeneralViewCamera() : CameraSession("webcam-name") {}

    void TearDown() override
    {
        // The page was built on a plain pointer to the facades, so it ends before the base class
        // takes its session down.
        page.reset();
        CameraSession::TearDown();
    }

    // Looks the node up again at each call, so it can be polled; a node that is not listed gives
    // an empty text.
    QString description() const
    {
        return test_support::listedNodeProperties(nodeName).value("node.description").toString();
    }

    // In screen coordinates, because the X pointer knows nothing of widgets. The place is worked
    // out at each call, so a widget that has moved since gives a new point.
    static QPoint centreOf(QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }

    std::unique_ptr<ui::settings::Page> page;
};

TEST_F(GeneralViewCamera, ANameTypedInTheFormDescribesTheCameraNodeWithinTwoSeconds)
{
    // Everything below reads this node, so the test stops here when it does not come.
    ASSERT_TRUE(waitUntil([&] { return nodePublished(); }, 30000)) << "the camera's node never appeared";
    // The default name has to be in place first; otherwise the new description could not be told
    // from a late first one.
    ASSERT_TRUE(waitUntil([&] { return description() == QStringLiteral("Vezmora Virtual Webcam"); }, 10000))
        << description().toStdString();

    page = std::make_unique<ui::settings::Page>(facades.get(), test_support::uiServices());
    page->setGeometry(0, 0, 480, 1000);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    page->showView(ui::settings::ViewId::general);
    auto* const list =
        page->findChild<ui::settings::virtual_webcams::ItemsList*>(QStringLiteral("generalVirtualWebcams"));
    ASSERT_NE(list, nullptr);
    auto* const row = list->findChild<ui::controls::Panel*>(QStringLiteral("webcamPanel"));
    ASSERT_NE(row, nullptr);
    // During the slide the row can already count as visible while it lies outside the page, so its
    // centre must be inside the page's rectangle too.
    ASSERT_TRUE(waitUntil([&] {
        return row->isVisible() && page->rect().contains(page->mapFromGlobal(centreOf(row)));
    })) << "the row is not on the page";
    QTest::qWait(400); // the slide to the view is over, so the row stays where the pointer goes

    // The pointer over the row shows its edit button.
    ASSERT_TRUE(video_panel_fixture::xdotool(
        {QStringLiteral("mousemove"), QString::number(centreOf(row).x()), QString::number(centreOf(row).y())}));
    QWidget* edit = nullptr;
    // The search is repeated until the hover has brought the button out. It goes by class name and
    // visibility, and the last visible match is the one kept.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* const child : row->findChildren<QWidget*>())
            if (child->isVisible() && child->inherits("ui::controls::IconedButton"))
                edit = child;
        return edit != nullptr;
    })) << "no edit button over the row";
    test_support::keepWidgetPicture(*page, QStringLiteral("general_webcam_row_hovered"));
    ASSERT_TRUE(clickAt(centreOf(edit)));

    auto* const form = page->findChild<ui::settings::virtual_webcams::ItemForm*>(QStringLiteral("virtualWebcamForm"));
    ASSERT_NE(form, nullptr);
    auto* const field = form->findChild<ui::controls::LineEdit*>(QStringLiteral("cameraName"));
    ASSERT_TRUE(waitUntil([&] { return form->isVisible() && field->isVisible(); })) << "the form did not open";
    // The form opens with the name now in force, not with an empty field.
    EXPECT_EQ(field->text(), QStringLiteral("Vezmora Virtual Webcam"));
    QTest::qWait(400);

    ASSERT_TRUE(clickAt(centreOf(field)));
    // Typed keys go to whatever has the focus, so none are sent before the field has it.
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }, 3000)) << "the field took no focus";
    // Empties the field first; otherwise the new name would be mixed with the old one.
    ASSERT_TRUE(test_support::pressKeys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}));
    ASSERT_TRUE(test_support::runXdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("Studio 2")}));
    // The keys arrive as X events, so the text is complete only after the event loop has handled
    // them all.
    ASSERT_TRUE(waitUntil([&] { return field->text() == QStringLiteral("Studio 2"); }, 3000))
        << field->text().toStdString();

    auto* const panel = page->findChild<ui::settings::view::general::BottomPanel*>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    ASSERT_TRUE(clickAt(centreOf(panel->actionButton())));
    // Taken once the click has been sent, so the measured time includes storing the name as well
    // as publishing it.
    auto const told = Clock::now();
    // Storing is checked apart from the description, so a failure tells whether the page or the
    // camera node lost the name.
    ASSERT_TRUE(
        waitUntil([&] { return root->settings()->general()->virtualWebcamName() == QStringLiteral("Studio 2"); }, 3000))
        << "the Edit click stored nothing";
    EXPECT_TRUE(waitUntil([&] { return description() == QStringLiteral("Studio 2"); }, 2000))
        << description().toStdString();
    // Each look at the description runs through pw-dump, hence the extra 500 ms on top of the two
    // seconds.
    EXPECT_LT(Clock::now() - told, std::chrono::seconds(2) + std::chrono::milliseconds(500))
        << "the description came later than two seconds (with pw-dump's own time)";
    EXPECT_TRUE(waitUntil([&] { return !panel->isVisible(); })) << "the page did not come back";
    // Only the description may change: the node is looked up by its name, and a node no longer
    // listed would give an empty text here.
    EXPECT_EQ(test_support::listedNodeProperties(nodeName).value("node.name").toString().toStdString(), nodeName);
}

} // namespace general_camera_test
