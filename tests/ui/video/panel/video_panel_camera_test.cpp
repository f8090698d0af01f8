// The stream menu over a real reader of the virtual camera: the engine root's own virtual device activates the
// camera-extension program on a PipeWire session of the test's own, and gst-launch-1.0's pipewiresrc reads the
// camera's node as any application would.

#include "tests/support/test_main.h"
#include "tests/ui/video/panel/camera_reader.h"
#include "tests/ui/video/panel/camera_session.h"
#include "tests/ui/video/panel/video_panel_fixture.h"
#include "tests/support/ui_services.h"

#include <QDir>

#include <cmath>
#include <string>

VZ_USE_TEST_MAIN(interface_application);

namespace video_panel_camera_test {

using namespace video_panel_fixture;

using camera_reader::CameraReader;

class VideoPanelCamera : public camera_session::CameraSession
{
protected:
    VideoPanelCamera() : CameraSession("panel") {}

    void TearDown() override
    {
        reader.reset();
        panel.reset();
        host.reset();
        CameraSession::TearDown();
    }

    void showPanel()
    {
        host = std::make_unique<QWidget>();
        host->setGeometry(200, 400, 560, 60);
        // No key is pressed here: the panel has no shortcut manager.
        panel = std::make_unique<ui::video::VideoPanel>(facades.get(), ui::video::VideoPanelConfig{true, false},
                                                        test_support::uiServices(), host.get());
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
    // The rate is the one the reader's frames come at, measured by the camera: about the engine's 30.
    QString const readerEntry = [&] {
        for (QString const& text : textsOf(listed))
            if (text.startsWith(QStringLiteral("gst-launch-1.0 | RES 1280 x 720 | FPS ")))
                return text;
        return QString();
    }();
    ASSERT_FALSE(readerEntry.isEmpty()) << textsOf(listed).join(QStringLiteral("; ")).toStdString();
    EXPECT_NEAR(readerEntry.section(QStringLiteral("FPS "), 1).toDouble(), 30.0, 1.5) << readerEntry.toStdString();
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
        QString entry;
        for (QString const& text : textsOf(entriesOf(menu)))
            if (text.startsWith(QStringLiteral("gst-launch-1.0 | RES 1280 x 720")))
                entry = text;
        EXPECT_TRUE(choose(menu, entry)) << entry.toStdString();
    });
    EXPECT_EQ(last.size(), 2);
    EXPECT_TRUE(waitUntil([&] { return root->clientsInfo().empty(); }, 20000));
}

} // namespace video_panel_camera_test
