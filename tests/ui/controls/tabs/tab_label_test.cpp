/*
 * Checks a bar of text labels: adding, placing and selecting them, the reports of a changed
 * selection, and the colours the text is drawn in. The fixture shows three labels whose ids 0, 1
 * and 2 follow the order of adding, and Changes records each selectedTabChanged as a pair of
 * previous and next label. The colour tests paint a label alone, take its most opaque pixel and
 * compare that with theme colours or with the window's ground. Each label's animation is finished
 * before its colour is read, since a colour still on its way would match nothing.
 */
#include "tests/support/contrast.h"
#include "tests/support/pointer.h"
#include "tests/ui/controls/tabs/tabs_fixture.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/tabs/tab_label.h"

#include <QCursor>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using ui::controls::tabs::TabLabel;
using ui::controls::tabs::TabLabelBar;

using Change = std::pair<TabLabel*, TabLabel*>;

// The bar's reports, as the labels they name.
struct Changes : std::vector<Change>
{
    // The connection is tied to the context member, so it ends with the recorder and the captured
    // this is not called afterwards. The QObject member also makes the recorder impossible to
    // copy, which the captured pointer relies on.
    explicit Changes(TabLabelBar& bar)
    {
        QObject::connect(&bar, &TabLabelBar::selectedTabChanged, &context,
                         [this](TabLabel* previous, TabLabel* next) { emplace_back(previous, next); });
    }
    // Signed, so that it compares with plain int literals without a mix of signed and unsigned.
    int count() const { return int(size()); }
    // Members are destroyed before the base class, so the connection is cut while the list still
    // exists.
    QObject context;
};

// The label has no parent yet and belongs to the caller. The tests delete the labels that the bar
// refuses.
TabLabel* label(int id, QString const& text)
{
    auto* const made = new TabLabel(id);
    made->setText(text);
    return made;
}

// The left panel's three labels in a bar 400 wide.
class TabLabelTest : public test_support::TabsTest
{
protected:
    void SetUp() override
    {
        TabsTest::SetUp();
        bar = std::make_unique<TabLabelBar>();
        scenes = label(0, QStringLiteral("Scenes"));
        templates = label(1, QStringLiteral("Templates"));
        settings = label(2, QStringLiteral("Settings"));
        for (TabLabel* const each : {scenes, templates, settings})
            ASSERT_TRUE(bar->addTab(each));
        bar->resize(400, 30);
        bar->move(50, 50);
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    }

    void TearDown() override
    {
        // Destroys the bar before the base class takes down what it draws through; the label
        // pointers are not used after this.
        bar.reset();
        TabsTest::TearDown();
    }

    static void click(QWidget* widget) { test_support::pointerClick(widget); }

    std::unique_ptr<TabLabelBar> bar;
    TabLabel* scenes = nullptr;
    TabLabel* templates = nullptr;
    TabLabel* settings = nullptr;
};

TEST_F(TabLabelTest, LabelsWithoutAUsableIdAreRefused)
{
    // Id 1 is already held by templates, and -1 is what selectedTabId returns when nothing is
    // selected, so neither can name a label of its own.
    auto* const duplicate = label(1, QStringLiteral("Again"));
    auto* const unnamed = label(-1, QStringLiteral("None"));
    EXPECT_FALSE(bar->addTab(duplicate));
    EXPECT_FALSE(bar->addTab(unnamed));
    EXPECT_FALSE(bar->addTab(nullptr));
    EXPECT_EQ(bar->tabs(), (QVector<TabLabel*>{scenes, templates, settings}));
    EXPECT_EQ(bar->findTabById(1), templates);
    EXPECT_EQ(bar->findTabById(5), nullptr);
    // A refused label is not adopted, so it is still the test's to delete below.
    EXPECT_EQ(duplicate->parentWidget(), nullptr);
    delete duplicate;
    delete unnamed;
}

TEST_F(TabLabelTest, LabelsStandAtTheLeftInTheOrderOfAdding)
{
    // Runs the pending layout work; the positions are read right after it.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(scenes->x(), 0);
    // QRect's right() is the last column inside, left + width - 1. A label 80 wide at 0 ends at
    // 79, and the next one starts at 80.
    EXPECT_EQ(templates->x(), scenes->geometry().right() + 1);
    EXPECT_EQ(settings->x(), templates->geometry().right() + 1);
    EXPECT_EQ(settings->width(), settings->sizeHint().width());
    // 399 is the last column of a bar 400 wide.
    EXPECT_LT(settings->geometry().right(), 399) << "the free width stays at the right";
    EXPECT_EQ(scenes->contentsMargins(), QMargins(8, 0, 16, 0));
    bar->selectFirstTab();
    test_support::keepWidgetPicture(*bar, QStringLiteral("tab_label_bar"));
}

TEST_F(TabLabelTest, SelectionMovesByIdClickAndLabelAndIsReportedOnce)
{
    Changes changed(*bar);
    EXPECT_EQ(bar->selectedTabId(), -1);
    EXPECT_EQ(bar->selectedTab(), nullptr);

    bar->selectFirstTab();
    ASSERT_EQ(changed.count(), 1);
    // The first selection has no predecessor, so the report names null as the previous label.
    EXPECT_EQ(changed.at(0), Change(nullptr, scenes));
    EXPECT_TRUE(scenes->isSelected());
    EXPECT_EQ(scenes->activatedStateId(), 1);

    // Unknown ids, a null label and the selected label change nothing.
    bar->selectTabById(7);
    bar->selectTab(nullptr);
    // Id 0 is scenes, the label selected already.
    bar->selectTabById(0);
    click(scenes);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(bar->selectedTab(), scenes);

    click(settings);
    ASSERT_EQ(changed.count(), 2);
    // One change gives one report that names both labels, not one for leaving and another for
    // arriving.
    EXPECT_EQ(changed.at(1), Change(scenes, settings));
    EXPECT_FALSE(scenes->isSelected());
    EXPECT_EQ(scenes->activatedStateId(), 0);
    EXPECT_TRUE(settings->isSelected());
    EXPECT_EQ(bar->selectedTabId(), 2);

    bar->selectTab(templates);
    EXPECT_EQ(bar->selectedTabId(), 1);
    EXPECT_EQ(changed.count(), 3);
}

// The colour of the label's most opaque pixel: the core of its glyphs.
QColor textColourOf(QImage const& image)
{
    // Starts fully transparent, so a blank picture returns a transparent colour. Edge pixels of
    // the glyphs are blended and have a lower alpha, which is why the highest alpha wins; among
    // equals the first one found stays.
    QRgb best = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > qAlpha(best))
                best = image.pixel(x, y);
    return QColor::fromRgba(best);
}

TEST_F(TabLabelTest, SelectedLabelKeepsThePressedColourAndTheOthersReadDimmed)
{
    auto const theme = application->themeManager()->currentTheme();
    ASSERT_TRUE(theme);
    ui::common::ColorTable const text = theme->text();
    // Id 1 is templates, so in the table below templates stands for the selected label and scenes
    // for the others.
    bar->selectTabById(1);
    struct Case
    {
        TabLabel* label;
        ui::common::VisualState look;
        QColor expected;
    };
    Case const cases[] = {
        {templates, ui::common::VisualState::normal, text.pressed(0)},
        {templates, ui::common::VisualState::hover, text.pressed(0)},
        {scenes, ui::common::VisualState::normal, text.disabled(0)},
        {scenes, ui::common::VisualState::hover, text.hover(0)},
        {scenes, ui::common::VisualState::pressed, text.pressed(0)},
    };
    // The last case leaves scenes in its pressed look, so the corner pixel read after the loop
    // shows that even this look draws no fill.
    for (Case const& test : cases) {
        test.label->setVisualState(test.look);
        test.label->finishAnimation();
        // The comparison goes through rgb(), which leaves out the alpha, so a glyph core that is
        // not fully opaque still compares by its colour.
        QColor const shown = textColourOf(test_support::paintedAlone(*test.label));
        EXPECT_EQ(shown.rgb(), test.expected.rgb())
            << test.label->text().toStdString() << " " << static_cast<int>(test.look);
    }
    // No frame and no fill: only the text is drawn.
    EXPECT_EQ(qAlpha(test_support::paintedAlone(*scenes).pixel(1, 1)), 0);
}

TEST_F(TabLabelTest, EmptyBarSelectsNothing)
{
    TabLabelBar empty;
    // Declared after the bar and therefore destroyed before it.
    Changes changed(empty);
    empty.selectFirstTab();
    EXPECT_EQ(empty.selectedTabId(), -1);
    EXPECT_EQ(changed.count(), 0);
}

// Selected or not, every label reads on the window in both themes; on the day theme's white the theme's disabled
// text does not, so an unselected label there takes the theme's normal text. Disabled, every label is dimmer than
// it was, also where its resting colour already is the theme's disabled text.
TEST_F(TabLabelTest, EveryLabelReadsOnTheWindowAndIsDimmerDisabled)
{
    auto* const themes = application->themeManager();
    // One label is selected and two are not, so each round measures both kinds.
    bar->selectTabById(0);
    for (auto const which : {ui::common::theme::StandardTheme::day, ui::common::theme::StandardTheme::night}) {
        themes->load(standardThemePath(which));
        QCoreApplication::sendPostedEvents();
        // Read again after each load, because each theme brings its own ground.
        QColor const ground = themes->currentTheme()->backgroundMiddle();
        // The ratios come in the order of the labels, so index i means the same label in the
        // enabled and the disabled list.
        auto const contrasts = [&] {
            std::vector<double> ratios;
            for (TabLabel* const each : {scenes, templates, settings}) {
                each->finishAnimation();
                ratios.push_back(test_support::contrastRatio(textColourOf(test_support::paintedAlone(*each)), ground));
            }
            return ratios;
        };
        // The round before left the bar disabled.
        bar->setEnabled(true);
        std::vector<double> const enabled = contrasts();
        test_support::keepWidgetPicture(*bar, QStringLiteral("tab_labels_enabled_%1").arg(int(which)));
        bar->setEnabled(false);
        std::vector<double> const disabled = contrasts();
        test_support::keepWidgetPicture(*bar, QStringLiteral("tab_labels_disabled_%1").arg(int(which)));
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("label " + std::to_string(i) + " in theme " + std::to_string(int(which)));
            EXPECT_GE(enabled[i], 4.5);
            // The margin of 5 percent keeps a tiny difference from passing as dimmed: a label at
            // 8.0 must fall below 7.6.
            EXPECT_LT(disabled[i], enabled[i] * 0.95) << enabled[i] << " -> " << disabled[i];
            // Equal colours have a ratio of 1, so this demands text that still stands out from the
            // ground.
            EXPECT_GT(disabled[i], 1.5) << "still there";
        }
    }
}

} // namespace
