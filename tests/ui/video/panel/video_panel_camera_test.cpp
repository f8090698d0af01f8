// The stream menu over a real reader of the virtual camera: the engine root's own virtual device activates the
// camera-extension program on a PipeWire session of the test's own, and gst-launch-1.0's pipewiresrc reads the
// camera's node as any application would.

#include "core/core/core.h"
#include "core/video/driver/system_extension_installer.h"
#include "tests/support/pipewire_stack.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/panel/camera_reader.h"
#include "tests/ui/video/panel/video_panel_fixture.h"

#include <QDir>

#include <unistd.h>

#include <cmath>
#include <string>

VZ_USE_TEST_MAIN(interface_application);

namespace video_panel_camera_test {

using namespace video_panel_fixture;

using camera_reader::CameraReader;

class VideoPanelCamera : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int run = 0;
        std::string const tag = std::to_string(::getpid()) + "-" + std::to_string(++run);
        bundleId = "test.vezmora.panel-" + tag;
        nodeName = "vezmora-test-panel-" + tag;
        stack = std::make_unique<test_support::PipeWireStack>();
        qputenv("VZ_CAMERA_EXTENSION_ID", QByteArray::fromStdString(bundleId));
        qputenv("VZ_CAMERA_NODE_NAME", QByteArray::fromStdString(nodeName));
        qputenv("VZ_CAMERA_EXTENSION_PROGRAM", qgetenv("VZ_CAMERA_EXTENSION_BINARY"));
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
        root = std::make_unique<core::Core>();
        application->setCore(root.get());
    }

    void TearDown() override
    {
        reader.reset();
        panel.reset();
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ui::settings::deinitializeUISettings();
        application->setCore(nullptr);
        root.reset();
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
        // The extension is stopped and its autostart entry removed, as "vezmora --deactivateCamExt" does.
        core::video::driver::SystemExtensionInstaller installer(QString::fromStdString(bundleId), nullptr);
        installer.uninstallWaitComplete();
        stack.reset();
    }

    bool nodePublished()
    {
        QProcess list;
        list.start(QStringLiteral("pw-cli"), {QStringLiteral("ls"), QStringLiteral("Node")});
        if (!list.waitForFinished(10000))
            return false;
        return list.readAllStandardOutput().contains(QByteArray::fromStdString("\"" + nodeName + "\""));
    }

    void showPanel()
    {
        host = std::make_unique<QWidget>();
        host->setGeometry(200, 400, 560, 60);
        panel =
            std::make_unique<ui::video::VideoPanel>(root.get(), ui::video::VideoPanelConfig{true, false}, host.get());
        panel->setGeometry(10, 10, panel->sizeHint().width(), 40);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        QTest::qWait(150);
    }

    ui::controls::FlatButton* streamButton() const
    {
        for (auto* const button : panel->findChildren<ui::controls::FlatButton*>())
            if (button->text() == QStringLiteral("Stream"))
                return button;
        return nullptr;
    }

    QList<MenuEntry> openStreamMenu(std::function<void(QMenu*)> const& inMenu, QString const& picture = {})
    {
        QList<MenuEntry> entries;
        MenuWatch const watch([&](QMenu* menu) {
            QTest::qWait(200);
            entries = entriesOf(menu);
            if (!picture.isEmpty())
                test_support::keepWidgetPicture(*menu, picture);
            inMenu(menu);
        });
        auto* const button = streamButton();
        EXPECT_TRUE(button);
        if (!button)
            return entries;
        EXPECT_TRUE(clickAt(button->mapToGlobal(button->rect().center()), 3));
        EXPECT_TRUE(waitUntil([&] { return watch.seen() && !QApplication::activePopupWidget(); }, 20000));
        QTest::qWait(50);
        return entries;
    }

    static std::function<void(QMenu*)> choosing(QString const& text)
    {
        return [text](QMenu* menu) {
            if (!choose(menu, text)) {
                ADD_FAILURE() << "no entry " << text.toStdString();
                menu->close();
            }
        };
    }

    std::string bundleId;
    std::string nodeName;
    std::unique_ptr<test_support::PipeWireStack> stack;
    std::unique_ptr<ui::Application> application;
    std::unique_ptr<core::Core> root;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<ui::video::VideoPanel> panel;
    std::unique_ptr<CameraReader> reader;
};

// The reader is listed by its process's name with the size and rate it opened; pausing the driver's streams holds
// its frames and resuming lets the scene flow again; a reader that ends mid-menu breaks nothing.
TEST_F(VideoPanelCamera, APipeWireReaderIsListedAndPausedFromTheMenu)
{
    ASSERT_TRUE(waitUntil([&] { return nodePublished(); }, 30000)) << "the camera's node never appeared";
    showPanel();
    reader = std::make_unique<CameraReader>(nodeName, QDir::homePath() + QStringLiteral("/reader"));
    int const pid = reader->pid();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitUntil(
        [&] {
            for (auto const& client : root->clientsInfo())
                if (client.pid == pid && client.width > 0)
                    return true;
            return false;
        },
        20000))
        << "the reader never reached the engine: " << reader->log() << [&] {
               std::string seen;
               for (auto const& client : root->clientsInfo())
                   seen += " pid " + std::to_string(client.pid) + " " + std::to_string(client.width) + "x" +
                           std::to_string(client.height) + "@" + std::to_string(client.fps);
               return seen + " (reader " + std::to_string(pid) + ")";
           }();
    ASSERT_TRUE(waitUntil([&] { return reader->frames() > 3; }, 20000)) << reader->log();
    QImage const scene = reader->latest();

    auto const listed =
        openStreamMenu(choosing(QStringLiteral("Pause driver streams")), QStringLiteral("stream_menu_camera_reader"));
    EXPECT_TRUE(textsOf(listed).contains(QStringLiteral("gst-launch-1.0 | RES 1280 x 720 | FPS 60.0")))
        << textsOf(listed).join(QStringLiteral("; ")).toStdString();
    EXPECT_FALSE(root->isStreamingEnabled());

    // Held: no frame reaches the reader while the driver's streams are paused. (The camera's own waiting picture
    // comes only while the program's sink is stopped, which a pause does not do: the reader keeps the last frame.)
    QTest::qWait(1000);
    int const held = reader->frames();
    QTest::qWait(3000);
    EXPECT_EQ(reader->frames(), held) << "frames went on while paused";
    test_support::keepPicture(scene, QStringLiteral("camera_reader_scene"));
    test_support::keepPicture(reader->latest(), QStringLiteral("camera_reader_paused"));

    openStreamMenu(choosing(QStringLiteral("Resume driver streams")));
    EXPECT_TRUE(root->isStreamingEnabled());
    EXPECT_TRUE(waitUntil([&] { return reader->frames() > held + 2; }, 10000)) << "the scene flows again";
    test_support::keepPicture(reader->latest(), QStringLiteral("camera_reader_resumed"));

    // The reader ends while the menu lists it; its entry chosen afterwards breaks nothing.
    auto const last = openStreamMenu([&](QMenu* menu) {
        reader->kill();
        QTest::qWait(300);
        EXPECT_TRUE(choose(menu, QStringLiteral("gst-launch-1.0 | RES 1280 x 720 | FPS 60.0")));
    });
    EXPECT_EQ(last.size(), 2);
    EXPECT_TRUE(waitUntil([&] { return root->clientsInfo().empty(); }, 20000));
}

} // namespace video_panel_camera_test
