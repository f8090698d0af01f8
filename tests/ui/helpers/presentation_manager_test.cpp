/*
 * Drives the presentation manager through its public calls, the file dialog, the shortcut manager
 * and the explorer's error signal, and reads the outcome from a layer's playlist or from the
 * warning shown. The fixture supplies a layer whose active item is a plain colour, so that
 * additions stand out and an unwanted activation is noticed. Dialogs are answered by callbacks or
 * a timer set up before the call that opens them. The last test covers the shortcut objects by
 * themselves.
 */
#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "libcore/misc/urls.h"
#include "libcore/settings/types/source_type.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/presentation/converting_info.h"
#include "libcore/video/presentation/presentation_explorer.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/info/presentation_info.h"
#include "tests/support/engine_root.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/ui/common/dialog_fixture.h"
#include "ui/controls/floating_widget.h"
#include "ui/dialogs/standard_dialog.h"
#include "ui/helpers/file_filters.h"
#include "ui/helpers/presentation_manager.h"
#include "ui/shortcuts/shortcut.h"

#include <QApplication>
#include <QFileDialog>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

// The tests open dialogs and look through top-level widgets, which needs a QApplication.
VZ_USE_TEST_MAIN(widgets_application);

namespace {

using core::video::layer::ILayer;
using ui::presentation::PresentationManager;
namespace info = core::video::source::info;

// The tests pass layerId to the manager and then read layer's playlist, so both must stand for the
// same layer.
class PresentationManagerTest : public dialog_test::DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        auto* const collection = root.video()->boxCollection();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use layer
        // without checking it.
        ASSERT_NE(collection, nullptr);
        auto* const scene = collection->boxByID(collection->liveBoxID());
        ASSERT_NE(scene, nullptr);
        scene->setPipMode(core::video::pip::FreePip);
        // first() needs a non-empty list, so a layer is created when the scene has none.
        if (scene->layerCount() == 0)
            scene->createLayer();
        layer = scene->layers().first();
        // One colour plays, so that an added presentation shows as added, not played.
        layer->player()->playlist()->clear();
        layer->player()->playlist()->pushSource(QSharedPointer<info::BlankInfo>::create(Qt::red));
        layer->player()->activateItem(layer->player()->playlist()->orderedIdentifiers().front());
        layerId = facades.layers().order(scene->id()).first();
    }
    void TearDown() override
    {
        // Lets go of the layer before the base class takes its own set-up down.
        layer.reset();
        DialogTest::TearDown();
    }

    // An empty file of that name in the test's folder.
    QString file(QString const& name) const
    {
        // The file stays empty, so whether it is accepted can rest only on its name and its
        // existence. It is closed when out goes out of scope.
        QString const path = QString::fromStdString(folder.str()) + QLatin1Char('/') + name;
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        return path;
    }

    // Leaves out the colour from SetUp and marks unexpected kinds as "other", so a wrongly added
    // picture would show up in the comparison. Folders are cut off because the temporary one
    // varies.
    QStringList playlistPaths() const
    {
        QStringList paths;
        auto const playlist = layer->player()->playlist();
        for (int id : playlist->orderedIdentifiers()) {
            auto const item = playlist->item(id);
            if (item->type() == info::Type::Presentation)
                paths << QFileInfo(item.staticCast<info::PresentationInfo>()->path()).fileName();
            else if (item->type() != info::Type::Blank)
                paths << QStringLiteral("other");
        }
        return paths;
    }

    // The text of the warning the call shows, which the user then closes; null when none shows.
    static QString warningShownBy(std::function<void()> const& call)
    {
        QString shown;
        // Handed over before call() runs, since the warning has to be found and accepted while it
        // is open. The callback writes to shown by reference.
        dialog_test::whileWaiting([&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* const window = qobject_cast<ui::controls::FloatingWidget*>(widget);
                // A StandardDialog is the content of a floating window, not a top-level widget
                // itself, so it is reached through its window; other widgets give null and are
                // passed over.
                auto* const dialog = window ? qobject_cast<ui::dialogs::StandardDialog*>(window->content()) : nullptr;
                if (dialog) {
                    shown = dialog->message();
                    test_support::keepPicture(dialog_test::picture(*window), QStringLiteral("presentation_warning"));
                    dialog->accept();
                }
            }
        });
        call();
        // Gives events still queued by the call a chance to run before the text is read.
        QApplication::processEvents();
        return shown;
    }

    test_support::Root root;
    // Built from root, so root must be declared before it; members are destroyed in reverse order,
    // and root thus outlives the facades.
    core::facade::Facades facades{*root.root};
    ui::shortcuts::AppShortcutManager shortcuts;
    test_support::TempFolder folder;
    QSharedPointer<ILayer> layer;
    int layerId = 0;
};

TEST_F(PresentationManagerTest, OnlyPresentationsAreAddedInOrderAndNothingIsActivated)
{
    PresentationManager manager(&facades, &shortcuts);
    int const activated = layer->player()->activatedItem();
    // One usable file is enough for true: the picture is skipped without failing the call. The
    // extension is matched regardless of case, as deck.PPTX shows.
    EXPECT_TRUE(manager.createSource(
        {file(QStringLiteral("talk.key")), file(QStringLiteral("photo.png")), file(QStringLiteral("deck.PPTX"))},
        layerId));
    EXPECT_EQ(playlistPaths(), QStringList({"talk.key", "deck.PPTX"}));
    EXPECT_EQ(layer->player()->activatedItem(), activated);
    EXPECT_FALSE(manager.createSource({}, layerId));
    // A presentation that is not there, or a layer that is not, adds nothing.
    EXPECT_FALSE(manager.createSource({QString::fromStdString(folder.str()) + QStringLiteral("/gone.ppt")}, layerId));
    EXPECT_FALSE(manager.createSource({file(QStringLiteral("more.ppt"))}, 0));
    // Still the two from the first call, so the refused calls left nothing behind.
    EXPECT_EQ(playlistPaths().size(), 2);
}

TEST_F(PresentationManagerTest, TheFileDialogOffersPresentationsAndItsChoiceIsAdded)
{
    // A default-constructed QSettings finds its store by these names. They keep the remembered
    // folder apart from other applications' settings and let the check at the end read the same
    // store.
    QCoreApplication::setOrganizationName(QStringLiteral("VezmoraTests"));
    QCoreApplication::setApplicationName(QStringLiteral("presentation_manager_test"));
    EXPECT_EQ(ui::helpers::openPresentationFilter(), "Presentation (*.ppt *.pptx *.key)");
    // Hides the fixture's member of the same name, so the folder to be remembered holds nothing
    // but slides.key.
    test_support::TempFolder folder;
    QString const path = QString::fromStdString(folder.str()) + QStringLiteral("/slides.key");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    PresentationManager manager(&facades, &shortcuts);
    QStringList filters;
    dialog_test::whileWaiting([&] {
        auto* const dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Inside a lambda this leaves only the lambda, not the test; the checks after the call
        // still run.
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        dialog->selectFile(path);
        // QFileDialog::accept is protected, so it is invoked by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    EXPECT_TRUE(manager.createSourceUsingExplorer(nullptr, layerId));
    EXPECT_EQ(filters, QStringList({"Presentation (*.ppt *.pptx *.key)"}));
    EXPECT_EQ(playlistPaths(), QStringList({"slides.key"}));
    EXPECT_EQ(QSettings().value(QStringLiteral("ui/open_presentation_detection")).toString(),
              QFileInfo(path).absolutePath());
}

TEST_F(PresentationManagerTest, EachKnownErrorShowsItsWarningWithTheHelpPage)
{
    QString const help = core::misc::urls::presentationHelpPage();
    EXPECT_TRUE(help.endsWith("/knowledge-base/powerpoint/#troubleshooting/")) << help.toStdString();
    struct Case
    {
        int error;
        // Only the beginning is compared; the closing sentence with the link is the same for the
        // four codes and is checked on its own.
        char const* begins;
    } const cases[] = {
        {1, "<strong>Vezmora was unable to start LibreOffice</strong><p>Please make sure that LibreOffice Impress "
            "is installed."},
        {2, "<strong>Vezmora was unable to open the presentation</strong><p>Make sure that LibreOffice is "
            "up-to-date and the presentation you are trying to open is compatible with it."},
        {3, "<strong>An unknown error occurred</strong><p>Please restart your machine and try again."},
        {4, "<strong>Vezmora was unable to open the presentation</strong><p>Allow Vezmora to control other apps on "
            "the Automation tab in macOS System Preferences > Security & Privacy > Privacy and restart the Vezmora "
            "app."},
    };
    for (Case const& c : cases) {
        // The first argument must not appear in the text, which depends on the code alone.
        QString const text =
            warningShownBy([&] { ui::presentation::showPresentationError(QString("ignored"), c.error); });
        EXPECT_TRUE(text.startsWith(QString::fromLatin1(c.begins))) << c.error << ": " << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral(" For more information, please see <a href=\"") + help +
                                  QStringLiteral("\">this guide</a></p>")))
            << c.error;
        // The placeholder must have been replaced by the address.
        EXPECT_FALSE(text.contains("<help_url>"));
        EXPECT_FALSE(text.contains("ignored"));
    }
    // 0 and 5 lie just outside the known codes 1 to 4. For such codes no dialog opens, and the
    // text stays null rather than empty.
    for (int error : {0, 5, -1})
        EXPECT_TRUE(warningShownBy([&] { ui::presentation::showPresentationError(QString(), error); }).isNull())
            << error;
}

TEST_F(PresentationManagerTest, TheSlideKeysChangeNothingWithoutAPresentationControl)
{
    PresentationManager manager(&facades, &shortcuts);
    ASSERT_TRUE(manager.createSource({file(QStringLiteral("talk.key"))}, layerId));
    auto const before = playlistPaths();
    // trigger() reports whether a shortcut object was reached, so true shows that the manager
    // registered its keys, here for both indices.
    EXPECT_TRUE(shortcuts.trigger(ui::shortcuts::prev_next_presentation_slide, 1)) << "the manager's keys reach it";
    EXPECT_TRUE(shortcuts.trigger(ui::shortcuts::prev_next_presentation_slide, 0));
    EXPECT_EQ(playlistPaths(), before);
}

// The explorer's errors reach the warning once the signal has returned, never from inside it.
TEST_F(PresentationManagerTest, AnExplorerErrorShowsItsWarningAfterTheSignal)
{
    auto* const explorer = root.video()->presentationExplorer();
    ASSERT_NE(explorer, nullptr);
    PresentationManager manager(&facades, &shortcuts);
    QStringList shown;
    // Looks for the warning every 20 ms, because it appears at some later turn of the event loop.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* const window = qobject_cast<ui::controls::FloatingWidget*>(widget);
            auto* const dialog = window ? qobject_cast<ui::dialogs::StandardDialog*>(window->content()) : nullptr;
            // A dialog that was accepted may linger among the top-level widgets; the visibility
            // check avoids recording it twice.
            if (dialog && dialog->isVisible()) {
                shown << dialog->message();
                dialog->accept();
            }
        }
    });
    closer.start(20);
    emit explorer->errorOccurred(QStringLiteral("/x/talk.odp"), core::video::presentation::PresentationNotOpened);
    // Directly after the emit nothing may have been shown. A warning opened inside the signal and
    // waiting there would have been seen by the timer.
    EXPECT_TRUE(shown.isEmpty());
    ASSERT_TRUE(dialog_test::waitFor([&] { return !shown.isEmpty(); }));
    // PresentationNotOpened leads to the text for code 2, and the warning comes exactly once.
    EXPECT_EQ(shown, QStringList({ui::presentation::presentationErrorText(2)}));
}

TEST(Shortcut, AKeyTriggersTheLiveObjectsOfItsShortcutAndIndex)
{
    using ui::shortcuts::AppShortcutManager;
    using ui::shortcuts::Shortcut;
    AppShortcutManager manager;
    int previous = 0;
    int next = 0;
    // Held by pointer so that it can be destroyed in mid-test, while second lives on.
    auto first = std::make_unique<Shortcut>(&manager, ui::shortcuts::prev_next_presentation_slide, 0);
    Shortcut second(&manager, ui::shortcuts::prev_next_presentation_slide, 1);
    QObject::connect(first.get(), &Shortcut::triggered, [&] { ++previous; });
    QObject::connect(&second, &Shortcut::triggered, [&] { ++next; });
    manager.trigger(ui::shortcuts::prev_next_presentation_slide, 1);
    EXPECT_EQ(std::make_pair(previous, next), std::make_pair(0, 1));
    manager.trigger(ui::shortcuts::prev_next_presentation_slide, 0);
    // With the object for index 0 gone, the next trigger must reach nobody: previous stays at 1,
    // and next is not called in its place.
    first.reset();
    manager.trigger(ui::shortcuts::prev_next_presentation_slide, 0);
    EXPECT_EQ(std::make_pair(previous, next), std::make_pair(1, 1));
}

} // namespace
