// The road of a new user for the entries whose source lives behind the network: an RTSP camera and a Motion-JPEG
// camera saved in the IP camera settings with their accounts, chosen under "IP Cameras", and an NDI sender that
// starts while the menu is open, chosen under "NDI® Input" once its name has taken the placeholder's place. Each
// picture shows in the composed live frame and in what gst-launch-1.0 reads from the virtual camera.

#include "libcore/media/ndi/find/explorer.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/video/source/info/ip_camera_info.h"
#include "libcore/video/source/info/ndi_source_info.h"
#include "tests/libcore/video/source/ip_camera/ip_camera_source_fixture.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/netns.h"
#include "tests/support/rtsp_camera.h"
#include "tests/ui/menu_entries.h"
#include "tests/ui/tools/presets/road/road_fixture.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/settings/tab_bar/tab_bar_header.h"
#include "ui/settings/tab_bar/tab_bar_view.h"
#include "ui/settings/view/ip_camera/ip_camera_view.h"

#include <QElapsedTimer>

#include <unistd.h>

// The NDI runtime announces its senders by multicast: the program starts itself again in a network namespace of
// its own with only lo up, so that nothing leaves the machine; the cameras and the sender it starts live there too.
VZ_TEST_MAIN(road_network)
{
    if (!test_support::enterPrivateNetwork(argc, argv))
        return 1;
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

VZ_USE_TEST_MAIN(road_network);

namespace network_road_test {

using namespace source_road_test;

// The counter pictures of the RTSP camera and of the NDI sender carry their number in a band across the middle;
// the number, whether the picture fills the frame or sits centred in it with its 4:3 shape.
std::optional<int> counterShown(QImage const& picture)
{
    if (picture.isNull())
        return std::nullopt;
    int number = test_support::movie_files::frameNumber(picture);
    if (number < 0) {
        int const width = picture.height() * 4 / 3;
        number = test_support::movie_files::frameNumber(
            picture.copy((picture.width() - width) / 2, 0, width, picture.height()));
    }
    return number >= 0 ? std::optional<int>(number) : std::nullopt;
}

// A counter picture as it was sent: its number reads, and the grey above the band is the sender's own mid grey,
// no longer blended with the noise the layer shows while the source connects.
Look counterPicture()
{
    Look const settledGrey = colourAt({0.5, 0.2}, qRgb(128, 128, 128));
    return [settledGrey](QImage const& picture, int tolerance) {
        return counterShown(picture) ? settledGrey(picture, tolerance) : QStringLiteral("no counter picture");
    };
}

// The rows of an open menu as a person reads them: a separator as "---", a greyed entry with " (disabled)".
QStringList rowsShown(QMenu const* menu)
{
    QStringList rows;
    for (QAction const* const action : menu->actions()) {
        if (!action->isVisible())
            continue;
        rows << (action->isSeparator()
                     ? QStringLiteral("---")
                     : action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (disabled)")));
    }
    return rows;
}

class NetworkRoad : public SourceRoad
{
protected:
    // Clicks the add-source button with the real pointer and runs `step` in the menu it opens; true once the menu
    // has closed again.
    bool inMenu(std::function<void(QMenu*)> const& step)
    {
        Menus::whenMenuOpens(step);
        QPoint const button = addSource->mapToGlobal(addSource->rect().center());
        if (!test_support::runXdotool({QStringLiteral("mousemove"), QString::number(button.x()),
                                       QString::number(button.y()), QStringLiteral("click"), QStringLiteral("1")}))
            return false;
        return test_support::eventuallyRunningEvents([] { return QApplication::activePopupWidget() == nullptr; },
                                                     12000);
    }

    // The counter climbs both in the live frame and in the camera's frames.
    void expectLiveCounter()
    {
        EXPECT_TRUE(numberClimbs([&] { return liveFrame(); }, counterShown, 5))
            << "the counter climbs in the live frame";
        EXPECT_TRUE(numberClimbs([&] { return reader->latest(); }, counterShown, 5))
            << "the counter climbs in the camera's frames";
    }

    // The names of the layer's playlist items, in order.
    QStringList playlistNames() const
    {
        QStringList names;
        auto const playlist = layer->player()->playlist();
        for (int const id : playlist->orderedIdentifiers())
            names << playlist->item(id)->name();
        return names;
    }
};

class RoadIpCameras : public NetworkRoad
{
};

// Cameras added on the Settings tab's IP camera view, typed into its editor as a user does.
class RoadIpCameraEditor : public NetworkRoad
{
protected:
    void TearDown() override
    {
        tab.reset();
        NetworkRoad::TearDown();
    }

    // Opens the tab when needed, clicks "Add IP Camera", fills the form and clicks Add; true once the editor has
    // closed again. The address is pasted whole, its account included.
    bool addInTheEditor(QString const& name, QString const& address, bool tcp)
    {
        if (!tab) {
            tab = std::make_unique<ui::settings::tab_bar::View>(true);
            tab->setWidget(new ui::settings::view::IpCamera(tab->header(), &facades->sources()));
            tab->resize(420, 600);
        }
        // Shown while it is used, then out of the pointer's way to the scene's button.
        tab->show();
        if (!QTest::qWaitForWindowExposed(tab.get()))
            return false;
        auto* const view = tab->findChild<ui::settings::view::IpCamera*>();
        clickOn(tab->findChild<ui::controls::FlatButton*>(QStringLiteral("addCamera")));
        if (!test_support::eventuallyRunningEvents([&] { return view->isEditorOpen(); }, 3000))
            return false;
        test_support::InterfaceEngine::settle(400);
        auto field = [&](char const* objectName) {
            return tab->findChild<ui::controls::LineEdit*>(QString::fromLatin1(objectName));
        };
        field("cameraName")->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(field("cameraName"), name);
        field("cameraUrl")->setFocus(Qt::MouseFocusReason);
        field("cameraUrl")->setText(address);
        emit field("cameraUrl")->textChanged();
        if (tcp)
            clickOn(tab->findChild<ui::controls::CheckBox*>(QStringLiteral("useTcp")));
        clickOn(tab->findChild<ui::controls::FlatButton*>(QStringLiteral("doneButton")));
        bool const closed = test_support::eventuallyRunningEvents([&] { return !view->isEditorOpen(); }, 3000);
        tab->hide();
        test_support::InterfaceEngine::settle(100);
        return closed;
    }

    static void clickOn(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        QPoint const centre = widget->rect().center();
        QCursor::setPos(widget->mapToGlobal(centre));
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, centre);
        QApplication::processEvents();
    }

    // Chooses the camera under "IP Cameras" with the real pointer.
    void choose(QString const& name)
    {
        layer->player()->playlist()->clear();
        test_support::InterfaceEngine::settle(50);
        ASSERT_TRUE(inMenu([&](QMenu* menu) { choosePath(menu, {"IP Cameras", name}); }));
        test_support::InterfaceEngine::settle(50);
        ASSERT_TRUE(Menus::playsFirstItem(layer));
    }

    std::unique_ptr<ui::settings::tab_bar::View> tab;
};
class RoadNdi : public NetworkRoad
{
};

// Two cameras as the settings keep what a user entered for them (an address, an account, the default buffering and
// transport): GStreamer's RTSP server with digest authentication showing its counter, and the Motion-JPEG server
// with Basic authentication showing a red picture with a green right half. Chosen under "IP Cameras" they play on
// the layer; a camera removed from the settings while the menu is open is chosen in vain and takes nothing away.
TEST_F(RoadIpCameras, AnRtspAndAMotionJpegCameraFromTheSettingsShow)
{
    test_support::RtspCameraOptions options;
    options.user = "operator";
    options.password = "d1gest-pw";
    test_support::RtspCamera rtsp(options);
    ip_camera_source_fixture::Camera mjpeg;
    if (HasFatalFailure())
        return;
    // The address carries only the token the server compares with the header, never the password itself.
    QString const token = QString::fromLatin1(QByteArray("viewer:m-jpeg-pw").toBase64());
    auto* const cameras = core::settings::globalSettings()->ipcamera();
    core::settings::IPCameraDescriptor const porch(QStringLiteral("Porch"), QString::fromStdString(rtsp.url()), 1000,
                                                   QStringLiteral("operator"), QStringLiteral("d1gest-pw"), true,
                                                   core::settings::IPCameraDescriptor::defaultCroppedRect(), false);
    core::settings::IPCameraDescriptor const garage(
        QStringLiteral("Garage"), mjpeg.url(("basic=" + token).toStdString()), 1000, QStringLiteral("viewer"),
        QStringLiteral("m-jpeg-pw"), true, core::settings::IPCameraDescriptor::defaultCroppedRect(), false);
    ASSERT_TRUE(cameras->addCamera(porch));
    ASSERT_TRUE(cameras->addCamera(garage));

    // The picture is 4:3: its halves' middles, whether it is fitted into the 16:9 frame or fills it.
    Look const redAndGreen = all(
        {colourAt({0.3, 0.5}, ip_camera_source_fixture::kCameraColour.rgb()), colourAt({0.7, 0.5}, qRgb(30, 200, 30))});
    QStringList menuRows;
    runOne({"ip camera mjpeg",
            info::Type::IpCamera,
            {},
            [&](QMenu* menu) {
                QMenu* const list = Menus::openSubmenu(menu, QStringLiteral("IP Cameras"));
                ASSERT_NE(list, nullptr);
                menuRows = rowsShown(list);
                EXPECT_TRUE(Menus::pointAtEntry(list, QStringLiteral("Garage"), true));
            },
            {},
            redAndGreen,
            10});
    EXPECT_EQ(menuRows, (QStringList{"Add new", "---", "Porch", "Garage"}));
    EXPECT_EQ(playlistNames(), QStringList{"Garage"});
    // The stream first asks without an account to learn the camera's scheme; the picture it then shows came
    // with the saved one.
    std::vector<std::string> const asked = mjpeg.authorizations("basic=");
    EXPECT_NE(std::find(asked.begin(), asked.end(), "Basic " + token.toStdString()), asked.end())
        << "the saved account reaches the camera";
    if (HasFatalFailure())
        return;

    runOne({"ip camera rtsp",
            info::Type::IpCamera,
            {},
            [](QMenu* menu) {
                choosePath(menu, {"IP Cameras", "Porch"});
            },
            {},
            counterPicture(),
            4});
    EXPECT_EQ(playlistNames(), QStringList{"Porch"});
    expectLiveCounter();
    if (HasFatalFailure())
        return;

    // The menu was built with "Garage" in it; the user removes it in the settings before choosing it.
    ASSERT_TRUE(inMenu([&](QMenu* menu) {
        QMenu* const list = Menus::openSubmenu(menu, QStringLiteral("IP Cameras"));
        ASSERT_NE(list, nullptr);
        cameras->removeCamera(QStringLiteral("Garage"));
        EXPECT_TRUE(Menus::pointAtEntry(list, QStringLiteral("Garage"), true));
    }));
    test_support::InterfaceEngine::settle(200);
    EXPECT_EQ(box->layerCount(), 1) << "no empty layer was added";
    EXPECT_EQ(playlistNames(), QStringList{"Porch"}) << "the playing camera stays";
    EXPECT_TRUE(Menus::playsFirstItem(layer));
    expectLiveCounter();
}

// A camera added in the editor, with its account in the pasted address and "Use TCP Streams" ticked: the menu
// offers it after "Add new", and it plays from a camera that takes TCP alone. A camera reached with a wrong digest
// password shows nothing, the program answering all the while.
TEST_F(RoadIpCameraEditor, AddedCameraPlaysOverTcpAndNotWithAWrongLogin)
{
    test_support::RtspCameraOptions tcpOnly;
    tcpOnly.user = "operator";
    tcpOnly.password = "d1gest-pw";
    tcpOnly.protocols = "tcp";
    test_support::RtspCamera tcpCamera(tcpOnly);
    test_support::RtspCameraOptions guarded;
    guarded.user = "operator";
    guarded.password = "right-pw";
    test_support::RtspCamera guardedCamera(guarded);
    if (HasFatalFailure())
        return;
    auto* const cameras = core::settings::globalSettings()->ipcamera();
    cameras->setCameras({});

    ASSERT_TRUE(
        addInTheEditor(QStringLiteral("Dock"), QString::fromStdString(tcpCamera.url("operator", "d1gest-pw")), true));
    ASSERT_EQ(cameras->cameraNames(), QStringList{"Dock"});
    core::settings::IPCameraDescriptor const dock = cameras->camera(QStringLiteral("Dock"));
    EXPECT_EQ(dock.url, QString::fromStdString(tcpCamera.url())) << "the account left the address";
    EXPECT_TRUE(dock.authorization);
    EXPECT_TRUE(dock.streamUsingTCP);

    QStringList menuRows;
    runOne({"ip camera from the editor over tcp",
            info::Type::IpCamera,
            {},
            [&](QMenu* menu) {
                QMenu* const list = Menus::openSubmenu(menu, QStringLiteral("IP Cameras"));
                ASSERT_NE(list, nullptr);
                menuRows = rowsShown(list);
                EXPECT_TRUE(Menus::pointAtEntry(list, QStringLiteral("Dock"), true));
            },
            {},
            counterPicture(),
            4});
    EXPECT_EQ(menuRows, (QStringList{"Add new", "---", "Dock"}));
    expectLiveCounter();
    if (HasFatalFailure())
        return;

    // A wrong password: the camera refuses the account, nothing plays, and the interface keeps answering.
    ASSERT_TRUE(addInTheEditor(QStringLiteral("Gate"),
                               QString::fromStdString(guardedCamera.url("operator", "wrong-pw")), false));
    choose(QStringLiteral("Gate"));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !guardedCamera.requests().empty(); }, 10000))
        << guardedCamera.output();

    QElapsedTimer answering;
    answering.start();
    test_support::InterfaceEngine::settle(1500);
    EXPECT_LT(answering.elapsed(), 5000) << "the event loop was held";
    EXPECT_EQ(guardedCamera.requestCount("PLAY"), 0);
    EXPECT_FALSE(counterShown(liveFrame())) << "no picture with a wrong password";
}

// A sender of the NDI stand-in's peer program, started while the "NDI® Input" list shows its placeholder: its name
// takes the placeholder's place in the open list, and chosen there its counter plays on the layer.
TEST_F(RoadNdi, ASenderStartedWhileTheMenuIsOpenIsListedChosenAndShows)
{
    ASSERT_NE(core::media::ndi::Explorer::instance(), nullptr);
    char const* const peer = std::getenv("VZ_NDI_PEER");
    ASSERT_NE(peer, nullptr) << "VZ_NDI_PEER names the sender program";
    QString const placeholder = QStringLiteral("No NDI® Inputs found (?)");
    std::string const name = "Road Sender " + std::to_string(::getpid());
    test_support::BackgroundProcess sender;
    QStringList before;
    QStringList listed;
    QString chosen;
    runOne({"ndi",
            info::Type::NDI,
            {},
            [&](QMenu* menu) {
                QMenu* const list = Menus::openSubmenu(menu, QStringLiteral("NDI® Input"));
                ASSERT_NE(list, nullptr);
                before = rowsShown(list);
                test_support::keepWidgetPicture(*list, QStringLiteral("road_ndi_menu_placeholder"));
                sender.start({peer, "send", "--name", name, "--fps", "30", "--start", "100"},
                             (QDir::homePath() + QStringLiteral("/ndi-sender.log")).toStdString());
                // The search runs once a second while a menu is open.
                bool const found = test_support::eventuallyRunningEvents(
                    [&] {
                        listed = rowsShown(list);
                        return listed.size() == 1 && listed.first().contains(QString::fromStdString(name));
                    },
                    10000);
                test_support::keepWidgetPicture(*list, QStringLiteral("road_ndi_menu_sender"));
                ASSERT_TRUE(found) << listed.join(" | ").toStdString() << "; " << sender.log();
                chosen = listed.first();
                EXPECT_TRUE(Menus::pointAtEntry(list, chosen, true));
            },
            {},
            counterPicture(),
            4});
    EXPECT_EQ(before, QStringList{placeholder});
    if (HasFatalFailure())
        return;
    auto const source = layer->player()->playlist()->item(layer->player()->playlist()->orderedIdentifiers().front());
    auto const ndi = source.dynamicCast<info::NDISourceInfo>();
    ASSERT_TRUE(ndi);
    EXPECT_EQ(ndi->ndiSourceName(), chosen) << "the full name the list showed";
    expectLiveCounter();
    sender.stop(2000);
}

} // namespace network_road_test
