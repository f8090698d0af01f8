#include "tests/support/test_main.h"
#include "tests/ui/settings/ip_camera/ip_camera_fixture.h"

#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace ip_camera_test {

class IpCameraEditor : public IpCameraWidgets
{
};

// A new camera: empty name and address, 1000 ms, both boxes off, the login rolled in, "Add" and off.
TEST_F(IpCameraEditor, NewCameraOpensEmptyWithAddDisabled)
{
    Editor& form = openEditor();
    EXPECT_TRUE(form.isCreating());
    EXPECT_EQ(name()->text(), QString());
    EXPECT_EQ(url()->text(), QString());
    EXPECT_EQ(buffering()->text(), QStringLiteral("1000"));
    EXPECT_FALSE(access()->isChecked());
    EXPECT_FALSE(tcp()->isChecked());
    EXPECT_TRUE(roll()->isRolledIn());
    EXPECT_EQ(done()->text(), QStringLiteral("Add"));
    EXPECT_FALSE(done()->isEnabled());
}

// An edited camera shows every stored field and reads "Done"; desc() gives them back, the crop at its default.
TEST_F(IpCameraEditor, EditShowsTheStoredFields)
{
    IPCameraDescriptor stored = camera(QStringLiteral("Porch"), QStringLiteral("rtsp://10.0.0.5/live"));
    stored.timeBufferMs = 250;
    stored.authorization = true;
    stored.login = QStringLiteral("anna");
    stored.password = QStringLiteral("s3cret");
    stored.streamUsingTCP = true;
    stored.croppedRect = QRectF(0.1, 0.1, 0.5, 0.5);
    Editor& form = openEditor(stored);
    EXPECT_FALSE(form.isCreating());
    EXPECT_EQ(done()->text(), QStringLiteral("Done"));
    EXPECT_EQ(buffering()->text(), QStringLiteral("250"));
    EXPECT_TRUE(access()->isChecked());
    EXPECT_TRUE(tcp()->isChecked());
    ASSERT_EQ(loginFields().size(), 2);
    EXPECT_EQ(loginFields().at(0)->text(), QStringLiteral("anna"));
    EXPECT_EQ(loginFields().at(1)->echoMode(), ui::controls::EchoMode::Password);
    EXPECT_TRUE(done()->isEnabled());

    IPCameraDescriptor const read = form.desc();
    EXPECT_EQ(read.name, stored.name);
    EXPECT_EQ(read.url, stored.url);
    EXPECT_EQ(read.timeBufferMs, 250);
    EXPECT_EQ(read.login, stored.login);
    EXPECT_EQ(read.password, stored.password);
    EXPECT_TRUE(read.authorization);
    EXPECT_TRUE(read.streamUsingTCP);
    EXPECT_EQ(read.croppedRect, IPCameraDescriptor::defaultCroppedRect()) << "the crop is not the form's";
}

// Each field's rule, checked on the click: the field is marked and nothing is signalled, or the form is done.
TEST_F(IpCameraEditor, FieldTable)
{
    ASSERT_TRUE(group().addCamera(camera(QStringLiteral("Garage"))));
    struct Row
    {
        char const* opened; // the name the editor is opened over; empty for a new camera
        char const* name;
        char const* url;
        char const* buffering;
        char const* markedField; // empty when the form is done
    } const rows[] = {
        {"", "Cam", "rtsp://h/s", "1", ""},
        {"", "Cam", "rtsp://h/s", "600000", ""},
        {"", "Cam", "http://h/video.mjpg", "1000", ""},
        {"", "Cam", "rtsp://h/s", "0", "cameraBuffering"},
        {"", "Cam", "rtsp://h/s", "-5", "cameraBuffering"},
        {"", "Cam", "rtsp://h/s", "abc", "cameraBuffering"},
        {"", "Cam", "rtsp://h/s", "", "cameraBuffering"},
        {"", "Cam", "rtsp://h/s", "99999999999", "cameraBuffering"},
        // Another camera's name in any case is taken.
        {"", "Garage", "rtsp://h/s", "1000", "cameraName"},
        {"", "gArAgE", "rtsp://h/s", "1000", "cameraName"},
        // The camera's own name stays free, re-cased too.
        {"Cam", "cam", "rtsp://h/s", "1000", ""},
        {"Cam", "garage", "rtsp://h/s", "1000", "cameraName"},
        // Addresses the camera connector cannot open.
        {"", "Cam", "file:///dev/video0", "1000", "cameraUrl"},
        {"", "Cam", "/home/x/cam.mp4", "1000", "cameraUrl"},
        {"", "Cam", "RTSP://h/s", "1000", "cameraUrl"},
        {"", "Cam", "ftp://h/s", "1000", "cameraUrl"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " | " + row.url + " | " + row.buffering);
        Editor& form = openEditor(*row.opened ? camera(QString::fromUtf8(row.opened)) : IPCameraDescriptor());
        QSignalSpy doneSpy(&form, &Editor::editingDone);
        retype(name(), QString::fromUtf8(row.name));
        retype(url(), QString::fromUtf8(row.url));
        retype(buffering(), QString::fromUtf8(row.buffering));
        QString const marked = QString::fromLatin1(row.markedField);
        // A wrong buffering time turns the button off and is marked at once; the rest is found by the click.
        EXPECT_EQ(done()->isEnabled(), marked != QStringLiteral("cameraBuffering"));
        click(done());
        for (LineEdit* const field : {name(), url(), buffering()})
            EXPECT_EQ(field->isError(), field->objectName() == marked) << field->objectName().toStdString();
        EXPECT_EQ(doneSpy.count(), marked.isEmpty() ? 1 : 0);
    }
}

// The name's mark comes from the click, with the button on, and goes while typing; the address raises none while
// typed; the buffering time is marked as it is typed, since the button is off meanwhile.
TEST_F(IpCameraEditor, MarksComeFromTheClickAndGoWhileTyping)
{
    ASSERT_TRUE(group().addCamera(camera(QStringLiteral("Garage"))));
    Editor& form = openEditor();
    QSignalSpy doneSpy(&form, &Editor::editingDone);
    // Enabled with a taken name: the click finds it.
    type(name(), QStringLiteral("Garage"));
    type(url(), QStringLiteral("rtsp://h/s"));
    EXPECT_TRUE(done()->isEnabled());
    EXPECT_FALSE(name()->isError());
    click(done());
    EXPECT_TRUE(name()->isError());
    EXPECT_EQ(doneSpy.count(), 0);
    type(name(), QStringLiteral("2"));
    EXPECT_FALSE(name()->isError()) << "Garage2 is free";
    retype(url(), QStringLiteral("file:///x"));
    EXPECT_FALSE(url()->isError()) << "typing raises no mark on the address";
    retype(url(), QStringLiteral("rtsp://h/s"));
    retype(buffering(), QString());
    EXPECT_TRUE(buffering()->isError()) << "the buffering time is marked as it is typed";
    EXPECT_FALSE(done()->isEnabled());
    type(buffering(), QStringLiteral("500"));
    click(done());
    EXPECT_EQ(doneSpy.count(), 1);
}

// Ticking "Access required" with no login marks both login fields at once and turns Done off; unticking clears
// both marks.
TEST_F(IpCameraEditor, AccessRequiredWithAnEmptyLoginMarksBothFields)
{
    openEditor();
    type(name(), QStringLiteral("Cam"));
    type(url(), QStringLiteral("rtsp://h/s"));
    ASSERT_TRUE(done()->isEnabled());
    click(access());
    EXPECT_TRUE(access()->isChecked());
    ASSERT_EQ(loginFields().size(), 2);
    EXPECT_TRUE(loginFields().at(0)->isError());
    EXPECT_TRUE(loginFields().at(1)->isError());
    EXPECT_FALSE(done()->isEnabled());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return roll()->isRolledOut(); }, 3000));

    type(loginFields().at(0), QStringLiteral("anna"));
    EXPECT_FALSE(loginFields().at(0)->isError());
    EXPECT_TRUE(loginFields().at(1)->isError());
    click(access());
    EXPECT_FALSE(loginFields().at(0)->isError());
    EXPECT_FALSE(loginFields().at(1)->isError());
    EXPECT_TRUE(done()->isEnabled());
}

// A login in the address moves into the login form with "Access required" ticked; the address keeps the rest.
TEST_F(IpCameraEditor, CredentialsInTheAddressMoveIntoTheLoginForm)
{
    struct Row
    {
        char const* typed;
        char const* address;
        char const* login;
        char const* password;
    } const rows[] = {
        {"rtsp://u:p@host/", "rtsp://host/", "u", "p"},
        {"rtsp://admin:pa%40ss@10.0.0.7:554/stream?ch=1", "rtsp://10.0.0.7:554/stream?ch=1", "admin", "pa@ss"},
        {"http://viewer@cam.local/video.mjpg", "http://cam.local/video.mjpg", "viewer", ""},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.typed);
        Editor& form = openEditor();
        type(name(), QStringLiteral("Cam"));
        // Pasted whole, as an address usually arrives.
        url()->setFocus(Qt::MouseFocusReason);
        url()->setText(QString::fromUtf8(row.typed));
        emit url()->textChanged();
        QApplication::processEvents();
        EXPECT_EQ(url()->text(), QString::fromUtf8(row.address));
        EXPECT_TRUE(access()->isChecked());
        ASSERT_EQ(loginFields().size(), 2);
        EXPECT_EQ(loginFields().at(0)->text(), QString::fromUtf8(row.login));
        EXPECT_EQ(loginFields().at(1)->text(), QString::fromUtf8(row.password));
        IPCameraDescriptor const read = form.desc();
        EXPECT_FALSE(read.url.contains(QLatin1Char('@'))) << read.url.toStdString();
        EXPECT_TRUE(read.authorization);
    }
}

// The in-place add row, which nothing in the program places: its link asks for the edit form; there the editor's
// Add stores the camera and returns to the link, Cancel returns storing nothing.
TEST_F(IpCameraEditor, AddRowAddsInPlace)
{
    auto row = std::make_unique<ui::settings::view::ip_camera::AddCameraButton>(&sources());
    row->resize(420, 600);
    row->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(row.get()));
    QSignalSpy asked(row.get(), &ui::settings::view::common::IListItem::transToEditRequired);
    auto* const link = row->findChild<FlatButton*>(QStringLiteral("addCameraLink"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), QStringLiteral("Add IP Camera"));
    click(link);
    EXPECT_EQ(asked.count(), 1);
    EXPECT_FALSE(row->isEditForm()) << "the list decides";

    row->transToEditForm();
    ASSERT_TRUE(row->isEditForm());
    settle();
    EXPECT_FALSE(link->isVisible());
    auto in = [&](char const* name) { return row->findChild<LineEdit*>(QString::fromLatin1(name)); };
    type(in("cameraName"), QStringLiteral("Porch"));
    type(in("cameraUrl"), QStringLiteral("rtsp://h/s"));
    click(row->findChild<FlatButton*>(QStringLiteral("doneButton")));
    settle();
    EXPECT_FALSE(row->isEditForm());
    EXPECT_TRUE(link->isVisible());
    EXPECT_EQ(group().cameraNames(), QStringList{"Porch"});

    row->transToEditForm();
    settle();
    type(row->findChild<LineEdit*>(QStringLiteral("cameraName")), QStringLiteral("Other"));
    click(row->findChild<FlatButton*>(QStringLiteral("cancelButton")));
    settle();
    EXPECT_FALSE(row->isEditForm());
    EXPECT_EQ(group().cameraNames(), QStringList{"Porch"});
    row.reset();
    settle();
}

} // namespace ip_camera_test
