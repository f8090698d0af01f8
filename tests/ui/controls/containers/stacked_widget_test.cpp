/*
 * Tests a container that files pages under integer ids, shows one at a time and can slide and
 * cross-fade between them. The fixture builds a shown container with red, green and blue pages on
 * black, so single pixels tell which page's snapshot lies where and how opaque it is. Time is
 * advanced by hand with stepAt, counted from m_now, so a transition can be examined exactly
 * halfway. A switch without a positive duration, or in a hidden container, happens at once and
 * emits no signal; a timed one announces its end with currentTabChanged.
 */
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "ui/controls/stacked_widget.h"

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

VZ_USE_TEST_MAIN(containers_widgets);

namespace {

using ui::controls::StackedWidget;

// A page in one solid colour, so that a picture of the container tells which snapshot lies where.
class StackedSolidPage : public QWidget
{
public:
    explicit StackedSolidPage(QColor colour, QWidget* parent = nullptr) : QWidget(parent), m_colour(colour)
    {
        // A plain QWidget accepts no focus; without this policy the focus checks could not tell
        // whether the container hands focus over.
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_colour); }

private:
    QColor m_colour;
};

// A page whose hints the test chooses.
class StackedHintedPage : public QWidget
{
public:
    // A heightPerWidth that is not positive means that the height does not depend on the width.
    // With 2, a width of 50 asks for a height of 100.
    StackedHintedPage(QSize hint, QSize minimum, int heightPerWidth = -1)
        : m_hint(hint), m_minimum(minimum), m_heightPerWidth(heightPerWidth)
    {}
    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return m_minimum; }
    bool hasHeightForWidth() const override { return m_heightPerWidth > 0; }
    int heightForWidth(int width) const override { return m_heightPerWidth > 0 ? m_heightPerWidth * width : -1; }

private:
    QSize m_hint;
    QSize m_minimum;
    int m_heightPerWidth;
};

// Counts the show events of a page.
class StackedShowWatch : public QObject
{
public:
    // Counting starts when the watch is made, so it must be installed before the show event it is
    // meant to catch.
    explicit StackedShowWatch(QWidget* page) { page->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        // False lets the event go on to the page; true would swallow it and change what is being
        // tested.
        return false;
    }
    int shows = 0;
};

// Milliseconds. Even, so that half of it, 150, is exact and the eased progress there is one half.
int const stackedDuration = 300;

class StackedWidgetTest : public test_support::ThemedWidgets
{
protected:
    // The container is destroyed before the base class is torn down. It takes its pages along, so
    // the pointers in pages must not be used after this.
    void TearDown() override
    {
        stack.reset();
        ThemedWidgets::TearDown();
    }

    // A shown container with a black ground and three solid pages under the ids 10, 20 and 30.
    void makeShownStack(QSize size, Qt::Orientation orientation = Qt::Horizontal)
    {
        // No page is current when this returns; a test picks its starting page itself, usually
        // with an immediate switch, before it starts a timed one. The black ground matters to the
        // numbers: a full channel of 255 at half opacity over black gives about 128, and the other
        // channels stay 0.
        stack = std::make_unique<StackedWidget>(orientation);
        QPalette palette = stack->palette();
        palette.setColor(QPalette::Window, Qt::black);
        stack->setPalette(palette);
        stack->resize(size);
        for (auto const& [id, colour] :
             {std::pair{10, QColor(Qt::red)}, std::pair{20, QColor(Qt::green)}, std::pair{30, QColor(Qt::blue)}})
            pages.push_back(new StackedSolidPage(colour));
        stack->addWidget(10, pages[0]);
        stack->addWidget(20, pages[1]);
        stack->addWidget(30, pages[2]);
        showTopLevel(stack.get());
    }

    // Ten durations, 3000 ms, reach well past the end of a transition of the usual 300 ms, and
    // also show whether anything unexpected follows it.
    void finishTransition() { stepAt(m_now + 10 * stackedDuration); }

    // Renders the container anew on each call, so the result belongs to the time last stepped to.
    QColor pixel(int x, int y) const { return test_support::widgetPicture(*stack).pixelColor(x, y); }

    std::unique_ptr<StackedWidget> stack;
    // Not owning: the container deletes the pages. A page deleted during a test leaves a dangling
    // entry here.
    std::vector<QWidget*> pages;
};

TEST_F(StackedWidgetTest, FilesPagesUnderIdsAndFindsThemByIdIndexAndPointer)
{
    StackedWidget container(Qt::Horizontal);
    container.resize(120, 80);
    auto* const a = new QWidget;
    auto* const b = new QWidget;
    auto* const c = new QWidget;
    EXPECT_EQ(container.addWidget(5, a), 0);
    EXPECT_EQ(container.addWidget(9, b), 1);
    // The new page takes index 1 and the page under 9 moves from 1 to 2, so the order becomes 5,
    // -3, 9. Order follows insertion, not the size of the ids, and a negative id is accepted.
    EXPECT_EQ(container.insertWIdgetBefore(-3, c, 9), 1) << "in the place of the page under 9";

    EXPECT_EQ(container.count(), 3);
    struct Expected
    {
        QWidget* page;
        int id;
        int index;
    };
    for (Expected const& e : {Expected{a, 5, 0}, Expected{c, -3, 1}, Expected{b, 9, 2}}) {
        EXPECT_EQ(container.widgetByIndex(e.index), e.page) << e.index;
        EXPECT_EQ(container.widgetById(e.id), e.page) << e.id;
        EXPECT_EQ(container.indexOf(e.page), e.index) << e.id;
        EXPECT_EQ(container.idOf(e.page), e.id) << e.id;
        EXPECT_EQ(container.indexById(e.id), e.index) << e.id;
        EXPECT_EQ(e.page->parentWidget(), &container);
        EXPECT_EQ(e.page->geometry(), container.rect());
        // isHidden rather than !isVisible: the container itself is not shown, so isVisible would
        // be false for its pages in any case.
        EXPECT_TRUE(e.page->isHidden()) << "a page waits to be made current";
    }
    QWidget stranger;
    EXPECT_EQ(container.widgetByIndex(3), nullptr);
    EXPECT_EQ(container.widgetByIndex(-1), nullptr);
    EXPECT_EQ(container.widgetById(6), nullptr);
    EXPECT_EQ(container.indexOf(&stranger), -1);
    EXPECT_EQ(container.idOf(&stranger), -1);
    EXPECT_EQ(container.indexOf(nullptr), -1);
    EXPECT_EQ(container.indexById(6), -1);
    // Adding the first page does not select it, unlike in QStackedWidget, so an owner has to
    // choose a page before anything is seen.
    EXPECT_EQ(container.currentWidget(), nullptr) << "no page becomes current by itself";
    EXPECT_EQ(container.currentIndex(), -1);
    EXPECT_EQ(container.currentId(), -1);
}

// A caller that fills a container from a slot catches the refusal there, at its border; the container is as it
// was, and the page refused is still the caller's.
TEST_F(StackedWidgetTest, RefusesADuplicateIdOrAMissingIdBeforeAndChangesNothing)
{
    StackedWidget container(Qt::Horizontal);
    auto* const first = new QWidget;
    container.addWidget(1, first);
    container.setCurrentId(1);

    // The test keeps ownership; this is right only because a refused page is not adopted, which
    // the parent check below confirms after each attempt.
    auto refused = std::make_unique<QWidget>();
    struct Attempt
    {
        char const* what;
        std::function<void()> add;
        char const* message;
    };
    // The attempts run one after another on the same container. A refusal that changed something
    // would therefore show at once, and could also spoil the attempts after it.
    std::vector<Attempt> const attempts = {
        {"duplicate id", [&] { container.addWidget(1, refused.get()); },
         "Stacked widget already has item with this id."},
        {"duplicate id, inserted", [&] { container.insertWIdgetBefore(1, refused.get(), 1); },
         "Stacked widget already has item with this id."},
        {"unknown idBefore", [&] { container.insertWIdgetBefore(2, refused.get(), 7); },
         "Stacked widget does not has item with this idBefore."},
        {"the page twice", [&] { container.addWidget(2, first); }, "Stacked widget already holds this page."},
    };
    for (Attempt const& attempt : attempts) {
        // A new sender in each round, because objectNameChanged is emitted only when the name
        // really changes. The connection is direct, so the attempt has run by the time
        // setObjectName returns.
        QObject sender;
        QString reported;
        QObject::connect(&sender, &QObject::objectNameChanged, [&] {
            // The exception is caught inside the slot, since Qt does not support exceptions
            // travelling through its signal emission.
            try {
                attempt.add();
            } catch (std::logic_error const& error) {
                reported = QString::fromUtf8(error.what());
            }
        });
        sender.setObjectName(QStringLiteral("go"));
        EXPECT_EQ(reported, QString::fromUtf8(attempt.message)) << attempt.what;
        EXPECT_EQ(container.count(), 1) << attempt.what;
        EXPECT_EQ(container.widgetById(1), first) << attempt.what;
        EXPECT_EQ(container.currentWidget(), first) << attempt.what;
        EXPECT_EQ(container.indexById(2), -1) << attempt.what;
        EXPECT_EQ(refused->parentWidget(), nullptr) << attempt.what;
    }
    // A null page is refused with the more specific invalid_argument, which is itself a
    // logic_error, so a handler for the general type catches it too.
    EXPECT_THROW(container.addWidget(3, nullptr), std::invalid_argument);
    EXPECT_EQ(container.count(), 1);
}

TEST_F(StackedWidgetTest, NextFreeIdIsOneMoreThanTheGreatestAndAtLeastOne)
{
    struct Case
    {
        std::vector<int> ids;
        int expected;
    };
    // The greatest id counts, not the last one or the first gap: 3 and 7 give 8 in either order.
    // For -4 and -1 one more than the greatest would be 0, which is raised to 1; -9 and 2 give 3.
    for (Case const& c :
         {Case{{}, 1}, Case{{3, 7}, 8}, Case{{7, 3}, 8}, Case{{-4, -1}, 1}, Case{{0}, 1}, Case{{-9, 2}, 3}}) {
        StackedWidget container(Qt::Horizontal);
        for (int id : c.ids)
            container.addWidget(id, new QWidget);
        EXPECT_EQ(container.nextFreeId(), c.expected) << c.ids.size();
    }
}

TEST_F(StackedWidgetTest, ImmediateSwitchShowsTheNewPageAtOnceAndGivesItFocus)
{
    makeShownStack(QSize(300, 200));
    QSignalSpy changes(stack.get(), &StackedWidget::currentTabChanged);

    stack->setCurrentId(20);
    EXPECT_EQ(stack->currentWidget(), pages[1]);
    EXPECT_EQ(stack->currentIndex(), 1);
    EXPECT_EQ(stack->currentId(), 20);
    EXPECT_TRUE(pages[1]->isVisible());
    // focusWidget on the container names the child that was last given focus in it, so the check
    // does not depend on the window being active.
    EXPECT_EQ(stack->focusWidget(), pages[1]);

    // Durations of zero and, below, of -5 are both taken as immediate.
    stack->setCurrentIndex(2, 0);
    EXPECT_TRUE(pages[2]->isVisible());
    EXPECT_FALSE(pages[1]->isVisible());
    EXPECT_EQ(stack->focusWidget(), pages[2]);

    stack->setAutoSetFocus(false);
    stack->setCurrentWidget(pages[0], -5);
    EXPECT_TRUE(pages[0]->isVisible());
    // With automatic focus off the page is still shown, but focus is left for the caller to place.
    EXPECT_NE(stack->focusWidget(), pages[0]);

    // Names of no page leave the present one as it is.
    stack->setCurrentId(99, stackedDuration);
    stack->setCurrentIndex(3, stackedDuration);
    stack->setCurrentIndex(-1, stackedDuration);
    EXPECT_EQ(stack->currentWidget(), pages[0]);
    EXPECT_TRUE(pages[0]->isVisible());

    // The current page once more: nothing starts.
    stack->setCurrentWidget(pages[0], stackedDuration);
    EXPECT_TRUE(pages[0]->isVisible());
    // Time is run forward before counting, so that a transition started by mistake would have
    // ended and emitted its signal by now.
    finishTransition();
    EXPECT_EQ(changes.count(), 0) << "immediate switches and no-ops emit nothing";
    EXPECT_EQ(pages[0]->geometry(), stack->rect());
}

TEST_F(StackedWidgetTest, SwitchWhileHiddenIsImmediate)
{
    StackedWidget container(Qt::Horizontal);
    auto* const a = new QWidget;
    auto* const b = new QWidget;
    container.addWidget(1, a);
    container.addWidget(2, b);
    QSignalSpy changes(&container, &StackedWidget::currentTabChanged);
    // The duration is given but has no effect while the container is not on screen: an animation
    // nobody sees would only delay the page.
    container.setCurrentId(1, stackedDuration);
    container.setCurrentId(2, stackedDuration);
    EXPECT_FALSE(b->isHidden()) << "shown at once";
    EXPECT_TRUE(a->isHidden());
    finishTransition();
    EXPECT_EQ(changes.count(), 0);
}

// From index 2 back to 0 on a wide container: the old page slides right, the new one comes in from the left, each
// only 200 points far, cross-fading. Halfway in time the eased progress is one half.
TEST_F(StackedWidgetTest, BackwardSwitchSlidesTheOldPageRightWithinTheTravelLimit)
{
    makeShownStack(QSize(1000, 100));
    stack->setCurrentIndex(2);
    QSignalSpy changes(stack.get(), &StackedWidget::currentTabChanged);

    stack->setCurrentIndex(0, stackedDuration);
    // currentWidget already answers with the target while both real pages are hidden and their
    // snapshots are painted instead. Code that needs the page on screen must wait for the signal.
    EXPECT_EQ(stack->currentWidget(), pages[0]) << "current at once, shown at the end";
    EXPECT_FALSE(pages[0]->isVisible());
    EXPECT_FALSE(pages[2]->isVisible());

    stepAt(m_now + stackedDuration / 2);
    QImage const half = test_support::widgetPicture(*stack);
    test_support::keepPicture(half, QStringLiteral("stacked_widget_backward_halfway"));
    // The new (red) snapshot lies at x = -100, the old (blue) one at x = 100, both at half opacity.
    QColor const newOnly = half.pixelColor(50, 50);
    QColor const both = half.pixelColor(150, 50);
    QColor const oldOnly = half.pixelColor(950, 50);
    EXPECT_NEAR(newOnly.red(), 128, 3);
    EXPECT_EQ(newOnly.blue(), 0);
    // With the new snapshot painted over the old one, red is about 128 and blue about half of 128,
    // that is 64. The bounds leave room for rounding but would fail if the old one lay on top.
    // Over the full width the blue one would start at 500 and be missing here.
    EXPECT_GT(both.red(), 100);
    EXPECT_GT(both.blue(), 40) << "a travel of the whole width would have left no old page here";
    EXPECT_EQ(oldOnly.red(), 0);
    EXPECT_NEAR(oldOnly.blue(), 128, 3);
    EXPECT_EQ(changes.count(), 0);

    finishTransition();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(pages[0]->isVisible());
    EXPECT_FALSE(pages[2]->isVisible());
    EXPECT_EQ(pixel(500, 50), QColor(Qt::red));
    test_support::keepWidgetPicture(*stack, QStringLiteral("stacked_widget_after_switch"));
}

// Forward on a container narrower than the limit: the travel is its width, the old page leaves to the left.
TEST_F(StackedWidgetTest, ForwardSwitchSlidesTheOldPageLeftByTheWidth)
{
    // The width of 100 is below the limit of 200, so it becomes the travel. Halfway the snapshots
    // have moved 50 and meet at x = 50 without overlapping, which is why each sampled point shows
    // one colour alone.
    makeShownStack(QSize(100, 40));
    stack->setCurrentIndex(0);
    stack->setCurrentIndex(1, stackedDuration);
    stepAt(m_now + stackedDuration / 2);
    // Old (red) at x = -50, new (green) at x = 50.
    EXPECT_NEAR(pixel(25, 20).red(), 128, 3);
    EXPECT_EQ(pixel(25, 20).green(), 0);
    EXPECT_EQ(pixel(75, 20).red(), 0);
    EXPECT_NEAR(pixel(75, 20).green(), 128, 3);
}

// Two requests during one transition: the first transition ends and is announced, then one more runs from the
// page it revealed to the last page asked for, at the last pace asked for.
TEST_F(StackedWidgetTest, SwitchesDuringATransitionFollowItToTheLastPage)
{
    makeShownStack(QSize(100, 40));
    stack->setCurrentIndex(0);
    QSignalSpy changes(stack.get(), &StackedWidget::currentTabChanged);
    // Whether the page the first transition revealed had been shown when its end was announced.
    StackedShowWatch revealed(pages[1]);
    std::vector<int> showsAtSignal;
    QObject::connect(stack.get(), &StackedWidget::currentTabChanged, [&] { showsAtSignal.push_back(revealed.shows); });

    stack->setCurrentIndex(1, stackedDuration);
    stepAt(m_now + 100);
    // These three come 100 ms into the first transition. Each replaces the one before, both target
    // and duration, so page 2 at 600 ms remains and the switch to page 0 never runs.
    stack->setCurrentIndex(2, 1000);
    stack->setCurrentIndex(0, 2000);
    stack->setCurrentIndex(2, 600);
    EXPECT_EQ(stack->currentWidget(), pages[2]);
    EXPECT_EQ(changes.count(), 0);

    // This step is 400 ms after the start, past the first transition's 300 ms. It ends that
    // transition and starts the next, whose 600 ms count from here and not from the time of the
    // request.
    stepAt(m_now + stackedDuration);
    ASSERT_EQ(changes.count(), 1) << "the first transition ends on its own time";
    ASSERT_EQ(showsAtSignal.size(), 1u);
    // Taken inside the signal: a count of 0 would mean that listeners are told before the page has
    // been shown.
    EXPECT_EQ(showsAtSignal[0], 1) << "announced once its page was shown";
    EXPECT_FALSE(pages[1]->isVisible()) << "and hidden again for the next transition";
    EXPECT_FALSE(pages[2]->isVisible());

    stepAt(m_now + 300);
    // Halfway through 600 ms, from the green page (index 1) forward to the blue one (index 2).
    EXPECT_NEAR(pixel(25, 20).green(), 128, 3);
    EXPECT_NEAR(pixel(75, 20).blue(), 128, 3);
    EXPECT_EQ(changes.count(), 1);

    stepAt(m_now + 300);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_TRUE(pages[2]->isVisible());
    EXPECT_FALSE(pages[0]->isVisible());
    EXPECT_FALSE(pages[1]->isVisible());
    finishTransition();
    EXPECT_EQ(changes.count(), 2) << "nothing more follows";
}

// The changed orientation holds for the next transition; its end restores the one of construction.
TEST_F(StackedWidgetTest, ChangedOrientationLastsOneTransition)
{
    makeShownStack(QSize(300, 300));
    stack->setCurrentIndex(0);
    // Set after the immediate switch and directly before the timed one, which is the transition
    // meant to use it.
    stack->changeOrientation(Qt::Vertical);

    stack->setCurrentIndex(1, stackedDuration);
    stepAt(m_now + stackedDuration / 2);
    // Vertical travel of 200: the old (red) page at y = -100, the new (green) one at y = 100.
    EXPECT_NEAR(pixel(150, 20).red(), 128, 3);
    EXPECT_EQ(pixel(150, 20).green(), 0);
    EXPECT_NEAR(pixel(150, 250).green(), 128, 3);
    EXPECT_EQ(pixel(150, 250).red(), 0);
    test_support::keepWidgetPicture(*stack, QStringLiteral("stacked_widget_vertical_halfway"));
    finishTransition();

    // No orientation is asked for here, so a sideways slide can come only from the direction given
    // at construction.
    stack->setCurrentIndex(2, stackedDuration);
    stepAt(m_now + stackedDuration / 2);
    // Horizontal again: the old (green) page at x = -100, the new (blue) one at x = 100.
    EXPECT_NEAR(pixel(20, 150).green(), 128, 3);
    EXPECT_EQ(pixel(20, 150).blue(), 0);
    EXPECT_NEAR(pixel(250, 150).blue(), 128, 3);
    EXPECT_EQ(pixel(250, 150).green(), 0);
    finishTransition();
}

TEST_F(StackedWidgetTest, DeletingTheCurrentPageLeavesNoPageShown)
{
    makeShownStack(QSize(100, 40));
    stack->setCurrentIndex(1);
    // A QPointer turns null when its object dies, so the check after the call proves that the page
    // is deleted at once and not left for the event loop.
    QPointer<QWidget> const deleted = pages[1];

    stack->deleteWidget(pages[1]);
    EXPECT_TRUE(deleted.isNull());
    EXPECT_EQ(stack->count(), 2);
    EXPECT_EQ(stack->currentWidget(), nullptr);
    EXPECT_EQ(stack->currentIndex(), -1);
    EXPECT_EQ(stack->currentId(), -1);
    EXPECT_FALSE(pages[0]->isVisible());
    EXPECT_FALSE(pages[2]->isVisible());
    // Indexes shift on removal while ids stay with their pages, so a stored index must not be
    // trusted across a deletion.
    EXPECT_EQ(stack->indexOf(pages[2]), 1) << "the pages behind move up";

    QWidget stranger;
    // The stranger lives on the stack; deleting it here would be fatal. Widgets that are not
    // pages, and null, must therefore be ignored.
    stack->deleteWidget(&stranger);
    stack->deleteWidget(nullptr);
    EXPECT_EQ(stack->count(), 2);

    stack->setCurrentIndex(1);
    EXPECT_TRUE(pages[2]->isVisible());
}

// Whoever made a page may delete it without the container: it forgets the page, also in a running transition.
TEST_F(StackedWidgetTest, APageDeletedElsewhereIsForgotten)
{
    makeShownStack(QSize(100, 40));
    stack->setCurrentIndex(0);
    QSignalSpy changes(stack.get(), &StackedWidget::currentTabChanged);
    stack->setCurrentIndex(1, stackedDuration);
    stepAt(m_now + 100);
    // The page being revealed vanishes 100 ms into its own transition. The container has to drop
    // its pointers to it at once, since lookups, painting and the end of the transition all come
    // afterwards.
    delete pages[1];
    EXPECT_EQ(stack->count(), 2);
    EXPECT_EQ(stack->widgetById(20), nullptr);
    EXPECT_EQ(stack->currentWidget(), nullptr);
    // The picture itself is not examined; painting in mid-transition must simply not reach for the
    // deleted page.
    static_cast<void>(test_support::widgetPicture(*stack));

    finishTransition();
    // The transition still runs to its end and is announced, though there is no page left to
    // reveal. Listeners must be ready for a null current widget, and the old page does not come
    // back.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(pages[0]->isVisible());
    stack->setCurrentIndex(1);
    EXPECT_TRUE(pages[2]->isVisible());
    // Plain widgets without a layout give an invalid minimum hint of -1 by -1; the container turns
    // that into zero instead of passing it on.
    EXPECT_EQ(stack->minimumSizeHint(), QSize(0, 0));
}

TEST_F(StackedWidgetTest, SizeHintsCombineThePagesOrFollowTheCurrentOne)
{
    StackedWidget container(Qt::Horizontal);
    auto* const wide = new StackedHintedPage(QSize(300, 50), QSize(100, 20));
    auto* const tall = new StackedHintedPage(QSize(80, 400), QSize(30, 200), 2);
    auto* const ignoredWidth = new StackedHintedPage(QSize(900, 60), QSize(700, 10));
    ignoredWidth->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    container.addWidget(1, wide);
    container.addWidget(2, tall);
    container.addWidget(3, ignoredWidth);

    EXPECT_EQ(container.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(container.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    // The greatest width and greatest height are taken separately, 300 from the first page and 400
    // from the second. The 900 of the third is left out because its horizontal policy is Ignored,
    // as is its minimum of 700.
    EXPECT_EQ(container.sizeHint(), QSize(300, 400));
    EXPECT_EQ(container.minimumSizeHint(), QSize(100, 200));
    EXPECT_TRUE(container.hasHeightForWidth());
    // One page with a height for its width is enough to make the container have one; 2 * 50 = 100
    // comes from that page.
    EXPECT_EQ(container.heightForWidth(50), 100);

    container.setCurrentId(1);
    // From here the current page alone decides, so the hints change with each switch.
    container.setAutoSizeForCurrentWidget(true);
    EXPECT_EQ(container.sizeHint(), QSize(300, 50));
    EXPECT_EQ(container.minimumSizeHint(), QSize(100, 20));
    container.setCurrentId(3);
    EXPECT_EQ(container.sizeHint(), QSize(0, 60)) << "its width is ignored";
}

TEST_F(StackedWidgetTest, ResizingGivesEveryPageTheWholeContainer)
{
    makeShownStack(QSize(100, 40));
    QWidget stranger;
    stack->setCurrentWidget(&stranger);
    // Such a widget has no id or index, so currentIndex is -1 although something is shown. It is
    // nevertheless resized with the pages.
    EXPECT_EQ(stranger.parentWidget(), stack.get()) << "a current widget joins the container, though not its pages";
    EXPECT_EQ(stack->currentIndex(), -1);
    EXPECT_EQ(stack->count(), 3);
    stack->resize(240, 130);
    QApplication::processEvents();
    for (QWidget* page : {pages[0], pages[1], pages[2], &stranger})
        EXPECT_EQ(page->geometry(), QRect(0, 0, 240, 130));
    // Hands the current place back to a real page before the stranger, a local object of this
    // test, is taken out of the container.
    stack->setCurrentIndex(0);
    stranger.setParent(nullptr);
}

// The layout around a container learns of a page added after it was laid out.
TEST_F(StackedWidgetTest, ParentLayoutFollowsAPageAddedLater)
{
    QWidget window;
    auto* const layout = new QVBoxLayout(&window);
    auto* const container = new StackedWidget(Qt::Horizontal, &window);
    layout->addWidget(container);
    // Asking once before the page is added matters: the layout now holds computed sizes, and the
    // later answer can grow only if the container tells it that its hints have changed.
    EXPECT_LT(window.minimumSizeHint().height(), 120);
    container->addWidget(1, new StackedHintedPage(QSize(50, 50), QSize(40, 120)));
    // At least 120 rather than exactly that, because the window's layout adds its own margins to
    // the page's minimum height. The page counts even though it is hidden and not current.
    EXPECT_GE(window.minimumSizeHint().height(), 120);
}

} // namespace
