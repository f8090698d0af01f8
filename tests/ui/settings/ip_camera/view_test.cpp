#include "tests/support/files_holding.h"
#include "tests/support/test_main.h"
#include "tests/ui/settings/ip_camera/ip_camera_fixture.h"
#include "ui/settings/common/empty_list_state_widget.h"

#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace ip_camera_test {

using ui::settings::view::ip_camera::Item;

class IpCameraView : public IpCameraWidgets
{
protected:
    QList<Item*> rows() const
    {
        QList<Item*> shown;
        for (Item* const row : frame->findChildren<Item*>())
            if (!row->isHidden())
                shown << row;
        return shown;
    }
    QStringList rowNames() const
    {
        QStringList names;
        for (Item* const row : rows())
            names << row->info().name;
        return names;
    }
    // A click on the row's face, away from its buttons, reaches the row through its panel.
    static void clickRow(Item* row)
    {
        auto* const panel = row->findChild<QWidget*>(QStringLiteral("ipCameraPanel"));
        ASSERT_NE(panel, nullptr);
        QPoint const spot(panel->width() / 3, panel->height() / 2);
        QCursor::setPos(panel->mapToGlobal(spot));
        QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, spot);
        QApplication::processEvents();
    }
    // The cameras the source menu lists, as the sources facade offers them.
    QStringList offered()
    {
        QStringList names;
        for (core::facade::IpCameraSource const& camera : sources().ipCameras())
            names << camera.id;
        return names;
    }
    QWidget* emptyNotice() const { return part<QWidget>("noCameras"); }
    FlatButton* addButton() const { return part<FlatButton>("addCamera"); }

    // The editor has slid in (or out) and what the stack dropped is gone.
    bool waitEditor(ui::settings::view::IpCamera& view, bool open)
    {
        bool const reached = test_support::eventuallyRunningEvents(
            [&] { return view.isEditorOpen() == open && (open == (frame->findChild<Editor*>() != nullptr)); }, 3000);
        settle(350);
        return reached;
    }
};

// No camera: the notice in place of the list; adding the first swaps them, and the row is the stored camera.
TEST_F(IpCameraView, AddingTheFirstCameraReplacesTheNotice)
{
    auto& view = openView();
    EXPECT_EQ(frame->header()->text(), QStringLiteral("IP Camera Settings"));
    EXPECT_TRUE(emptyNotice()->isVisible());
    EXPECT_TRUE(rows().isEmpty());

    click(addButton());
    ASSERT_TRUE(waitEditor(view, true));
    EXPECT_EQ(frame->header()->text(), QStringLiteral("Add IP Camera"));
    // A language change sets the editor's title again (a stale text shows it ran).
    frame->header()->setText(QStringLiteral("stale"));
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(qApp, &change);
    settle();
    EXPECT_EQ(frame->header()->text(), QStringLiteral("Add IP Camera"));
    type(name(), QStringLiteral("Porch"));
    type(url(), QStringLiteral("rtsp://10.0.0.5/live"));
    click(done());
    ASSERT_TRUE(waitEditor(view, false));
    EXPECT_EQ(frame->header()->text(), QStringLiteral("IP Camera Settings"));
    ASSERT_EQ(group().cameraNames(), QStringList{"Porch"});
    EXPECT_EQ(group().cameras().first().url, QStringLiteral("rtsp://10.0.0.5/live"));
    EXPECT_EQ(group().cameras().first().timeBufferMs, 1000);
    EXPECT_FALSE(emptyNotice()->isVisible());
    EXPECT_EQ(rowNames(), QStringList{"Porch"});
}

// Saving an edit, renamed, replaces the record found by the old name and keeps the crop the camera had; the rows
// follow in stored order.
TEST_F(IpCameraView, EditingKeepsTheCropAndReplacesByTheOldName)
{
    IPCameraDescriptor porch = camera(QStringLiteral("Porch"));
    QRectF const crop(0.25, 0.125, 0.5, 0.5);
    porch.croppedRect = crop;
    ASSERT_TRUE(group().addCamera(porch));
    ASSERT_TRUE(group().addCamera(camera(QStringLiteral("Garage"))));
    auto& view = openView();
    ASSERT_EQ(rowNames(), (QStringList{"Porch", "Garage"}));

    clickRow(rows().first());
    ASSERT_TRUE(waitEditor(view, true));
    EXPECT_EQ(frame->header()->text(), QStringLiteral("Edit IP Camera"));
    EXPECT_EQ(name()->text(), QStringLiteral("Porch"));
    retype(name(), QStringLiteral("Front door"));
    click(tcp());
    click(done());
    ASSERT_TRUE(waitEditor(view, false));
    EXPECT_EQ(group().cameraNames(), (QStringList{"Front door", "Garage"}));
    IPCameraDescriptor const stored = group().camera(QStringLiteral("Front door"));
    EXPECT_EQ(stored.croppedRect, crop);
    EXPECT_TRUE(stored.streamUsingTCP);
    EXPECT_EQ(rowNames(), (QStringList{"Front door", "Garage"}));
    EXPECT_EQ(offered(), (QStringList{"Front door", "Garage"})) << "the source menu follows the rename";
}

// Back with the editor open closes it unsaved and keeps the tab; a second Back leaves the tab. Cancel too stores
// nothing.
TEST_F(IpCameraView, BackClosesTheEditorFirstThenLeaves)
{
    ASSERT_TRUE(group().addCamera(camera(QStringLiteral("Porch"))));
    auto& view = openView();
    QSignalSpy leaving(&view, &ui::settings::ViewWidget::backRequested);
    clickRow(rows().first());
    ASSERT_TRUE(waitEditor(view, true));
    retype(name(), QStringLiteral("Changed"));
    emit frame->header()->backClicked();
    ASSERT_TRUE(waitEditor(view, false));
    EXPECT_EQ(leaving.count(), 0);
    EXPECT_EQ(group().cameraNames(), QStringList{"Porch"});
    emit frame->header()->backClicked();
    EXPECT_EQ(leaving.count(), 1);

    click(addButton());
    ASSERT_TRUE(waitEditor(view, true));
    type(name(), QStringLiteral("New"));
    type(url(), QStringLiteral("rtsp://h/s"));
    click(cancel());
    ASSERT_TRUE(waitEditor(view, false));
    EXPECT_EQ(group().cameraNames(), QStringList{"Porch"});
}

// The delete button removes its camera without a question; a camera removed elsewhere leaves the list too.
TEST_F(IpCameraView, DeleteAndOutsideRemovalLeaveTheList)
{
    ASSERT_TRUE(group().addCamera(camera(QStringLiteral("Porch"))));
    ASSERT_TRUE(group().addCamera(camera(QStringLiteral("Garage"))));
    ASSERT_TRUE(group().addCamera(camera(QStringLiteral("Shed"))));
    openView();
    ASSERT_EQ(rows().size(), 3);
    emit rows().at(1)->deletedClicked();
    settle();
    EXPECT_EQ(group().cameraNames(), (QStringList{"Porch", "Shed"}));
    EXPECT_EQ(rowNames(), (QStringList{"Porch", "Shed"}));
    EXPECT_EQ(offered(), (QStringList{"Porch", "Shed"})) << "the source menu follows the removal";

    group().removeCamera(QStringLiteral("Porch"));
    settle();
    EXPECT_EQ(rowNames(), QStringList{"Shed"});
    // A row whose camera went meanwhile removes nothing else.
    Item* const stale = rows().first();
    group().setCameras({camera(QStringLiteral("Other"))});
    emit stale->deletedClicked();
    settle();
    EXPECT_EQ(group().cameraNames(), QStringList{"Other"});
}

// A password typed into the editor, or pasted within the address, is stored protected: no file of the test's
// home, nor the dump of a settings database, holds it in clear, and the stored address holds no login.
TEST_F(IpCameraView, PasswordsAreNeverStoredInClear)
{
    auto& view = openView();
    QString const secret = QStringLiteral("Zq7-camera-secret");
    click(part<FlatButton>("addCamera"));
    ASSERT_TRUE(waitEditor(view, true));
    type(name(), QStringLiteral("Porch"));
    url()->setText(QStringLiteral("rtsp://anna:") + secret + QStringLiteral("@10.0.0.5/live"));
    emit url()->textChanged();
    click(done());
    ASSERT_TRUE(waitEditor(view, false));
    ASSERT_EQ(group().cameraNames(), QStringList{"Porch"});
    IPCameraDescriptor const stored = group().cameras().first();
    EXPECT_EQ(stored.url, QStringLiteral("rtsp://10.0.0.5/live"));
    EXPECT_EQ(stored.login, QStringLiteral("anna"));
    EXPECT_EQ(stored.password, secret);
    EXPECT_TRUE(stored.authorization);
    settle();
    EXPECT_EQ(test_support::filesHolding(qEnvironmentVariable("VZ_TEST_HOME"), secret.toUtf8()), QStringList());
}

// A name of 300 characters is cut by the row; the tab keeps its width.
TEST_F(IpCameraView, LongNameDoesNotWidenTheTab)
{
    ASSERT_TRUE(group().addCamera(camera(QString(300, QChar(0x6771)))));
    openView();
    EXPECT_LE(frame->minimumSizeHint().width(), 420);
    EXPECT_EQ(frame->width(), 420);
}

// The facade refuses what the store must not hold: an address the connector cannot open, a record that names no
// stored camera; a refused change keeps the old record whole.
TEST_F(IpCameraView, FacadeRefusesWhatItCannotOpen)
{
    EXPECT_FALSE(sources().addIpCamera(camera(QStringLiteral("File"), QStringLiteral("file:///tmp/x"))));
    EXPECT_FALSE(sources().addIpCamera(camera(QStringLiteral("Path"), QStringLiteral("/dev/video0"))));
    ASSERT_TRUE(sources().addIpCamera(camera(QStringLiteral("Porch"))));
    EXPECT_FALSE(sources().changeIpCamera(QStringLiteral("Nobody"), camera(QStringLiteral("X"))));
    EXPECT_FALSE(sources().changeIpCamera(QStringLiteral("Porch"), camera(QStringLiteral("Porch"), QString())));
    EXPECT_EQ(group().cameraNames(), QStringList{"Porch"});
    EXPECT_EQ(group().cameras().first().url, camera(QString()).url);
}

} // namespace ip_camera_test
