// The title editor's presenter on a real engine root: what it puts into the view from the title, each user change
// reaching the title through the Objects facade, the longest hide-after time, the switch following whichever
// title is shown, and an editor whose title or object is gone.
#include "core/facade/facades.h"
#include "core/facade/objects.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "tests/support/engine_root.h"
#include "tests/support/test_main.h"
#include "tests/support/title_packages.h"
#include "ui/tools/titles/preset_presenter.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

// Runs the title editor's presenter against a live engine and checks both ends of it: the calls a
// recording view receives and the title state read back through Objects. The fixture puts one
// title object into the live scene and adds one title to it; the tests then build presenters over
// views of their own and call init() before acting. A change is in the title as soon as the
// presenter's method returns, but the refresh of the view comes through the event loop. Tests
// therefore read title() straight away and call settle() before they look at what the refresh told
// the view.
VZ_USE_TEST_MAIN(gui_application);

namespace preset_presenter_test {

using core::facade::Objects;
using core::facade::SelectedKind;
using core::video::IObjectItem;
using ui::tools::lower_third::AnimationType;
using ui::tools::lower_third::IPresetView;
using ui::tools::lower_third::PresetPresenter;
using ui::tools::lower_third::Thumbnail;

// Each call by its name, and the last values told.
class RecordingView final : public IPresetView
{
public:
    // The parameter hides the member of the same name, hence this->name. The comma keeps the note
    // and the assignment in one statement.
    void setPresetName(QString const& name) override { note("setPresetName"), this->name = name; }
    void setTitleText(QString const& text) override { note("setTitleText"), titleText = text; }
    void setTitleFont(QFont const&) override { note("setTitleFont"); }
    void setTitleColorText(QColor const& color) override { note("setTitleColorText"), titleColor = color; }
    void setTitleColorBackground(QColor const& color) override
    {
        note("setTitleColorBackground"), titleBackground = color;
    }
    void enableTitleColorBackground(bool on) override { note("enableTitleColorBackground"), titleBackgroundOn = on; }
    void setSubtitleVisible(bool visible) override { note("setSubtitleVisible"), subtitleVisible = visible; }
    void setSubtitleText(QString const& text) override { note("setSubtitleText"), subtitleText = text; }
    void setSubtitleFont(QFont const&) override { note("setSubtitleFont"); }
    void setSubtitleColorText(QColor const&) override { note("setSubtitleColorText"); }
    void setSubtitleColorBackground(QColor const&) override { note("setSubtitleColorBackground"); }
    void enableSubtitleColorBackground(bool) override { note("enableSubtitleColorBackground"); }
    void setAutoTurnOffAfterSecRange(int minimum, int maximum) override
    {
        note("setAutoTurnOffAfterSecRange"), rangeMin = minimum, rangeMax = maximum;
    }
    void setAutoTurnOffAfterSec(int seconds) override { note("setAutoTurnOffAfterSec"), hideAfter = seconds; }
    void setAutoTurnOffAfterSecError(bool shown, int maximum) override
    {
        note("setAutoTurnOffAfterSecError"), error = shown, errorMaximum = maximum;
    }
    void setTheme(QString const& path, QImage const&) override { note("setTheme"), theme = path; }
    void activatedThemeChoice(QMap<QString, Thumbnail> const& offered) override
    {
        note("activatedThemeChoice"), themes = offered;
    }
    void setPresetEnabled(bool on) override { note("setPresetEnabled"), enabled = on; }
    void setAnimation(AnimationType const& type) override { note("setAnimation"), animation = type; }
    void setCustomAnimationAvailable(bool) override { note("setCustomAnimationAvailable"); }
    void presetRemoved() override { note("presetRemoved"); }

    void note(char const* call) { calls << QString::fromLatin1(call); }

    // In the order of arrival, repeats included. Clearing this list leaves the values below as
    // they were, so a test that must see a value told again also resets that value.
    QStringList calls;
    QString name, titleText, subtitleText, theme;
    QColor titleColor, titleBackground;
    bool titleBackgroundOn = false, subtitleVisible = false, error = false;
    // Empty until the switch is first told. An empty optional equals neither true nor false, so a
    // check for false passes only when the view was really told off.
    std::optional<bool> enabled;
    // -1 is none of the times or limits the presenter is expected to tell, so a value that was not
    // told cannot pass for a 0.
    int rangeMin = -1, rangeMax = -1, hideAfter = -1, errorMaximum = -1;
    // Starts at a type no test expects, so a call that did not come shows up as a mismatch.
    AnimationType animation = AnimationType::FlipInY;
    QMap<QString, Thumbnail> themes;
};

class PresetPresenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        boxes = root.video()->boxCollection();
        ASSERT_NE(boxes, nullptr);
        box = boxes->boxByID(boxes->liveBoxID());
        ASSERT_NE(box, nullptr);
        IObjectItem* const item = box->createObjectItem(IObjectItem::Type::Title, true);
        ASSERT_NE(item, nullptr);
        // The fixture takes ownership of the raw pointer here and shares it with the scene's list.
        // It keeps its own reference because TearDown needs it to take the object out again.
        object = QSharedPointer<IObjectItem>(item);
        box->objectList()->appendObject(object);
        // The facade knows the object by number, and the number is found by asking for the newest
        // one of this kind, so this must directly follow the append. Object ids start above 0,
        // while 0 is accepted as a title id below.
        objectId = objects.lastObject(box->id(), SelectedKind::LowerThird);
        ASSERT_GT(objectId, 0);
        titleId = objects.addTitle(objectId);
        ASSERT_GE(titleId, 0) << "the built-in packages give a new title its look";
        settle();
    }

    void TearDown() override
    {
        // Null when SetUp stopped before the object was made, as TearDown runs even then, or when
        // the test took the object out itself and dropped its reference.
        if (object)
            box->objectList()->deleteObject(object);
        object.reset();
        settle();
    }

    static void settle()
    {
        // Several passes, so that work posted while one event is handled gets its turn too. This
        // does not wait for anything that is not queued yet; for that a test needs a timed wait.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // An id the object does not hold reads as a default-built state instead of failing. A default
    // value here therefore does not prove that the title exists; titleIds tells that.
    Objects::TitleState title(int id) const { return objects.titleState(objectId, id).value_or(Objects::TitleState{}); }

    // The built-in packages, in place before the engine's title files look for them.
    struct Packages
    {
        Packages() { test_support::installTitlePackages(); }
    } packages;
    // Members are built in the order they are declared: packages, engine, facades over that
    // engine, then the reference into the facades. Each needs the one before it, so the order must
    // stay.
    test_support::Root root;
    core::facade::Facades facades{*root.root};
    Objects& objects = facades.objects();
    core::video::box::ICollection* boxes = nullptr;
    core::video::box::IBox* box = nullptr;
    QSharedPointer<IObjectItem> object;
    int objectId = 0;
    int titleId = -1;
};

TEST_F(PresetPresenterTest, InitPutsTheTitleIntoTheViewInOrder)
{
    // setTitleLine takes a whole line, so the current one is copied and only its text replaced.
    // The false passed with it picks the title line, not the subtitle.
    Objects::TitleLine line = title(titleId).title;
    line.text = QStringLiteral("Morning show");
    ASSERT_TRUE(objects.setTitleLine(objectId, titleId, false, line));
    ASSERT_TRUE(objects.setTitleHideAfter(objectId, titleId, 7));
    ASSERT_TRUE(objects.setTitleAnimation(objectId, titleId, static_cast<int>(AnimationType::BounceUp)));
    // Uses up the reports of these three changes before the presenter exists, so that the list
    // below holds the calls of init() alone.
    settle();

    RecordingView view;
    PresetPresenter presenter(&view, &facades, objectId, titleId);
    presenter.init();
    Objects::TitleState const state = title(titleId);
    QStringList expected{"setPresetName",
                         "setTitleText",
                         "setTitleFont",
                         "setTitleColorText",
                         "setTitleColorBackground",
                         "enableTitleColorBackground",
                         "setSubtitleVisible"};
    // The subtitle's fields are told only when the title shows a subtitle: 12 calls without one,
    // 17 with it.
    if (state.showSubtitle)
        expected << "setSubtitleText"
                 << "setSubtitleFont"
                 << "setSubtitleColorText"
                 << "setSubtitleColorBackground"
                 << "enableSubtitleColorBackground";
    expected << "setCustomAnimationAvailable"
             << "setAnimation"
             << "setAutoTurnOffAfterSecRange"
             << "setAutoTurnOffAfterSec"
             << "setTheme";
    EXPECT_EQ(view.calls, expected) << "a title that is off leaves the switch alone";
    EXPECT_EQ(view.titleText, QStringLiteral("Morning show"));
    EXPECT_EQ(view.name, state.name);
    EXPECT_EQ(view.hideAfter, 7);
    EXPECT_EQ(view.rangeMin, 0);
    // The view's own range is left open on purpose of the limit check: 61 must get past the field
    // to reach the presenter, which answers it with the error and 60.
    EXPECT_EQ(view.rangeMax, std::numeric_limits<int>::max());
    EXPECT_EQ(view.animation, AnimationType::BounceUp);
    EXPECT_EQ(view.theme, state.packagePath);
    EXPECT_EQ(view.titleBackgroundOn, state.title.backgroundEditable);
    // A background that cannot be edited is told as transparent.
    if (!state.title.backgroundEditable)
        EXPECT_EQ(view.titleBackground, QColor(Qt::transparent));

    // A title that is on turns the switch on, after the fields.
    ASSERT_TRUE(objects.showTitle(objectId, titleId));
    settle();
    // A fresh view, because the first one also hears the report of showTitle and its last call
    // would say nothing about init().
    RecordingView shown;
    PresetPresenter again(&shown, &facades, objectId, titleId);
    again.init();
    ASSERT_FALSE(shown.calls.isEmpty());
    EXPECT_EQ(shown.calls.last(), QStringLiteral("setPresetEnabled"));
    EXPECT_EQ(shown.enabled, true);
}

// The field's longest time is 60 seconds: a longer one shows the error and 60, and the title gets the 60 it shows.
TEST_F(PresetPresenterTest, TheHideAfterTimeStopsAtSixtySeconds)
{
    RecordingView view;
    PresetPresenter presenter(&view, &facades, objectId, titleId);
    presenter.init();
    struct Row
    {
        int typed;
        bool error;
        int stored;
        // What the field is set to right away; -1 where it is left as typed.
        int shownAtOnce;
    };
    Row const rows[] = {
        {61, true, 60, 60}, {100000, true, 60, 60}, {60, false, 60, -1}, {0, false, 0, -1}, {12, false, 12, -1},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.typed);
        // No row stores 5, so each row makes a real change. Without this step the first three rows
        // would all store 60, and the second and third would change nothing.
        ASSERT_TRUE(objects.setTitleHideAfter(objectId, titleId, 5));
        settle();
        view.calls.clear();
        // Set after settle(), which has just refreshed the field to 5. From here -1 means the
        // presenter left the field alone: typing 61 sets it to 60 at once, typing 12 leaves -1
        // until the refresh brings 12.
        view.hideAfter = -1;
        presenter.changeAutoTurnOffAfterSec(row.typed);
        // The flag carries over from the row before, so the row of 60 passes only if the presenter
        // takes back the error raised by 100000.
        EXPECT_EQ(view.error, row.error);
        EXPECT_EQ(view.errorMaximum, 60);
        EXPECT_EQ(view.hideAfter, row.shownAtOnce);
        EXPECT_EQ(title(titleId).hideAfterSeconds, row.stored);
        settle();
        EXPECT_EQ(view.hideAfter, row.stored) << "the refresh shows what the title holds";
    }
    // After the error, a time within the limit clears it.
    presenter.changeAutoTurnOffAfterSec(61);
    ASSERT_TRUE(view.error);
    presenter.changeAutoTurnOffAfterSec(60);
    EXPECT_FALSE(view.error);
}

// Each change replaces one field of its line, reaches the title, and comes back into the view through the report.
TEST_F(PresetPresenterTest, ChangesReachTheTitleAndComeBack)
{
    RecordingView view;
    PresetPresenter presenter(&view, &facades, objectId, titleId);
    presenter.init();
    Objects::TitleState const before = title(titleId);

    presenter.changeTitleText(QStringLiteral("Breaking"));
    // Follows the text change with no settle() between them, so the presenter must start from the
    // line the title holds now. Starting from the line last shown would write the old text back.
    presenter.changeTitleColorText(QColor(200, 10, 10));
    EXPECT_EQ(title(titleId).title.text, QStringLiteral("Breaking"));
    EXPECT_EQ(title(titleId).title.textColor, QColor(200, 10, 10));
    EXPECT_EQ(title(titleId).title.text, QStringLiteral("Breaking")) << "the colour kept the text";
    EXPECT_EQ(title(titleId).subtitle.text, before.subtitle.text);
    presenter.changeSubtitleText(QStringLiteral("Live from the harbour"));
    EXPECT_EQ(title(titleId).subtitle.text, QStringLiteral("Live from the harbour"));
    EXPECT_EQ(title(titleId).title.text, QStringLiteral("Breaking"));
    settle();
    EXPECT_EQ(view.titleText, QStringLiteral("Breaking"));
    EXPECT_EQ(view.titleColor, QColor(200, 10, 10));

    presenter.changeAnimation(AnimationType::FadeInUp);
    EXPECT_EQ(title(titleId).animation, static_cast<int>(AnimationType::FadeInUp));
    presenter.changePresetName(QStringLiteral("Harbour"));
    settle();
    EXPECT_EQ(view.name, QStringLiteral("Harbour"));
    EXPECT_EQ(view.animation, AnimationType::FadeInUp);

    QList<int> const held = objects.titleIds(objectId);
    presenter.duplicateLowerThird();
    ASSERT_EQ(objects.titleIds(objectId).size(), held.size() + 1);

    presenter.activateThemeChoice();
    ASSERT_FALSE(view.themes.isEmpty());
    QStringList paths;
    for (Objects::TitlePackage const& package : objects.titlePackages(objectId))
        paths << package.path;
    // The view's themes are a map keyed by path, whose keys come sorted and without repeats. The
    // expected list is brought into the same form: b, a, b becomes a, b.
    paths.removeDuplicates();
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(view.themes.keys(), paths) << "one entry per package, by path";
    EXPECT_FALSE(presenter.getThemeName(paths.front()).isEmpty());
    EXPECT_TRUE(presenter.getThemeName(QStringLiteral("/nowhere/none.vzlt2")).isEmpty());
}

// The switch follows whichever title is shown: showing another turns this one off, and off hides what is shown.
TEST_F(PresetPresenterTest, TheSwitchFollowsTheTitleShown)
{
    int const other = objects.addTitle(objectId);
    ASSERT_GE(other, 0);
    RecordingView first, second;
    PresetPresenter one(&first, &facades, objectId, titleId);
    PresetPresenter two(&second, &facades, objectId, other);
    one.init();
    two.init();

    one.enablePreset(true);
    settle();
    EXPECT_EQ(first.enabled, true);
    two.enablePreset(true);
    settle();
    EXPECT_EQ(first.enabled, false) << "showing another title turned this one off";
    EXPECT_EQ(second.enabled, true);
    // The title of this presenter is already off at this point. Its switch still acts on the whole
    // object, so the other title goes off.
    one.enablePreset(false);
    settle();
    EXPECT_EQ(second.enabled, false) << "off hides the title shown, whichever it is";
    EXPECT_FALSE(title(other).enabled);
    // Shown from elsewhere (a hotkey).
    ASSERT_TRUE(objects.showTitle(objectId, titleId));
    settle();
    EXPECT_EQ(first.enabled, true);
}

// The title removed, or its object taken out of the scene, while the editor is open: the view is told, and what
// the editor does afterwards reaches nothing and breaks nothing.
TEST_F(PresetPresenterTest, AnEditorWhoseTitleIsGoneActsOnNothing)
{
    int const other = objects.addTitle(objectId);
    ASSERT_GE(other, 0);
    RecordingView view, otherView;
    PresetPresenter presenter(&view, &facades, objectId, titleId);
    PresetPresenter otherPresenter(&otherView, &facades, objectId, other);
    presenter.init();
    otherPresenter.init();

    presenter.removePreset();
    settle();
    EXPECT_TRUE(view.calls.contains(QStringLiteral("presetRemoved")));
    EXPECT_FALSE(otherView.calls.contains(QStringLiteral("presetRemoved"))) << "another title's editor stays";
    // init() has already told the title text once; without the clearing, the check below would
    // find that call.
    view.calls.clear();
    presenter.changeTitleText(QStringLiteral("late"));
    presenter.changeAutoTurnOffAfterSec(5);
    presenter.enablePreset(true);
    settle();
    EXPECT_FALSE(view.calls.contains(QStringLiteral("setTitleText")));
    // Switching on a removed title must not fall through to the one the object still holds.
    EXPECT_FALSE(title(other).enabled);

    ASSERT_TRUE(objects.removeObject(objectId));
    // Gives up the test's own reference, which would keep the item alive after its removal, and
    // tells TearDown that there is nothing left to delete.
    object.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return otherView.calls.contains(QStringLiteral("presetRemoved")); }, 5000));
    otherView.calls.clear();
    otherPresenter.changeTitleText(QStringLiteral("late"));
    otherPresenter.enablePreset(true);
    otherPresenter.activateThemeChoice();
    settle();
    // Nothing filled this map earlier in the test, so empty means that no choice of themes was
    // offered.
    EXPECT_TRUE(otherView.themes.isEmpty());
    EXPECT_FALSE(otherView.calls.contains(QStringLiteral("setTitleText")));
}

// Without facades (an editor built alone) nothing is shown and nothing is driven.
TEST_F(PresetPresenterTest, WithoutFacadesNothingIsShownOrDriven)
{
    RecordingView view;
    PresetPresenter presenter(&view, nullptr, objectId, titleId);
    presenter.init();
    EXPECT_TRUE(view.calls.isEmpty());
    presenter.changeTitleText(QStringLiteral("nothing"));
    presenter.enablePreset(true);
    presenter.removePreset();
    // The fixture's own facades still reach the title, so they can show that none of the three
    // calls touched it.
    EXPECT_NE(title(titleId).title.text, QStringLiteral("nothing"));
    EXPECT_FALSE(title(titleId).enabled);
    EXPECT_TRUE(objects.titleIds(objectId).contains(titleId));
    // The path is one the engine knows, yet it yields no name without facades.
    EXPECT_TRUE(presenter.getThemeName(title(titleId).packagePath).isEmpty());
}

} // namespace preset_presenter_test
