/*
 * Checks the rows of the RTMP connect dialog through real widgets, hover and clicks. ProbeRow
 * stands in for a concrete row kind, so the shared base can be tested alone: tests push state in
 * through its setters and read back counters, the last visual state and what is visible. The later
 * tests put CustomServerItem rows against the fixture's server store, lock and broadcaster.
 * RowBase, StreamCheck and CustomRow alias one fixture and differ only in suite name. An idle row
 * hides its stream, edit and delete buttons without the pointer, so tests hover before they click
 * them.
 */
#include "core/media/rtmp/broadcast_manager.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/rtmp_connect/rows_fixture.h"
#include "ui/common/state.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/rtmp_connect/stream_check_box.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>

#include <utility>

VZ_USE_TEST_MAIN(interface_application);

namespace rtmp_rows_test {

using namespace std::chrono_literals;

// A row kind that counts what the base asks of it and hands out the edit widget it is given.
class ProbeRow : public ServerItemBase
{
public:
    ProbeRow(bool hideHeader, bool expandable) : ServerItemBase(hideHeader, expandable)
    {
        // Kept as a member as well as handed to the base, so a test can read its visibility
        // directly. A bare QWidget has no size hint, so the fixed size gives it an extent of its
        // own.
        right = new QWidget;
        right->setObjectName(QStringLiteral("probeRight"));
        right->setFixedSize(30, 30);
        setRightWidget(right);
    }

    // Counts only and never calls setStreamingState, so any change of the button's state in a test
    // comes from the test itself.
    void startStreaming() override { ++starts; }
    void stopStreaming() override { ++stops; }
    // The exchange hands the pointer out once: a second call returns null, so the same widget
    // can't be given to the base twice. Null is also the answer when a test sets no widget.
    QWidget* createEditWidget() override { return std::exchange(editWidget, nullptr); }
    void stateChanged(ui::common::State& state) override { lastState = state; }

    QWidget* right = nullptr;
    QWidget* editWidget = nullptr;
    int starts = 0;
    int stops = 0;
    ui::common::State lastState;
};

using RowBase = RowsFixture;

// Which of the stream button and the right-hand widget show, by streaming possible, streaming and hover.
TEST_F(RowBase, VisibilityFollowsPossibleStreamingAndHover)
{
    // All eight combinations of the three inputs. The button column equals possible && (streaming
    // || hovered); the right column equals hovered || (possible && streaming). So a hovered row
    // that can't stream, {false, false, true}, shows the right widget without the button.
    struct Case
    {
        bool possible, streaming, hovered, button, right;
    } const cases[] = {
        {false, false, false, false, false}, {false, false, true, false, true},  {false, true, false, false, false},
        {false, true, true, false, true},    {true, false, false, false, false}, {true, false, true, true, true},
        {true, true, false, true, true},     {true, true, true, true, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.possible << c.streaming << c.hovered);
        // A new row for each case, so neither hover nor streaming state carries over from the
        // previous one.
        ProbeRow* const row = shown(std::make_unique<ProbeRow>(true, false));
        row->setStreamingPossible(c.possible);
        row->setStreamingState(c.streaming);
        hover(row, c.hovered);
        EXPECT_EQ(streamButton(row)->isVisible(), c.button);
        EXPECT_EQ(row->right->isVisible(), c.right);
        // The visual state follows the pointer alone: a streaming row without hover still reads
        // normal.
        EXPECT_EQ(row->lastState.visualState(),
                  c.hovered ? ui::common::VisualState::hover : ui::common::VisualState::normal);
        // Leaving keeps a streaming row's button and buttons in view.
        hover(row, false);
        // For example, {true, false, true} showed both while hovered and loses both here, while
        // {true, true, true} keeps them. Streaming without being possible isn't enough to keep
        // either.
        EXPECT_EQ(streamButton(row)->isVisible(), c.possible && c.streaming);
        EXPECT_EQ(row->right->isVisible(), c.possible && c.streaming);
    }
}

TEST_F(RowBase, RunningTimeKeepsTwoHourDigitsAndDoesNotWrapAtADay)
{
    // Milliseconds are cut, not rounded: 999 gives zero seconds and 35999999 still reads 09:59:59.
    // 307000 ms is 307 s, so 5 min 7 s. 93600000 ms is 26 h, which a time-of-day format would show
    // as 02:00:00, and 100 h needs a third hour digit.
    struct Case
    {
        std::int64_t ms;
        char const* text;
    } const cases[] = {
        {0, "00:00:00"},        {999, "00:00:00"},      {307000, "00:05:07"},
        {35999999, "09:59:59"}, {36000000, "10:00:00"}, {43200000, "12:00:00"},
        {86399999, "23:59:59"}, {93600000, "26:00:00"}, {360000000, "100:00:00"},
    };
    ProbeRow* const row = shown(std::make_unique<ProbeRow>(true, false));
    for (Case const& c : cases) {
        row->setStatusDuration(std::chrono::milliseconds(c.ms));
        EXPECT_EQ(streamButton(row)->text(), QLatin1String(c.text)) << c.ms;
    }
    // An empty status text brings the default caption back instead of leaving a blank button, so
    // this is how a finished duration is cleared.
    row->setStatusText(QString());
    EXPECT_EQ(streamButton(row)->text(), QStringLiteral("Stream"));
}

// The click asks the row kind by the button's state; the state itself stays until the row kind reports.
TEST_F(RowBase, StreamButtonStartsInStartStateAndStopsInStopState)
{
    ProbeRow* const row = shown(std::make_unique<ProbeRow>(true, false));
    // Both this and the hover are needed before the click, since the button is hidden otherwise.
    row->setStreamingPossible(true);
    hover(row, true);
    click(streamButton(row));
    EXPECT_EQ(row->starts, 1);
    EXPECT_EQ(row->stops, 0);
    // State 0 is start and 1 is stop. The click called startStreaming but the button still offers
    // start, because ProbeRow reports nothing back.
    EXPECT_EQ(streamButton(row)->activatedStateId(), 0);
    // Plays the part of the row kind's report; from here the same button leads to stopStreaming.
    row->setStreamingState(true);
    click(streamButton(row));
    EXPECT_EQ(row->starts, 1);
    EXPECT_EQ(row->stops, 1);
    EXPECT_EQ(streamButton(row)->activatedStateId(), 1);
}

TEST_F(RowBase, EditFormWithoutAWidgetChangesNothing)
{
    // editWidget stays null, so there is nothing to show as a form. Both transitions must then be
    // silent, including the way back from a form that was never entered.
    ProbeRow* const row = shown(std::make_unique<ProbeRow>(true, false));
    QSignalSpy entered(row, &ServerItemBase::transormedToEditForm);
    QSignalSpy left(row, &ServerItemBase::transormedToNormalForm);
    row->transToEditForm();
    row->transtoNormalForm();
    EXPECT_FALSE(row->isEditForm());
    EXPECT_EQ(entered.count(), 0);
    EXPECT_EQ(left.count(), 0);
}

// Entering shows the editor (under a hidden header where the row hides it), a second call changes nothing, and the
// normal form brings the header back and deletes the editor.
TEST_F(RowBase, EditFormShowsTheEditorAndDeletesItAfter)
{
    for (bool const hideHeader : {true, false}) {
        SCOPED_TRACE(hideHeader);
        ProbeRow* const row = shown(std::make_unique<ProbeRow>(hideHeader, true), QSize(460, 160));
        // QPointer turns null when the label is destroyed, so the deletion can be checked after
        // the fact; a raw pointer would dangle.
        QPointer<QWidget> editor = new QLabel(QStringLiteral("editor"));
        row->editWidget = editor;
        QSignalSpy entered(row, &ServerItemBase::transormedToEditForm);
        QSignalSpy left(row, &ServerItemBase::transormedToNormalForm);
        row->transToEditForm();
        // The probe has already given its widget away by now, so this call must neither replace
        // the open editor with null nor emit the signal again.
        row->transToEditForm();
        settle();
        EXPECT_TRUE(row->isEditForm());
        EXPECT_EQ(entered.count(), 1);
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(part<ui::controls::PlainText>(row, "serviceName")->isVisible(), !hideHeader);
        // State 1 marks the open form, whether or not the header is hidden.
        EXPECT_EQ(part<ui::controls::IconedButton>(row, "expandButton")->activatedStateId(), 1);
        row->transtoNormalForm();
        settle();
        EXPECT_FALSE(row->isEditForm());
        EXPECT_EQ(left.count(), 1);
        // Proves that the editor was destroyed and not merely hidden; code holding a pointer to it
        // must not use it after the normal form returns.
        EXPECT_TRUE(editor.isNull());
        EXPECT_TRUE(part<ui::controls::PlainText>(row, "serviceName")->isVisible());
    }
}

// The expand button asks the list for the edit form, and in the edit form closes it.
TEST_F(RowBase, ExpandButtonAsksForTheFormAndClosesIt)
{
    ProbeRow* const row = shown(std::make_unique<ProbeRow>(false, true), QSize(460, 160));
    auto* const expand = part<ui::controls::IconedButton>(row, "expandButton");
    ASSERT_NE(expand, nullptr);
    EXPECT_EQ(part<ui::controls::PlainText>(row, "descriptionLabel")->text(), QStringLiteral("Description"));
    QSignalSpy asked(row, &ServerItemBase::transToEditRequired);
    // Outside the edit form a click only emits the request. The test then acts as the list and
    // calls transToEditForm itself.
    click(expand);
    EXPECT_EQ(asked.count(), 1);
    row->editWidget = new QLabel(QStringLiteral("editor"));
    row->transToEditForm();
    click(expand);
    EXPECT_FALSE(row->isEditForm());
    // Still one: closing is done by the row itself, without a second request to the list.
    EXPECT_EQ(asked.count(), 1);
    // One call governs both the button and its description label.
    row->setExpandButtonVisibility(false);
    EXPECT_FALSE(expand->isVisible());
    EXPECT_FALSE(part<ui::controls::PlainText>(row, "descriptionLabel")->isVisible());
}

using StreamCheck = RowsFixture;

TEST_F(StreamCheck, ToolTipSaysWhatTheNextClickDoes)
{
    // The tip names the coming action and not the present state, so a checked box reads "Stop
    // stream". The second click shows that the text is renewed on unchecking too.
    auto box = std::make_unique<ui::dialogs::rtmp_connect::StreamCheckBox>();
    auto* const raw = shown(std::move(box), QSize(60, 30));
    EXPECT_EQ(raw->toolTipText(), QStringLiteral("Start stream"));
    click(raw);
    EXPECT_TRUE(raw->isChecked());
    EXPECT_EQ(raw->toolTipText(), QStringLiteral("Stop stream"));
    click(raw);
    EXPECT_EQ(raw->toolTipText(), QStringLiteral("Start stream"));
}

using CustomRow = RowsFixture;

TEST_F(CustomRow, ClosedRowReadsStreamAndOffersItsButtonOnlyUnderThePointer)
{
    core::facade::RtmpServer const entry =
        server(QStringLiteral("u1"), QStringLiteral("Studio"), "rtmp://127.0.0.1:1/live");
    ASSERT_TRUE(servers().setServers({entry}));
    CustomServerItem* const row = customRow(entry);
    EXPECT_EQ(part<ui::controls::PlainText>(row, "serviceName")->text(), QStringLiteral("Studio"));
    EXPECT_EQ(streamButton(row)->text(), QStringLiteral("Stream"));
    EXPECT_EQ(streamButton(row)->activatedStateId(), 0);
    EXPECT_FALSE(streamButton(row)->isVisible());
    EXPECT_FALSE(part<ui::controls::IconedButton>(row, "editButton")->isVisible());
    // Not expandable: neither the expand button nor its label exists, and there is no edit form.
    EXPECT_EQ(part<ui::controls::IconedButton>(row, "expandButton"), nullptr);
    EXPECT_EQ(part<ui::controls::PlainText>(row, "descriptionLabel"), nullptr);
    row->transToEditForm();
    EXPECT_FALSE(row->isEditForm());
    hover(row, true);
    EXPECT_TRUE(streamButton(row)->isVisible());
    EXPECT_TRUE(part<ui::controls::IconedButton>(row, "editButton")->isVisible());
    EXPECT_TRUE(part<ui::controls::IconedButton>(row, "deleteButton")->isVisible());
}

// Edit and delete only report the row's record; nothing is changed.
TEST_F(CustomRow, EditAndDeleteReportTheRecord)
{
    core::facade::RtmpServer const entry =
        server(QStringLiteral("u1"), QStringLiteral("Studio"), "rtmp://127.0.0.1:1/live");
    ASSERT_TRUE(servers().setServers({entry}));
    CustomServerItem* const row = customRow(entry);
    // Without the pointer over the row, both buttons are hidden and could not be clicked.
    hover(row, true);
    QList<core::facade::RtmpServer> edits;
    QList<core::facade::RtmpServer> deletions;
    // Records are copied into local lists, so the checks below don't depend on the signal's
    // reference staying valid.
    QObject::connect(row, &CustomServerItem::editRequested, [&](core::facade::RtmpServer const& e) { edits << e; });
    QObject::connect(row, &CustomServerItem::deletionRequested,
                     [&](core::facade::RtmpServer const& e) { deletions << e; });
    click(part<ui::controls::IconedButton>(row, "editButton"));
    click(part<ui::controls::IconedButton>(row, "deleteButton"));
    // Asserted, not expected, because first() on an empty list is undefined.
    ASSERT_EQ(edits.size(), 1);
    ASSERT_EQ(deletions.size(), 1);
    EXPECT_EQ(edits.first().uid, QStringLiteral("u1"));
    EXPECT_EQ(deletions.first().name, QStringLiteral("Studio"));
    // The store still holds the server after the delete click: carrying out the deletion is left
    // to whoever receives the signal.
    EXPECT_EQ(servers().servers().size(), 1);
}

TEST_F(CustomRow, EditAndDeleteFollowTheLock)
{
    core::facade::RtmpServer const entry =
        server(QStringLiteral("u1"), QStringLiteral("Studio"), "rtmp://127.0.0.1:1/live");
    ASSERT_TRUE(servers().setServers({entry}));
    rtmp().lock();
    // A row made while locked starts locked.
    CustomServerItem* const row = customRow(entry);
    auto* const edit = part<ui::controls::IconedButton>(row, "editButton");
    auto* const remove = part<ui::controls::IconedButton>(row, "deleteButton");
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    rtmp().unlock();
    // Lets any queued lock notification reach the row before its buttons are read.
    QApplication::processEvents();
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(remove->isEnabled());
    // Locks again with the row already built, so a live change is covered as well as the initial
    // state.
    rtmp().lock();
    QApplication::processEvents();
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    rtmp().unlock();
}

// A stored server whose stream the manager no longer lists is registered again by the start; a server the store
// does not hold is not listed by a row's start, and the row stays as it was.
TEST_F(CustomRow, StartRegistersAStoredServerWithoutAStreamOnly)
{
    core::facade::RtmpServer const entry =
        server(QStringLiteral("u1"), QStringLiteral("Studio"), "rtmp://127.0.0.1:1/live");
    ASSERT_TRUE(servers().setServers({entry}));
    ASSERT_TRUE(waitFor([&] { return outputs().broadcastStreams().size() == 1; }));
    // Removes the server from the broadcaster only; the store keeps u1, which is the mismatch that
    // the start has to repair.
    root->root->broadcaster()->removeServer(rtmp().servers().first());
    ASSERT_TRUE(outputs().broadcastStreams().isEmpty());
    // This record never went through setServers, so its uid is unknown to the store although its
    // URL equals the stored one.
    CustomServerItem* const stray =
        customRow(server(QStringLiteral("not-stored"), QStringLiteral("Stray"), "rtmp://127.0.0.1:1/live"));
    hover(stray, true);
    click(streamButton(stray));
    EXPECT_TRUE(outputs().broadcastStreams().isEmpty());
    EXPECT_EQ(streamButton(stray)->activatedStateId(), 0);

    CustomServerItem* const row = customRow(entry);
    hover(row, true);
    click(streamButton(row));
    // Checked straight after the click, without waitFor. It also guards the first() below.
    ASSERT_EQ(outputs().broadcastStreams().size(), 1);
    EXPECT_EQ(outputs().broadcastStreams().first().uid, QStringLiteral("u1"));
    // Nothing listens on that port: the stream ends closed and the row reads "Stream" again.
    ASSERT_TRUE(waitFor([&] { return !rtmp().isLock() && row->isEnabled(); }, 20000));
    EXPECT_EQ(streamButton(row)->text(), QStringLiteral("Stream"));
    EXPECT_EQ(streamButton(row)->activatedStateId(), 0);
}

} // namespace rtmp_rows_test
