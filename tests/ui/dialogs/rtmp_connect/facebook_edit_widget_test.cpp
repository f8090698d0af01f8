/*
 * Drives Facebook editors through their child controls and compares the rows they show with what
 * the streaming facade stores, against scripted answers of a local server. Editors take their
 * lists from a shared wrapper, whose finished signal raises a counter that the tests wait on
 * before they read the rows. An editor built with deferred set stores its edits on applyChanges();
 * one built without it stores them as the controls change. Tests that need a fresh download put a
 * new wrapper in place and connect the counter again.
 */
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"
#include "tests/ui/combo_box_choice.h"
#include "tests/ui/dialogs/rtmp_connect/facebook_twitch_fixture.h"
#include "ui/controls/combo_box/combo_box_view.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/text_edit.h"
#include "ui/dialogs/rtmp_connect/facebook_destinations_wrapper.h"
#include "ui/dialogs/rtmp_connect/facebook_edit_widget.h"

#include <QClipboard>
#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace fb_tw_test {

using ui::controls::LineEdit;
using ui::controls::PlainText;
using ui::controls::TextEdit;
using ui::dialogs::rtmp_connect::FacebookDestinationsWrapper;
using ui::dialogs::rtmp_connect::FacebookEditWidget;

namespace {

// The privacy rows in the order shown. Tests choose by index, so the order matters: row 2 stores
// FriendsOfFriends and row 3 stores OnlyMe.
QStringList const kPrivacies{"Public", "Friends", "Friends of Friends", "Only me"};

// Ids and names must match the records in answerTheUsual(), because the tests compare these values
// with the destination an editor took from the answer.
FacebookDestination const kClimbers{"g1", "Climbers"};
FacebookDestination const kRunners{"g2", "Runners"};
FacebookDestination const kBakery{"p1", "Bakery"};
FacebookDestination const kStudio{"p2", "Studio"};

} // namespace

// Gives each test one wrapper and one running count of its answers; helpers find the editor's
// parts by object name and work on the same stored description.
class FacebookEditor : public FacebookTwitch
{
protected:
    void SetUp() override
    {
        // The base creates the streaming facade that the wrapper is built on, so it has to run
        // first.
        FacebookTwitch::SetUp();
        wrapper = std::make_unique<FacebookDestinationsWrapper>(streaming, nullptr);
        // The wrapper is also the context of the connection, so the connection dies with it: a
        // test that replaces the wrapper must connect again, or answered() waits in vain.
        QObject::connect(wrapper.get(), &FacebookDestinationsWrapper::finished, wrapper.get(), [this] { ++answers; });
    }

    void TearDown() override
    {
        // Editors were given a plain pointer to the wrapper, and the wrapper one to the facade, so
        // they go in that order. The base clears the widgets too, but only after the wrapper would
        // be gone.
        widgets.clear();
        wrapper.reset();
        FacebookTwitch::TearDown();
    }

    void answerDestinations(QJsonArray const& groups, QJsonArray const& pages, QJsonArray const& events = {})
    {
        // Pages travel under the key "accounts", not "pages".
        server.answerSuccess(kDestinations, QJsonObject{{"groups", groups}, {"events", events}, {"accounts", pages}});
    }
    void answerTheUsual()
    {
        answerDestinations({destinationRecord("g1", "Climbers"), destinationRecord("g2", "Runners")},
                           {destinationRecord("p1", "Bakery"), destinationRecord("p2", "Studio")},
                           {destinationRecord("e1", "Meetup")});
    }

    // The editor becomes the last entry of widgets, which is why tests drop the newest one with
    // widgets.pop_back(); the returned pointer is dead after that.
    FacebookEditWidget* editor(bool deferred)
    {
        return shown(std::make_unique<FacebookEditWidget>(deferred, wrapper.get()), QSize(520, 260));
    }
    // The count is a total since the test began, over all wrappers, not a number of new answers. A
    // test that has had answers already passes its earlier total plus one.
    bool answered(int count)
    {
        return waitUntil([&] { return answers >= count; });
    }

    static ComboBox* streamTo(QWidget* form) { return part<ComboBox>(form, "facebookStreamTo"); }
    static ComboBox* destinations(QWidget* form) { return part<ComboBox>(form, "facebookDestination"); }
    static QString destinationLabel(QWidget* form) { return part<PlainText>(form, "facebookDestinationLabel")->text(); }
    // isHidden() reads the help's own state, so the result does not depend on whether the window
    // around it is on screen.
    static bool helpShown(QWidget* form) { return !part<QWidget>(form, "facebookPrivacyHelp")->isHidden(); }
    static bool rowEnabled(ComboBox* list, int row);

    core::facade::FacebookDescription& stored() const { return streaming->facebook(); }

    // Called before the editor is built, so that the editor opens on this group.
    void storeGroup(FacebookDestination const& group)
    {
        stored().setCurrentDestinationType(FacebookDestinationType::Group);
        stored().setCurrentDestination(group);
    }

    std::unique_ptr<FacebookDestinationsWrapper> wrapper;
    int answers = 0;
};

// Whether the row can be chosen: a click on it in the open popup makes it current and closes the popup.
bool FacebookEditor::rowEnabled(ComboBox* list, int row)
{
    // A row that is already current gives false, since the click could not change anything; ask
    // only about other rows.
    int const before = list->currentIndex();
    list->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(list, Qt::Key_Space);
    if (!QTest::qWaitFor([list] { return list->isPopupVisible(); }, 5000))
        return false;
    auto* const view = list->findChild<ui::controls::ComboBoxView*>();
    QModelIndex const index = view->model()->index(row, 0);
    // visualRect() can lie outside the viewport for a row out of sight, and the click would then
    // miss it.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    QApplication::processEvents();
    bool const taken = list->currentIndex() == row && before != row;
    if (list->isPopupVisible())
        list->hidePopup();
    // A refused click can leave the popup open. It has to be closed before the return, because the
    // next call opens it again with the Space key.
    EXPECT_TRUE(QTest::qWaitFor([list] { return !list->isPopupVisible(); }, 5000));
    // Puts the earlier choice back, so that asking about a row does not change the list for the
    // checks that follow. With no earlier choice (-1) the new one stays.
    if (taken && before >= 0)
        list->setCurrentIndex(before);
    return taken;
}

// The stored group is either in the answer or not, for both kinds of editor. With g9 missing, row
// 0 (Climbers) becomes current in both, but only the immediate editor writes it to the store; the
// deferred one leaves g9 there.
TEST_F(FacebookEditor, AStoredGroupAgainstTheAnswer)
{
    // The last two fields are read after the answer without applyChanges(), so storedAfter shows
    // what the editor wrote by itself.
    struct Case
    {
        char const* name;
        bool deferred;
        FacebookDestination storedGroup;
        QStringList rows; // after the answer
        int current;
        FacebookDestination storedAfter;
    };
    FacebookDestination const gone{"g9", "Old club"};
    Case const cases[] = {
        {"listed, deferred", true, kRunners, {"Climbers", "Runners"}, 1, kRunners},
        {"listed, immediate", false, kRunners, {"Climbers", "Runners"}, 1, kRunners},
        // The first group is taken; the stored one stays in sight, disabled, last.
        {"missing, deferred", true, gone, {"Climbers", "Runners", "Old club"}, 0, gone},
        {"missing, immediate", false, gone, {"Climbers", "Runners", "Old club"}, 0, kClimbers},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A wrapper that has its lists does not ask again, so each case needs a new one to see the
        // state before an answer.
        wrapper = std::make_unique<FacebookDestinationsWrapper>(streaming, nullptr);
        QObject::connect(wrapper.get(), &FacebookDestinationsWrapper::finished, wrapper.get(), [this] { ++answers; });
        // The delay holds the answer back long enough to check the empty list first.
        server.setScript(QJsonArray{QJsonObject{
            {"command", kDestinations},
            {"delay", 0.3},
            {"result",
             QJsonObject{{"status", "success"},
                         {"data", QJsonObject{{"groups", QJsonArray{destinationRecord("g1", "Climbers"),
                                                                    destinationRecord("g2", "Runners")}}}}}}}});
        storeGroup(c.storedGroup);
        // Answers of earlier cases stay in the count, so this case waits for one more than the
        // total so far.
        int const before = answers;
        FacebookEditWidget* const form = editor(c.deferred);
        EXPECT_EQ(streamTo(form)->currentText(), "Share in a group");
        EXPECT_EQ(destinationLabel(form), "My Group");
        EXPECT_FALSE(helpShown(form));
        // Nothing to show before the answer.
        EXPECT_EQ(destinations(form)->count(), 0);
        ASSERT_TRUE(answered(before + 1));
        EXPECT_EQ(rowTexts(*destinations(form)), c.rows);
        EXPECT_EQ(destinations(form)->currentIndex(), c.current);
        EXPECT_EQ(stored().currentDestination(), c.storedAfter);
        // Three rows mark the cases where the stored group was added to the two from the answer.
        if (c.rows.size() == 3) {
            // Row 0 is current here, so both rows asked about differ from it. Row 1 being taken
            // also shows that the popup opens and clicks arrive, so the refusal of row 2 comes
            // from the row itself.
            EXPECT_FALSE(rowEnabled(destinations(form), 2));
            EXPECT_TRUE(rowEnabled(destinations(form), 1));
        }
        // The editor goes before the next pass replaces the wrapper it was built on.
        widgets.pop_back();
    }
}

// Lists belong to the wrapper, not to the editor that caused the download: a second editor shows
// them without a second request, and a request survives the editor that started it.
TEST_F(FacebookEditor, EditorsOnOneWrapperShareOneDownload)
{
    answerTheUsual();
    storeGroup(kRunners);
    editor(false);
    ASSERT_TRUE(answered(1));
    widgets.pop_back();
    FacebookEditWidget* const second = editor(true);
    // Gives a request that was merely queued the chance to go out before the requests are counted.
    QApplication::processEvents();
    EXPECT_EQ(requestsOf(kDestinations), 1);
    EXPECT_EQ(rowTexts(*destinations(second)), QStringList({"Climbers", "Runners"}));
    EXPECT_EQ(destinations(second)->currentText(), "Runners");
    EXPECT_EQ(dataOf(kDestinations).front().value("token").toString(), "fb-1");
    // One request of type "all" brings groups and pages together, so changing the type of
    // destination needs no further download.
    EXPECT_EQ(dataOf(kDestinations).front().value("type").toString(), "all");

    // An editor built while the first one's request is still under way, after that one went, gets the lists too.
    server.setScript(QJsonArray{QJsonObject{
        {"command", kDestinations},
        {"delay", 0.3},
        {"result", QJsonObject{{"status", "success"},
                               {"data", QJsonObject{{"groups", QJsonArray{destinationRecord("g7", "Hikers")}}}}}}}});
    wrapper = std::make_unique<FacebookDestinationsWrapper>(streaming, nullptr);
    QObject::connect(wrapper.get(), &FacebookDestinationsWrapper::finished, wrapper.get(), [this] { ++answers; });
    editor(false);
    // The editor that started the request goes while the answer is still held back by the delay.
    widgets.pop_back();
    FacebookEditWidget* const late = editor(false);
    // One answer came from the first wrapper and one from this one; the late editor joins the
    // running request, so the request count below is 2, not 3.
    ASSERT_TRUE(answered(2));
    // The stored g2 is not in this answer, which lists g7 alone, so Runners is added after Hikers.
    EXPECT_EQ(rowTexts(*destinations(late)), QStringList({"Hikers", "Runners"}));
    EXPECT_EQ(requestsOf(kDestinations), 2);
}

TEST_F(FacebookEditor, ChoosingTheTimelineInTheRowStoresPublicAndNoDestination)
{
    answerTheUsual();
    storeGroup(kRunners);
    // Stored as something other than Public, so that Public found after the choice can only have
    // been written by it.
    stored().setPrivacy(FacebookPrivacy::OnlyMe);
    FacebookEditWidget* const form = editor(false);
    ASSERT_TRUE(answered(1));
    test_support::chooseInComboBox(streamTo(form), 0);
    EXPECT_EQ(stored().currentDestinationType(), FacebookDestinationType::Timeline);
    EXPECT_EQ(stored().privacy(), FacebookPrivacy::Public);
    EXPECT_EQ(stored().currentDestination(), FacebookDestination());
    EXPECT_EQ(destinationLabel(form), "Privacy");
    EXPECT_TRUE(helpShown(form));
    EXPECT_EQ(rowTexts(*destinations(form)), kPrivacies);
    EXPECT_EQ(destinations(form)->currentText(), "Public");

    // Index 2 of kPrivacies is "Friends of Friends"; in an immediate editor the choice reaches the
    // store without applyChanges().
    test_support::chooseInComboBox(destinations(form), 2);
    EXPECT_EQ(stored().privacy(), FacebookPrivacy::FriendsOfFriends);
    // A page chosen in the row is stored with its type at once.
    test_support::chooseInComboBox(streamTo(form), 2);
    EXPECT_EQ(stored().currentDestinationType(), FacebookDestinationType::Page);
    // No page has been chosen yet: the list was refilled with pages and its first row was taken
    // and stored.
    EXPECT_EQ(stored().currentDestination(), kBakery);
    test_support::chooseInComboBox(destinations(form), 1);
    EXPECT_EQ(stored().currentDestination(), kStudio);
}

// A deferred editor gathers a title, a type and a page, and stores them together in
// applyChanges(); reset() then returns to what was stored.
TEST_F(FacebookEditor, ApplyingAChosenPageStoresExactlyIt)
{
    answerTheUsual();
    storeGroup(kRunners);
    FacebookEditWidget* const form = editor(true);
    ASSERT_TRUE(answered(1));
    part<LineEdit>(form, "facebookTitle")->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(part<LineEdit>(form, "facebookTitle"), QStringLiteral("Opening night"));
    test_support::chooseInComboBox(streamTo(form), 2);
    EXPECT_EQ(destinationLabel(form), "My Page");
    EXPECT_EQ(rowTexts(*destinations(form)), QStringList({"Bakery", "Studio"}));
    // The second page, not the first: if applying fell back to the top of a refilled list, Bakery
    // would be stored and the check below would fail.
    test_support::chooseInComboBox(destinations(form), 1);
    // Nothing is stored before the page applies.
    EXPECT_EQ(stored().currentDestinationType(), FacebookDestinationType::Group);
    EXPECT_TRUE(stored().streamTitle().isEmpty());

    EXPECT_TRUE(form->applyChanges());
    EXPECT_EQ(stored().streamTitle(), "Opening night");
    EXPECT_EQ(stored().currentDestinationType(), FacebookDestinationType::Page);
    // Storing the type refilled the list and picked its first page; the page chosen is what is stored.
    EXPECT_EQ(stored().currentDestination(), kStudio);

    // reset() gives up edits not applied.
    test_support::chooseInComboBox(streamTo(form), 0);
    form->reset();
    // The state returned to is the one applied above, Page with Studio, not the group the editor
    // opened on.
    EXPECT_EQ(streamTo(form)->currentText(), "Share on a Page you manage");
    EXPECT_EQ(destinations(form)->currentText(), "Studio");
}

// The editor shows a stored event as the timeline, and applying it replaces the Event type in the
// store with Timeline.
TEST_F(FacebookEditor, AStoredEventOpensOnTheTimeline)
{
    answerTheUsual();
    // Differs from the row chosen later. If the language change reread the store, the list would
    // show "Friends" instead of "Only me".
    stored().setPrivacy(FacebookPrivacy::Friends);
    stored().setCurrentDestinationType(FacebookDestinationType::Event);
    stored().setCurrentDestination({"e1", "Meetup"});
    FacebookEditWidget* const form = editor(true);
    EXPECT_EQ(streamTo(form)->currentText(), "Share on your timeline");
    EXPECT_EQ(destinationLabel(form), "Privacy");
    // The privacy rows are fixed texts, so they are checked before waiting for the destinations.
    EXPECT_EQ(rowTexts(*destinations(form)), kPrivacies);
    ASSERT_TRUE(answered(1));

    // A language change keeps the choices made.
    test_support::chooseInComboBox(destinations(form), 3);
    QEvent change(QEvent::LanguageChange);
    // sendEvent() delivers the event before it returns, so the rows can be checked right away.
    QApplication::sendEvent(form, &change);
    EXPECT_EQ(streamTo(form)->currentText(), "Share on your timeline");
    EXPECT_EQ(destinations(form)->currentText(), "Only me");
    EXPECT_TRUE(form->applyChanges());
    EXPECT_EQ(stored().currentDestinationType(), FacebookDestinationType::Timeline);
    EXPECT_EQ(stored().privacy(), FacebookPrivacy::OnlyMe);
}

// Four bad answers, two common ones and two of this command, must each end in finished with
// error() set, an empty list, an untouched store and a line in the log.
TEST_F(FacebookEditor, BadAnswersLeaveTheListAndTheStoredChoice)
{
    auto const cases = badAnswers({
        {"groups a text", successWith(QJsonObject{{"groups", "x"}})},
        {"a group a number", successWith(QJsonObject{{"groups", QJsonArray{7}}})},
    });
    for (BadAnswer const& c : cases) {
        SCOPED_TRACE(c.name);
        wrapper = std::make_unique<FacebookDestinationsWrapper>(streaming, nullptr);
        QObject::connect(wrapper.get(), &FacebookDestinationsWrapper::finished, wrapper.get(), [this] { ++answers; });
        storeGroup(kRunners);
        answerWith(kDestinations, c.rule);
        int const before = answers;
        // Requests of earlier cases stay in the server's record; this case adds two, the failed
        // one and the repeated one.
        int const asked = requestsOf(kDestinations);
        FacebookEditWidget* form = nullptr;
        // A failed ASSERT inside the lambda leaves only the lambda. The form is set before it, so
        // the checks below still have an editor to read.
        std::string const log = test_support::textLoggedBy([&] {
            form = editor(false);
            ASSERT_TRUE(answered(before + 1));
        });
        EXPECT_TRUE(wrapper->error());
        EXPECT_EQ(destinations(form)->count(), 0);
        EXPECT_EQ(streamTo(form)->currentText(), "Share in a group");
        // The row's immediate editor stores nothing from a failed answer.
        EXPECT_EQ(stored().currentDestinationType(), FacebookDestinationType::Group);
        EXPECT_EQ(stored().currentDestination(), kRunners);
        EXPECT_NE(log.find("Can't get Facebook stream destinations by web api: "), std::string::npos) << log;
        widgets.pop_back();

        // The next editor asks again, and a good answer then shows.
        answerTheUsual();
        FacebookEditWidget* const next = editor(false);
        // Both answers of this case come through the same wrapper: the failed one made the total
        // before + 1, the good one makes it before + 2.
        ASSERT_TRUE(answered(before + 2));
        EXPECT_EQ(requestsOf(kDestinations), asked + 2);
        EXPECT_FALSE(wrapper->error());
        EXPECT_EQ(rowTexts(*destinations(next)), QStringList({"Climbers", "Runners"}));
        EXPECT_EQ(destinations(next)->currentText(), "Runners");
        widgets.pop_back();
    }
}

// Pastes unusual texts into an immediate editor and expects each to reach the store unchanged,
// character for character.
TEST_F(FacebookEditor, TextsAreStoredAsTypedAndReturnEndsTheEditing)
{
    answerTheUsual();
    FacebookEditWidget* const form = editor(false);
    EXPECT_EQ(form->serviceType(), 1);
    auto* const title = part<LineEdit>(form, "facebookTitle");
    auto* const text = part<TextEdit>(form, "facebookDescription");
    // 1 << 20 is 1,048,576 characters; the tenth used for the description is 104,857.
    QString const megabyte(1 << 20, QLatin1Char('d'));
    struct Case
    {
        char const* name;
        QString text;
        bool intoTheDescription;
    };
    Case const cases[] = {
        {"NUL inside", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), true},
        {"right to left", QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627"), true},
        {"emoji", QStringLiteral("live \U0001F3AC\U0001F525"), true},
        // The description field lays a megabyte out for most of a minute (a line of the multi-line control with no
        // break in it): a tenth of it shows the same path.
        {"a megabyte", megabyte, false},
        {"a tenth of a megabyte", megabyte.left(megabyte.size() / 10), true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Pasting puts the whole text in with one key press, which also keeps the NUL and the
        // characters beyond ASCII out of key-by-key typing.
        QApplication::clipboard()->setText(c.text);
        title->setFocus(Qt::MouseFocusReason);
        // The paste replaces the selection; without it the text would be added to that of the case
        // before.
        title->selectAll();
        QTest::keyClick(title, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(stored().streamTitle(), c.text);
        if (!c.intoTheDescription)
            continue;
        text->setText(QString());
        text->setFocus(Qt::MouseFocusReason);
        // The key goes to whichever widget inside the description control holds the focus, which
        // need not be the control itself.
        QTest::keyClick(text->focusWidget(), Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(stored().streamDescription(), c.text);
    }

    // Connected after the pastes, so the count holds only what the Return key causes.
    QSignalSpy finished(form, &FacebookEditWidget::editingFinished);
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_EQ(finished.count(), 1);
}

} // namespace fb_tw_test
