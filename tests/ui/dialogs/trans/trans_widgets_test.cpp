/*
 * Tests the transition widgets one at a time, each in a plain window and without the dialog around
 * them. The lists and the selector are driven by pointer and keyboard, and their signals are
 * recorded to tell a user's pick from a setter's call. The preview is judged by its pixels:
 * samplePicture() renders the two sample images, and whichSample() says which of them, if either,
 * a grabbed picture shows. These preview tests run in real time, so their waits are tied to the
 * run lengths they set.
 */
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/trans/trans_fixture.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/trans/duration.h"
#include "ui/dialogs/trans/type_list.h"
#include "ui/dialogs/trans/type_preview.h"
#include "ui/dialogs/trans/type_preview_combo_widget.h"
#include "ui/dialogs/trans/type_preview_selector.h"
#include "ui/dialogs/trans/type_text.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTranslator>
#include <QVBoxLayout>

VZ_USE_TEST_MAIN(interface_application);

namespace trans_widgets_test {

using core::video::transition::Type;
using std::chrono::milliseconds;
using namespace trans_test;
using ui::dialogs::trans::Duration;
using ui::dialogs::trans::TypeList;
using ui::dialogs::trans::TypePreview;
using ui::dialogs::trans::TypePreviewComboWidget;
using ui::dialogs::trans::TypePreviewSelector;

// The widgets under test in a window of their own.
class TransWidgets : public TransTest
{
protected:
    // Builds the widget with the given arguments followed by a null parent. The layout then makes
    // the host its parent, so the returned pointer is borrowed: it dies with the host, in
    // TearDown() or at the next make().
    template <class Widget, class... Args> Widget* make(Args&&... args)
    {
        host = std::make_unique<QWidget>();
        auto* const widget = new Widget(std::forward<Args>(args)..., nullptr);
        auto* const layout = new QVBoxLayout(host.get());
        layout->addWidget(widget);
        host->show();
        // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and
        // cannot stand in a function that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        settle();
        return widget;
    }

    void TearDown() override
    {
        // Destroys the window and the widget under test before the base fixture takes down what it
        // set up.
        host.reset();
        TransTest::TearDown();
    }

    std::unique_ptr<QWidget> host;
};

// Translates the unit of seconds and the speed caption, so that a switch of language shows in what is rebuilt.
class UnitTranslator : public QTranslator
{
public:
    // A QTranslator with no file loaded counts as empty, and Qt announces no language change for
    // an empty one. Without this override, installing it would send no event to the widgets.
    bool isEmpty() const override { return false; }
    QString translate(char const* context, char const* source, char const* = nullptr, int = -1) const override
    {
        // The translation starts with a space while the source text has none, so "1s" turns into
        // "1 sek".
        if (QLatin1String(context) == QLatin1String("Mix") && QLatin1String(source) == QLatin1String("s"))
            return QStringLiteral(" sek");
        // A null string means "no entry here": Qt goes on to the other translators and at last to
        // the source text.
        return QString();
    }
};

TEST_F(TransWidgets, TheTypeListShowsTheEighteenTypesInTheUsersOrderByTheirNames)
{
    struct Row
    {
        Type type;
        char const* text;
    };
    // The position in this table is the row in the list, so the order matters as much as the
    // names. Inserting a type means changing this table, the count of 18 and the tests that pick
    // by row number.
    Row const expected[] = {{Type::Cut, "Cut"},
                            {Type::Random, "Random"},
                            {Type::Crossfade, "Crossfade"},
                            {Type::ThroughBlack, "Through Black"},
                            {Type::ThroughWhite, "Through White"},
                            {Type::FlowHorizontal, "Flow Horizontal"},
                            {Type::FlowVertical, "Flow Vertical"},
                            {Type::WipeHorizontal, "Wipe Horizontal"},
                            {Type::WipeVertical, "Wipe Vertical"},
                            {Type::PopupTopLeft, "Popup Top-Left"},
                            {Type::PopupTopRight, "Popup Top-Right"},
                            {Type::PopupBottomLeft, "Popup Bottom-Left"},
                            {Type::PopupBottomRight, "Popup Bottom-Right"},
                            {Type::PopupCenter, "Popup Center"},
                            {Type::SplitOutHorizontal, "Split Out Horizontal"},
                            {Type::SplitOutVertical, "Split Out Vertical"},
                            {Type::SplitInHorizontal, "Split In Horizontal"},
                            {Type::SplitInVertical, "Split In Vertical"}};
    auto* const list = make<TypeList>(false);
    ui::controls::ComboBox* const box = combo(list);
    ASSERT_EQ(box->count(), 18);
    for (int row = 0; row < 18; ++row) {
        EXPECT_EQ(box->itemText(row), QString::fromLatin1(expected[row].text)) << row;
        // The item data carries the type's value, so a row's type is read from there and not
        // worked out from its position.
        EXPECT_EQ(box->itemData(row).toInt(), int(expected[row].type)) << row;
        EXPECT_EQ(ui::dialogs::trans::typeText(expected[row].type), QString::fromLatin1(expected[row].text));
    }
    // Values on either side of the types and one far away: typeText() answers them with an empty
    // text.
    for (int const outside : {-1, 18, 1000}) {
        EXPECT_TRUE(ui::dialogs::trans::typeText(Type(outside)).isEmpty()) << outside;
    }
    EXPECT_EQ(box->size(), QSize(180, 30));
}

TEST_F(TransWidgets, TheTypeListReportsAPickAndShowsOnlyWhatItsOwnerSets)
{
    // QSignalSpy stores arguments as QVariants, so the type is registered before the spy is made;
    // value<Type>() below reads it back.
    qRegisterMetaType<Type>();
    auto* const list = make<TypeList>(false);
    ui::controls::ComboBox* const box = combo(list);
    EXPECT_EQ(list->currentType(), Type::Crossfade);
    QSignalSpy clicked(list, &TypeList::typeClicked);

    list->setCurrentType(Type::WipeVertical);
    EXPECT_EQ(list->currentType(), Type::WipeVertical);
    EXPECT_EQ(box->currentText(), "Wipe Vertical");
    EXPECT_EQ(clicked.count(), 0) << "a setter is no pick";

    // A pick is only reported. The signal carries Cut, but currentType() stays at Wipe Vertical
    // until the owner calls the setter.
    chooseRow(box, 0);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<Type>(), Type::Cut);
    EXPECT_EQ(list->currentType(), Type::WipeVertical) << "the owner answers with setCurrentType";

    // A value that is no type is kept, and the row shown stays.
    box->setCurrentIndex(4);
    // No row carries 40. Row 4 was selected just before, so an index still at 4 shows that the
    // setter left the box alone.
    list->setCurrentType(Type(40));
    EXPECT_EQ(list->currentType(), Type(40));
    EXPECT_EQ(box->currentIndex(), 4);
}

TEST_F(TransWidgets, TheSpeedListReadsInSecondsAndReportsEveryPick)
{
    auto* const speed = make<Duration>();
    ui::controls::ComboBox* const box = combo(speed);
    EXPECT_EQ(rows(box), (QStringList{"0.5s", "1s", "1.5s", "2s"}));
    for (int row = 0; row < 4; ++row) {
        // Item data is the length in milliseconds: row 0 holds 500, row 3 holds 2000.
        EXPECT_EQ(box->itemData(row).toInt(), (row + 1) * 500);
    }
    EXPECT_EQ(speed->duration(), milliseconds(500));
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(box->size(), QSize(80, 30));
    // Each pick's length, as the signal carries it.
    QVector<milliseconds> changed;
    // A lambda called directly takes the chrono value as it is, with no metatype to register as a
    // spy would need.
    QObject::connect(speed, &Duration::durationChanged, speed, [&](milliseconds value) { changed << value; });

    // Setting the length moves the row but emits nothing; only picks are reported.
    speed->setDuration(milliseconds(1500));
    EXPECT_EQ(box->currentText(), "1.5s");
    EXPECT_EQ(changed.count(), 0);

    // A length that is not listed is kept; the row stays.
    speed->setDuration(milliseconds(700));
    EXPECT_EQ(speed->duration(), milliseconds(700));
    EXPECT_EQ(box->currentText(), "1.5s");

    chooseRow(box, 3);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0), milliseconds(2000));
    // Unlike the type list, this one takes the pick as its own value without waiting for its
    // owner.
    EXPECT_EQ(speed->duration(), milliseconds(2000));

    // The keyboard: Space opens the list, Up picks the row above.
    box->setFocus();
    // The pointer pick left the list on row 3, 2 s, so Up lands on row 2 and reports 1500 ms.
    QTest::keyClick(box, Qt::Key_Space);
    settle();
    ASSERT_TRUE(box->isPopupVisible());
    QTest::keyClick(box->findChild<ui::controls::ComboBoxView*>(), Qt::Key_Up);
    settle();
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1), milliseconds(1500));
    EXPECT_FALSE(box->isPopupVisible());
}

TEST_F(TransWidgets, ALanguageSwitchKeepsTheSpeedRowsAsTheyWereBuilt)
{
    auto* const speed = make<Duration>();
    speed->setDuration(milliseconds(1000));
    UnitTranslator translator;
    QCoreApplication::installTranslator(&translator);
    settle();
    // Asked first so that the checks below mean something: the translation works, and the rows
    // still read "s" because the list does not rebuild them.
    EXPECT_EQ(ui::dialogs::trans::durationText(milliseconds(1000)), "1 sek") << "the translation is in effect";
    EXPECT_EQ(rows(combo(speed)), (QStringList{"0.5s", "1s", "1.5s", "2s"}));
    EXPECT_EQ(combo(speed)->currentText(), "1s");
    // The application outlives this test, so the translation is taken out again before the next
    // one reads a unit.
    QCoreApplication::removeTranslator(&translator);
}

// Each arrow steps through the users' order and wraps at both ends; a value that is no type steps to an end.
TEST_F(TransWidgets, TheSelectorArrowsStepThroughTheTypesAndWrap)
{
    struct Step
    {
        Type from;
        bool right;
        Type to;
        char const* text;
    };
    // The first two steps wrap at either end, the next three move by one row, such as Through
    // Black in row 3 going left to Crossfade in row 2. 77 is no type: left leads to the last one,
    // right to the first.
    Step const steps[] = {{Type::Cut, false, Type::SplitInVertical, "Split In Vertical"},
                          {Type::SplitInVertical, true, Type::Cut, "Cut"},
                          {Type::Cut, true, Type::Random, "Random"},
                          {Type::Random, true, Type::Crossfade, "Crossfade"},
                          {Type::ThroughBlack, false, Type::Crossfade, "Crossfade"},
                          {Type(77), false, Type::SplitInVertical, "Split In Vertical"},
                          {Type(77), true, Type::Cut, "Cut"}};
    qRegisterMetaType<Type>();
    auto* const selector = make<TypePreviewSelector>();
    auto* const label = selector->findChild<ui::controls::PlainText*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Crossfade");
    // arrows() gives two null pointers unless it finds exactly two buttons, so checking one of
    // them covers both.
    auto const [left, right] = arrows(selector);
    ASSERT_NE(left, nullptr);
    QSignalSpy selected(selector, &TypePreviewSelector::typeSelected);
    for (Step const& step : steps) {
        selector->setCurrentType(step.from);
        // Cleared after the setter, so the single signal expected below can only come from the
        // click.
        selected.clear();
        click(step.right ? right : left);
        ASSERT_EQ(selected.count(), 1) << step.text;
        EXPECT_EQ(selected.at(0).at(0).value<Type>(), step.to);
        // The selector moves by itself, where the type list waits for its owner to answer.
        EXPECT_EQ(selector->currentType(), step.to);
        EXPECT_EQ(label->text(), QString::fromLatin1(step.text));
    }
    selector->setCurrentType(Type(77));
    EXPECT_TRUE(label->text().isEmpty());
}

// The two sample pictures as the preview renders them, at the preview's size.
QImage samplePicture(int number, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; whatever the drawing leaves uncovered must be transparent
    // and not noise.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":images/dialogs/trans/preview%1.svg").arg(number));
    QPainter painter(&image);
    renderer.render(&painter, QRectF(image.rect()));
    // The painter has to let go of the image before it is converted and returned.
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// 0 when the picture is the first sample, 1 when the second, -1 when neither (a mix or something else).
int whichSample(QImage const& picture, QImage const& first, QImage const& second)
{
    // Compares every ninth pixel each way, starting 4 in from the edge. A single point whose three
    // channel differences add up to more than 12 rules the sample out: 5 + 4 + 3 still passes, 5 +
    // 4 + 4 does not.
    auto const near = [&](QImage const& sample) {
        int misses = 0;
        for (int y = 4; y < picture.height() - 4; y += 9)
            for (int x = 4; x < picture.width() - 4; x += 9) {
                QColor const a(picture.pixel(x, y));
                // The coordinates come from the picture's size, so the sample must be at least as
                // large; callers render it at the preview's size.
                QColor const b(sample.pixel(x, y));
                if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 12)
                    ++misses;
            }
        return misses == 0;
    };
    return near(first) ? 0 : near(second) ? 1 : -1;
}

// A Cut preview shows one sample whole from the first frame of each run and the other on the next run; Crossfade
// shows neither in the middle of a run. A type set during a run shows from the next one.
TEST_F(TransWidgets, ThePreviewPlaysBackAndForthAndTakesANewTypeAtTheNextRun)
{
    auto* const preview = make<TypePreview>();
    EXPECT_EQ(preview->size(), QSize(268, 158));
    EXPECT_EQ(preview->type(), Type::Crossfade);
    EXPECT_EQ(preview->duration(), milliseconds(2000));
    QImage const blue = samplePicture(1, preview->size());
    QImage const orange = samplePicture(2, preview->size());

    QTest::qWait(700);
    EXPECT_EQ(whichSample(test_support::widgetPicture(*preview), blue, orange), -1) << "a crossfade a third in";

    // The running crossfade keeps going after the switch to Cut.
    preview->setType(Type::Cut);
    // Both setters are called during the first run, which started with 2000 ms and keeps that
    // length.
    preview->setDuration(milliseconds(400));
    QTest::qWait(300);
    // About 1000 ms in, half way through the crossfade: a mix here shows that neither the new type
    // nor the shorter length has cut into the running one.
    EXPECT_EQ(whichSample(test_support::widgetPicture(*preview), blue, orange), -1);

    // Then every 400 ms the other picture, whole.
    QTest::qWait(1200);
    // 700 + 300 + 1200 ms make 2200, past the end of the 2000 ms crossfade, so the watch begins
    // among the cuts.
    QElapsedTimer clock;
    clock.start();
    QVector<int> seen;
    while (clock.elapsed() < 1400) {
        int const sample = whichSample(test_support::widgetPicture(*preview), blue, orange);
        // Stores a sample only when it differs from the last, so the list holds one entry for each
        // change and not one for each look.
        if (seen.isEmpty() || seen.last() != sample)
            seen << sample;
        QTest::qWait(40);
    }
    // 1400 ms span three and a half runs of 400 ms, enough for three entries even when the watch
    // starts in the middle of a run.
    ASSERT_GE(seen.size(), 3) << "the picture changes with every run";
    for (int i = 0; i < seen.size(); ++i) {
        EXPECT_NE(seen[i], -1) << "a cut never mixes";
        if (i > 0) {
            EXPECT_NE(seen[i], seen[i - 1]);
        }
    }
}

// Random plays one of the drawn types in each run: the pictures show, never the white ground alone throughout.
TEST_F(TransWidgets, ARandomPreviewPlaysDrawnTypes)
{
    // Put together by hand because make() shows the widget at once: a first run with the default
    // 2000 ms crossfade would outlast the 1200 ms watched below.
    host = std::make_unique<QWidget>();
    auto* const preview = new TypePreview(nullptr);
    preview->setType(Type::Random);
    preview->setDuration(milliseconds(300));
    (new QVBoxLayout(host.get()))->addWidget(preview);
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    auto const mostlyWhite = [](QImage const& picture) {
        int white = 0;
        int all = 0;
        for (int y = 4; y < picture.height() - 4; y += 9)
            for (int x = 4; x < picture.width() - 4; x += 9, ++all)
                white += QColor(picture.pixel(x, y)).lightness() > 245 ? 1 : 0;
        // True when more than nine tenths of the points are near white, in whole numbers: of 500
        // points, 451 count as mostly white and 450 do not.
        return white * 10 > all * 9;
    };
    int showing = 0;
    QElapsedTimer clock;
    clock.start();
    // Four runs of 300 ms, looked at about every 40 ms. That gives at most some 30 looks, of which
    // five must show a picture, leaving room for slow grabs and for types that pass through white.
    while (clock.elapsed() < 1200) {
        if (!mostlyWhite(test_support::widgetPicture(*preview)))
            ++showing;
        QTest::qWait(40);
    }
    EXPECT_GE(showing, 5);
}

// 40 repaints a second on screen, none while hidden; shown again after a long time, a new run starts at once.
TEST_F(TransWidgets, ThePreviewRepaintsOnlyWhileItIsShown)
{
    auto* const preview = make<TypePreview>();
    // Watches the preview from outside as an event filter. It is a local and so is destroyed
    // before the preview, which lives until TearDown(); Qt copes with a filter object that is
    // gone.
    struct PaintCounter : QObject
    {
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++paints;
            // False lets the event go on to the preview, which must still paint.
            return false;
        }
        int paints = 0;
    } counter;
    preview->installEventFilter(&counter);
    QTest::qWait(1000);
    // The timer's 40 a second at most; a busy machine delivers fewer.
    EXPECT_GE(counter.paints, 15);
    // 40 repaints are due in the second; the five above that allow for a wait that runs long.
    EXPECT_LE(counter.paints, 45);

    // Set while a crossfade is still running, so it can only show once a new run starts.
    preview->setType(Type::Cut);
    preview->hide();
    counter.paints = 0;
    // Longer than a whole 2000 ms run, so the run that was going when the preview was hidden is
    // over by the time it is shown again.
    QTest::qWait(2500);
    EXPECT_EQ(counter.paints, 0);

    QImage const blue = samplePicture(1, preview->size());
    QImage const orange = samplePicture(2, preview->size());
    preview->show();
    // At 40 a second a repaint is due every 25 ms, so 60 ms leave time for two.
    QTest::qWait(60);
    EXPECT_GT(counter.paints, 0);
    EXPECT_NE(whichSample(test_support::widgetPicture(*preview), blue, orange), -1)
        << "the new run is a cut from its first frame";
}

// The selector lies over the preview's lower part; an arrow that nobody answers changes its label only.
TEST_F(TransWidgets, TheComboWidgetForwardsToThePreviewAndLeavesTheArrowsToItsOwner)
{
    // The name hides the fixture's combo() helper for the rest of this test.
    auto* const combo = make<TypePreviewComboWidget>();
    auto* const preview = combo->findChild<TypePreview*>();
    TypePreviewSelector* const selector = combo->selector();
    ASSERT_NE(preview, nullptr);
    // The widget is 4 pixels lower than the preview, 154 against 158, so the preview's last rows
    // are cut off. The selector ends at 120 + 30 = 150, which leaves 4 pixels below it, the same
    // as at its left and right.
    EXPECT_EQ(combo->size(), QSize(268, 154));
    EXPECT_EQ(preview->geometry(), QRect(0, 0, 268, 158));
    EXPECT_EQ(selector->geometry(), QRect(4, 120, 260, 30));

    // One call reaches both children, the preview and the selector; the length matters to the
    // preview alone.
    combo->setType(Type::PopupCenter);
    combo->setDuration(milliseconds(1500));
    EXPECT_EQ(preview->type(), Type::PopupCenter);
    EXPECT_EQ(selector->currentType(), Type::PopupCenter);
    EXPECT_EQ(preview->duration(), milliseconds(1500));

    // The second of the pair is the right arrow, which steps from Popup Center to the next type in
    // the order. The preview would follow only if the owner passed the new type to setType().
    click(arrows(selector).second);
    EXPECT_EQ(selector->currentType(), Type::SplitOutHorizontal);
    EXPECT_EQ(preview->type(), Type::PopupCenter);
}

} // namespace trans_widgets_test
