// The transform balloon's Crop button: shown only while the layer plays an item whose kind takes a crop (not a PDF,
// not a presentation), keeping its place in the row while hidden; clicked, it closes the balloon and opens the crop
// dialog for the selected layer.

#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/presentation_info.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/ballooned/balloons_fixture.h"
#include "ui/dialogs/source_properties_dialog.h"
#include "ui/main/main_window.h"

#include <QTimer>

VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace {

using balloons_fixture::Kind;
namespace info = core::video::source::info;

class BalloonCrop : public balloons_fixture::BalloonsTest
{
protected:
    // Appends the item to the layer's playlist; its ID.
    int add(QSharedPointer<info::Info> const& item) const
    {
        auto const playlist = engineLayer->player()->playlist();
        playlist->pushSource(item);
        return playlist->orderedIdentifiers().back();
    }
};

TEST_F(BalloonCrop, ShowsOnlyForItemsThatTakeACropAndKeepsItsPlace)
{
    QString const pdf = QString::fromStdString(folder.str()) + QStringLiteral("/pages.pdf");
    ASSERT_TRUE(test_support::writeTestPdf(pdf, {test_support::a4PortraitPoints}));
    int const picture = engineLayer->player()->activatedItem();
    ASSERT_GE(picture, 0);
    // The presentation is never converted: the entry names no office program that exists.
    struct Case
    {
        char const* name;
        int item;
        bool shown;
    };
    Case const cases[] = {
        {"PDF", add(QSharedPointer<info::PdfInfo>::create(pdf)), false},
        {"picture", picture, true},
        {"presentation", add(QSharedPointer<info::PresentationInfo>::create(QStringLiteral("/nowhere/talk.odp"))),
         false},
        {"picture again", add(QSharedPointer<info::ImageInfo>::create(picturePath())), true},
    };

    auto* transform = open<ui::video::ballooned::Transform>(Kind::Transform);
    ASSERT_NE(transform, nullptr);
    auto* crop = cropOf(transform);
    auto* mode = transform->findChild<ui::controls::ComboBox*>();
    EXPECT_TRUE(crop->isVisible());
    QRect const modeWhileShown = mode->geometry();
    QRect const cropPlace = crop->geometry();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(layers().activateItem(layerId, c.item));
        settle(50);
        EXPECT_EQ(crop->isVisible(), c.shown);
        EXPECT_EQ(mode->geometry(), modeWhileShown);
        EXPECT_EQ(crop->geometry(), cropPlace);
    }

    // A balloon made while the layer plays a PDF starts without the button.
    ASSERT_TRUE(layers().activateItem(layerId, cases[0].item));
    closeBalloon();
    transform = open<ui::video::ballooned::Transform>(Kind::Transform);
    ASSERT_NE(transform, nullptr);
    EXPECT_FALSE(cropOf(transform)->isVisible());
}

// In the lite main window, which shows the program's dialogs: the balloon of its own top bar.
TEST_F(BalloonCrop, ClosesTheBalloonAndOpensTheCropDialogForTheSelectedLayer)
{
    bar.reset();
    auto window = std::make_unique<ui::main::MainWindow>(core(), services());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->windowWidget()));
    settle(100);
    useBar(window->windowWidget()->findChild<ui::video::TopBar*>());
    ASSERT_NE(activeBar(), nullptr) << "the lite window has no top bar";
    ASSERT_TRUE(layers().selectLayer(layerId));
    settle();

    QPointer<ui::video::ballooned::Transform> const transform = open<ui::video::ballooned::Transform>(Kind::Transform);
    ASSERT_NE(transform, nullptr);
    ASSERT_TRUE(cropOf(transform)->isVisible());
    ASSERT_TRUE(layers().canCropActiveItem(layerId));

    // The dialog runs its own loop: it is looked for, and closed, from a timer.
    int dialogLayer = 0;
    bool balloonOpenMeanwhile = true;
    bool croppable = false;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* const widget : QApplication::allWidgets()) {
            auto* const dialog = qobject_cast<ui::dialogs::SourcePropertiesDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            watch.stop();
            dialogLayer = dialog->layerId();
            balloonOpenMeanwhile = transform && transform->isVisible();
            croppable = dialog->page() != nullptr;
            dialog->reject();
            return;
        }
    });
    watch.start();
    click(cropOf(transform));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return dialogLayer != 0; })) << "no crop dialog";
    watch.stop();
    EXPECT_EQ(dialogLayer, layerId);
    EXPECT_TRUE(croppable) << "the dialog shows no crop editor";
    EXPECT_FALSE(balloonOpenMeanwhile);
    settle();
    // The balloon let its editor go.
    EXPECT_TRUE(transform.isNull());
    useBar(nullptr);
    window.reset();
    settle();
}

} // namespace
