// The panel where the program shows it: the tools column of the main window's regular layout, for the layer opened
// for editing. Its Crop button opens the source properties dialog over the window, and its back button ends the
// editing.

#include "tests/libcore/media/youtube/web_video_servers.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/layer_settings/layer_settings_fixture.h"
#include "ui/common/dialog_buttons.h"
#include "ui/dialogs/source_properties_dialog.h"
#include "ui/dialogs/youtube/dialog.h"
#include "ui/main/main_window.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>

VZ_USE_TEST_MAIN(interface_application);

namespace {

// Shows the whole main window on the base fixture's core and services. The tests find the panel
// inside that window and work it there, in place of the panel the base fixture made.
class LayerSettingsWindow : public layer_settings_fixture::LayerSettingsTest
{
protected:
    void TearDown() override
    {
        // The window was built on the base fixture's core and services, so it goes before they do.
        // Settling in between lets events that are still pending run first.
        window.reset();
        settle();
        LayerSettingsTest::TearDown();
    }

    // The window's own panel, once it shows.
    ui::tools::layer_settings::LayerSettings* shownPanel() const
    {
        // The window may hold panels that are not showing, so the first visible one is taken. The
        // result is null until there is one, which is why callers ask repeatedly. The window owns
        // the panel, so the pointer must not be used after the window is reset.
        for (auto* const found : window->windowWidget()->findChildren<ui::tools::layer_settings::LayerSettings*>())
            if (found->isVisible())
                return found;
        return nullptr;
    }

    // Both tests call this before editLayer, so the panel has to appear in a window that is
    // already on the screen.
    void showWindow()
    {
        // The test's own panel goes: the window's is the one used here.
        panel.reset();
        window = std::make_unique<ui::main::MainWindow>(core(), services());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->windowWidget()));
        settle(100);
    }

    std::unique_ptr<ui::main::MainWindow> window;
};

TEST_F(LayerSettingsWindow, TheToolsColumnShowsThePanelOfTheEditedLayer)
{
    showWindow();
    ASSERT_TRUE(layers().editLayer(layerId));
    ui::tools::layer_settings::LayerSettings* shown = nullptr;
    // The condition stores the panel as well as testing for it, so shown is set once the wait
    // succeeds.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return (shown = shownPanel()) != nullptr; }))
        << "the window shows no layer settings";
    auto* const width = shown->findChild<ui::controls::NumberEdit*>(QStringLiteral("layerSettingsW"));
    ASSERT_NE(width, nullptr);
    // The value is waited for, since the panel being visible does not mean that its fields are
    // filled in yet.
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return width->value() == 640; })) << width->value();
    settle(300);
    test_support::keepWidgetPicture(*window->windowWidget(), QStringLiteral("window_layer_settings"));

    // The dialog runs its own loop: it is looked for, and closed, from a timer.
    auto* const crop = shown->findChild<ui::controls::FlatButton*>(QStringLiteral("layerSettingsCrop"));
    ASSERT_NE(crop, nullptr);
    ASSERT_TRUE(crop->isVisible());
    // Zero means that no dialog has been seen yet; the wait below ends when it changes. The state
    // starts at -1, which differs from both the 1 expected while the dialog is open and the 0
    // expected after it.
    int dialogLayer = 0;
    int stateWhileOpen = -1;
    bool croppable = false;
    QString title;
    QTimer watch;
    watch.setInterval(50);
    // Runs inside the dialog's loop. The timer is stopped first so that events run while the
    // picture is taken cannot bring it in again. Everything is read before reject(), which ends
    // the loop and after which the dialog may be gone.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* const widget : QApplication::allWidgets()) {
            auto* const dialog = qobject_cast<ui::dialogs::SourcePropertiesDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            watch.stop();
            dialogLayer = dialog->layerId();
            stateWhileOpen = crop->activatedStateId();
            croppable = dialog->page() != nullptr;
            title = dialog->title();
            test_support::keepWidgetPicture(*dialog->window(), QStringLiteral("window_crop_dialog"));
            dialog->reject();
            return;
        }
    });
    // Started before the click, which may not return until the dialog has been closed from the
    // timer.
    watch.start();
    click(crop);
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return dialogLayer != 0; }, 10000)) << "no crop dialog";
    // Stops the timer also when no dialog came, as its handler would otherwise go on looking
    // during the steps that follow.
    watch.stop();
    settle(100);
    EXPECT_EQ(dialogLayer, layerId);
    EXPECT_TRUE(croppable) << "the dialog shows no crop editor";
    EXPECT_EQ(title, QStringLiteral("Crop Area"));
    EXPECT_EQ(stateWhileOpen, 1);
    // The pair of checks shows that the button is marked active while its dialog is open and is
    // released afterwards.
    EXPECT_EQ(crop->activatedStateId(), 0);

    // The back button ends the editing.
    ASSERT_TRUE(layers().editingObjects());
    // Editing was confirmed to be on just before, so its end can be put down to this button.
    click(shown->findChild<QWidget*>(QStringLiteral("layerSettingsBack")));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !layers().editingObjects(); }));
}

// A web-video layer's row opens the web-video dialog over the window; the video looked up there (against the test's
// resolver, with nginx serving its thumbnail) replaces the layer's video.
TEST_F(LayerSettingsWindow, TheWebVideoDialogSwapsTheVideo)
{
    // Declared first, so the servers outlive everything else local to the test, including the
    // timer that works the dialog.
    web_video_servers::WebVideoServers servers;
    std::string const thumbnailPath = "/thumbs/video.png";
    {
        QImage image(160, 90, QImage::Format_RGB32);
        image.fill(QColor(30, 140, 60));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // substr(1) drops the leading slash, giving "thumbs/video.png" below the server's root.
        // Joining a path that starts with a slash would discard the root and point at the top of
        // the file system.
        std::filesystem::path const file = servers.nginx.root() / thumbnailPath.substr(1);
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the whole picture is on
        // disk before any request for it.
        std::ofstream(file, std::ios::binary).write(bytes.constData(), bytes.size());
    }
    // The resolver's answer. Its thumbnail address is built from the same path the picture was
    // saved under, and the list of streams is left empty because the test checks the swap and not
    // the playing.
    QJsonObject const found{{"duration", 3725},
                            {"title", "A test video"},
                            {"description", "A video"},
                            {"thumbnailUrl", QString::fromStdString(servers.streamUrl(thumbnailPath))},
                            {"streams", QJsonArray{}}};
    servers.answerText(QJsonDocument(found).toJson().toStdString());

    core::facade::SourceChoice before;
    before.kind = core::video::source::info::Type::Youtube;
    // Differs from the address typed later, so the final comparison cannot be met by the video the
    // layer began with.
    before.id = QStringLiteral("https://youtu.be/abcdefghijk");
    before.title = QStringLiteral("The first video");
    ASSERT_TRUE(layers().placeSources(layerId, {before}));
    showWindow();
    ASSERT_TRUE(layers().editLayer(layerId));
    ui::tools::layer_settings::LayerSettings* shown = nullptr;
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return (shown = shownPanel()) != nullptr; }));
    auto* const row = shown->findChild<ui::tools::layer_settings::SourceWidget*>();
    ASSERT_NE(row, nullptr);
    // The row has a visibility of its own, so it is waited for separately from the panel.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return row->isVisible(); })) << "no source row";
    EXPECT_EQ(row->kindTitle(), QStringLiteral("YouTube URL"));

    // The dialog runs its own loop: a timer types the address once the field has the focus, and accepts once the
    // video was found.
    QString const address = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
    // The two flags carry the progress from tick to tick: first the address is typed, then later
    // ticks wait for the OK button, and accepted ends the outer wait.
    bool typed = false;
    bool accepted = false;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ui::dialogs::youtube::Dialog* dialog = nullptr;
        for (QWidget* const widget : QApplication::allWidgets())
            if (auto* const candidate = qobject_cast<ui::dialogs::youtube::Dialog*>(widget);
                candidate && candidate->isVisible())
                dialog = candidate;
        if (!dialog)
            return;
        auto* const field = dialog->findChild<ui::controls::LineEdit*>();
        // The key clicks go to the focus widget, so typing waits until that widget lies inside the
        // field. Setting typed keeps later ticks from entering the address a second time.
        if (!typed && field && field->isAncestorOf(QApplication::focusWidget())) {
            QTest::keyClicks(QApplication::focusWidget(), address);
            typed = true;
            return;
        }
        auto* const buttons = dialog->findChild<ui::common::DialogButtons*>();
        // The timer stops before the picture and the Return key, so no further tick can press
        // Return again while the dialog closes.
        if (typed && buttons && buttons->isOkButtonEnabled()) {
            watch.stop();
            test_support::keepWidgetPicture(*dialog->window(), QStringLiteral("window_web_video_dialog"));
            accepted = true;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
    });
    watch.start();
    click(row);
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return accepted; }, 20000)) << "the dialog never found it";
    watch.stop();
    // The item's file must be the typed address itself, and a count of one shows that the first
    // video was replaced and not kept beside it.
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] {
        QList<core::facade::PlaylistItem> const items = layers().playlist(layerId);
        return items.size() == 1 && items[0].kind == core::video::source::info::Type::Youtube &&
               items[0].file == address;
    })) << layers().layer(layerId)->name.toStdString();
    // Lets work still in the global thread pool finish before the servers are destroyed at the end
    // of the test.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
}

} // namespace
