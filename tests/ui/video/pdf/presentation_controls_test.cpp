// The presentation control over a real presentation layer: hidden while its slides are made and when making them
// fails, shown once they are ready with the slide panel; its counter, previous and next, and the slide show's
// play/pause. The slides are made by LibreOffice itself, or by a stand-in office program where the test holds the
// conversion or has it fail.

#include "tests/support/test_main.h"
#include "tests/ui/video/pdf/documents_fixture.h"
#include "ui/video/presentation/presentation_control.h"

#include <QApplication>
#include <QStandardPaths>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using ui::video::PresentationControl;

// The office program's first start in a fresh profile takes tens of seconds on a loaded machine.
constexpr int kOfficeWaitMs = 50000;

class PresentationControls : public documents_fixture::DocumentsTest
{
public:
    std::optional<core::facade::Layers::PresentationView> presentation() const
    {
        return layers().presentationView(layerId);
    }
    int slide() const { return presentation() ? presentation()->currentSlide : -1; }
};

// A deck of three slides made here and converted by LibreOffice: hidden until converted, then 1/3; next and previous
// step round the deck; play runs the slide show, which steps on by itself until pause stops it.
TEST_F(PresentationControls, PagesAndPlaysTheSlideShow)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty());
    QString const deck = file(QStringLiteral("deck.odp"));
    ASSERT_TRUE(test_support::writeTestPresentation(deck, 3));
    playPresentation(deck);
    PresentationControl* const control = makeControl<PresentationControl>(layerId);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return presentation().has_value(); }));
    if (presentation()->state == 0)
        EXPECT_FALSE(control->isVisible()) << "hidden while LibreOffice converts";
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return control->isVisible(); }, kOfficeWaitMs));
    EXPECT_EQ(presentation()->state, 1);
    EXPECT_EQ(control->geometry(), view->rect());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return counterOf(control) == QStringLiteral("1/3"); }));

    ASSERT_TRUE(pointAt(screen(0.5, 0.4)));
    std::vector<ui::controls::IconedButton*> const buttons = buttonsOf(control);
    ASSERT_EQ(buttons.size(), 3u);
    ui::controls::IconedButton* const previous = buttons[0];
    ui::controls::IconedButton* const playPause = buttons[1];
    ui::controls::IconedButton* const next = buttons[2];
    EXPECT_TRUE(playPause->parentWidget()->isVisible());

    ASSERT_TRUE(clickAt(centreOf(next)));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return counterOf(control) == QStringLiteral("2/3"); }));
    ASSERT_TRUE(clickAt(centreOf(previous)));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return counterOf(control) == QStringLiteral("1/3"); }));
    // Past the double-click time, so that the next press is a click of its own.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    ASSERT_TRUE(clickAt(centreOf(previous)));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return counterOf(control) == QStringLiteral("3/3"); }))
        << "back from the first slide to the last";

    // The slide show steps every fifth of a second here.
    engineControl(deck)->setSlideshowSpeed(200);
    EXPECT_EQ(playPause->activatedStateId(), 0);
    ASSERT_TRUE(clickAt(centreOf(playPause)));
    EXPECT_EQ(playPause->activatedStateId(), 1) << "pause offered while it runs";
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return counterOf(control) == QStringLiteral("1/3"); }))
        << "on round the deck by itself";
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return counterOf(control) == QStringLiteral("2/3"); }));
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    ASSERT_TRUE(clickAt(centreOf(playPause)));
    EXPECT_EQ(playPause->activatedStateId(), 0);
    int const stopped = slide();
    QTest::qWait(700);
    settle();
    EXPECT_EQ(slide(), stopped) << "three steps' time without a step";
}

// A presentation whose slides are still being made keeps its control hidden, also over a pointer on the layer, until
// they are ready.
TEST_F(PresentationControls, HiddenWhileConverting)
{
    useStandInOffice(4, true);
    QString const deck = emptyPresentation(QStringLiteral("held.odp"));
    playPresentation(deck);
    PresentationControl* const control = makeControl<PresentationControl>(layerId);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return presentation().has_value(); }));
    ASSERT_TRUE(pointAt(screen(0.5, 0.5)));
    control->setLayer(layerId);
    settle(300);
    EXPECT_EQ(presentation()->state, 0);
    EXPECT_FALSE(control->isVisible());

    QFile go(file(QStringLiteral("go")));
    ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return control->isVisible(); }, 30000));
    EXPECT_EQ(counterOf(control), QStringLiteral("1/4")) << "the slides counted once made";
}

// Slides that cannot be made leave the control hidden: a file LibreOffice cannot read, and a stand-in office that
// fails.
TEST_F(PresentationControls, HiddenWhenConversionFails)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty());
    QString const broken = file(QStringLiteral("broken.odp"));
    {
        QFile deck(broken);
        ASSERT_TRUE(deck.open(QIODevice::WriteOnly));
        deck.write("PK\x03\x04 this is not a presentation");
    }
    playPresentation(broken);
    PresentationControl* const control = makeControl<PresentationControl>(layerId);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return presentation() && presentation()->state == 2; },
                                                      kOfficeWaitMs));
    settle(100);
    EXPECT_FALSE(control->isVisible());

    useStandInOffice(2, false);
    QString const bad = emptyPresentation(QStringLiteral("bad.odp"));
    playPresentation(bad);
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return engineControl(bad) && engineControl(bad)->state() == 2; }, 30000));
    settle(100);
    EXPECT_FALSE(control->isVisible());
}

// Other sources, no layer and no facades show nothing; a colour after a shown presentation hides the control.
TEST_F(PresentationControls, FollowsTheLayersSource)
{
    useStandInOffice(2, false);
    QString const deck = emptyPresentation(QStringLiteral("two.odp"));
    playPresentation(deck);
    PresentationControl* const control = makeControl<PresentationControl>(layerId);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return control->isVisible(); }, 30000));
    ASSERT_TRUE(show(QSharedPointer<documents_fixture::info::BlankInfo>::create(QColor(Qt::darkRed))));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !control->isVisible(); }));
    control->setLayer(0);
    EXPECT_EQ(control->layer(), 0);

    PresentationControl alone(view.get(), nullptr);
    alone.setLayer(layerId);
    settle(50);
    EXPECT_FALSE(alone.isVisible());
    EXPECT_EQ(alone.layer(), 0);
}

// The layer goes while the pointer is over its shown control: the control hides and lets go of it, and a click
// where its buttons were reaches the widget below.
TEST_F(PresentationControls, ALayerGoneWhileHovered)
{
    useStandInOffice(2, false);
    playPresentation(emptyPresentation(QStringLiteral("gone.odp")));
    PresentationControl* const control = makeControl<PresentationControl>(layerId);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return control->isVisible(); }, 30000));
    QPoint const playPause = centreOf(buttonsOf(control).at(1));
    ASSERT_TRUE(pointAt(playPause));
    // A scene keeps one layer at least: another, out of the way, stays.
    int const other = layers().addLayer(scene->id());
    ASSERT_TRUE(layers().setGeometry(other, QRectF(0.9, 0.9, 0.1, 0.1)));
    layer.reset();
    ASSERT_TRUE(layers().removeLayer(layerId));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !control->isVisible(); }));
    EXPECT_EQ(control->layer(), 0);
    ASSERT_TRUE(clickAt(playPause));
    EXPECT_EQ(view->presses, 1);
}

} // namespace
