/*
 * Checks the Twitch edit form against the stored stream description, with a scripted server
 * answering its requests. The form loads title, game and server from the description when built;
 * edits go back either at once or, in the deferred mode, on applyChanges. The three fields differ
 * in timing: the title is written while typing, the game when its field is left or the form goes,
 * the server when a row is chosen. Tests therefore move focus and process events before they read
 * the store.
 */
#include "tests/support/test_main.h"
#include "tests/ui/combo_box_choice.h"
#include "tests/ui/dialogs/rtmp_connect/facebook_twitch_fixture.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/dialogs/rtmp_connect/twitch_edit_widget.h"
#include "ui/dialogs/rtmp_connect/twitch_game_line_edit.h"
#include "ui/dialogs/rtmp_connect/twitch_server_box.h"

#include <QClipboard>

VZ_USE_TEST_MAIN(interface_application);

namespace fb_tw_test {

using ui::controls::LineEdit;
using ui::dialogs::rtmp_connect::TwitchEditWidget;
using ui::dialogs::rtmp_connect::TwitchGameLineEdit;
using ui::dialogs::rtmp_connect::TwitchServerBox;
using Servers = QMap<QString, QString>;

// Builds forms over the fixture's shared streaming object and finds their fields by object name,
// so renaming a child widget breaks these lookups.
class TwitchEditor : public FacebookTwitch
{
protected:
    // An empty map makes the server box fetch its list; a filled one is used as it is.
    TwitchEditWidget* editor(bool deferred, Servers const& servers = {})
    {
        return shown(std::make_unique<TwitchEditWidget>(deferred, streaming, servers));
    }
    static LineEdit* title(QWidget* form) { return part<LineEdit>(form, "twitchTitle"); }
    static TwitchGameLineEdit* game(QWidget* form) { return part<TwitchGameLineEdit>(form, "twitchGame"); }
    static TwitchServerBox* serverBox(QWidget* form) { return part<TwitchServerBox>(form, "twitchServer"); }

    static void type(LineEdit* field, QString const& text)
    {
        // Mouse focus, unlike tab focus, doesn't select the text in a Qt line edit, so typed keys
        // add to what is there: " Classic" after "Celeste" gives "Celeste Classic".
        field->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(field, text);
        QApplication::processEvents();
    }

    // A reference to the live description, so tests see each write of the form and can also change
    // values behind its back.
    core::facade::TwitchDescription& stored() const { return streaming->twitch(); }

    // QMap sorts by key, which puts EU at row 0 and US at row 1.
    Servers const twoServers{{"EU", "rtmp://eu/app"}, {"US", "rtmp://us/app"}};
};

TEST_F(TwitchEditor, AFreshDescriptionShowsEmptyFieldsAndTheBoxFetchesItsList)
{
    // Set before the form exists, because the box asks for its list without further prompting.
    server.answerSuccess(kServers, QJsonObject{{"servers", QJsonArray{serverRecord("EU", "rtmp://eu/app")}}});
    TwitchEditWidget* const form = editor(false);
    EXPECT_EQ(form->serviceType(), 2);
    EXPECT_TRUE(title(form)->text().isEmpty());
    EXPECT_TRUE(game(form)->text().isEmpty());
    // Before the answer: the stored (empty) server as the only row, current.
    EXPECT_EQ(rowTexts(*serverBox(form)), QStringList{""});
    EXPECT_EQ(serverBox(form)->currentIndex(), 0);
    // The fetched list replaces the placeholder row; it isn't appended to it.
    ASSERT_TRUE(waitUntil([&] { return rowTexts(*serverBox(form)) == QStringList{"EU"}; }));
    EXPECT_EQ(requestsOf(kServers), 1);

    // With servers given, none is asked for.
    editor(false, twoServers);
    // Gives an unwanted request the chance to go out before the count is read again.
    QApplication::processEvents();
    EXPECT_EQ(requestsOf(kServers), 1);
}

TEST_F(TwitchEditor, ImmediateAndDeferredWrites)
{
    struct Case
    {
        char const* name;
        bool deferred;
    };
    for (Case const c : {Case{"immediate", false}, Case{"deferred", true}}) {
        SCOPED_TRACE(c.name);
        // The description outlives each form, so the first pass would otherwise leave its values
        // for the second.
        stored().setTitle(QString());
        stored().setGame(QString());
        stored().setServer(QString(), QString());
        TwitchEditWidget* const form = editor(c.deferred, twoServers);
        type(title(form), QStringLiteral("Speedrun"));
        EXPECT_EQ(stored().title(), c.deferred ? QString() : QStringLiteral("Speedrun"));
        type(game(form), QStringLiteral("Celeste"));
        EXPECT_TRUE(stored().game().isEmpty()); // not before the field is left
        // Moving the focus to the title is what commits the game in the immediate mode.
        title(form)->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(stored().game(), c.deferred ? QString() : QStringLiteral("Celeste"));
        test_support::chooseInComboBox(serverBox(form), 1);
        EXPECT_EQ(stored().serverName(), c.deferred ? QString() : QStringLiteral("US"));
        EXPECT_EQ(stored().serverUrl(), c.deferred ? QString() : QStringLiteral("rtmp://us/app"));

        // A game typed just before the form goes is kept in the immediate mode; the deferred one keeps nothing.
        type(game(form), QStringLiteral(" Classic"));
        if (c.deferred) {
            // Applied while the game field still has focus, so the deferred form must read the
            // field's current text and not wait for it to be left.
            EXPECT_TRUE(form->applyChanges());
            EXPECT_EQ(stored().title(), QStringLiteral("Speedrun"));
            EXPECT_EQ(stored().serverName(), QStringLiteral("US"));
            EXPECT_EQ(stored().serverUrl(), QStringLiteral("rtmp://us/app"));
        }
        // Drops the form, the last one shown. In the immediate mode this is what stores the
        // pending " Classic". The form pointer is invalid from here, so only the store is read.
        widgets.pop_back();
        EXPECT_EQ(stored().game(), QStringLiteral("Celeste Classic"));
    }
}

TEST_F(TwitchEditor, ValuesStoredElsewhereShowAfterReset)
{
    stored().setTitle(QStringLiteral("Old"));
    stored().setServer(QStringLiteral("EU"), QStringLiteral("rtmp://eu/app"));
    TwitchEditWidget* const form = editor(false, twoServers);
    EXPECT_EQ(serverBox(form)->currentText(), QStringLiteral("EU"));
    stored().setTitle(QStringLiteral("New"));
    stored().setGame(QStringLiteral("Tetris"));
    // The title field is a snapshot and changes only with reset(), unlike the server box.
    EXPECT_EQ(title(form)->text(), QStringLiteral("Old"));
    // The server follows the store at once.
    stored().setServer(QStringLiteral("US"), QStringLiteral("rtmp://us/app"));
    EXPECT_EQ(serverBox(form)->currentText(), QStringLiteral("US"));
    form->reset();
    EXPECT_EQ(title(form)->text(), QStringLiteral("New"));
    EXPECT_EQ(game(form)->text(), QStringLiteral("Tetris"));

    // A stored server the box does not list: no current row, and applying writes no server.
    stored().setServer(QStringLiteral("Mars"), QStringLiteral("rtmp://mars/app"));
    EXPECT_EQ(serverBox(form)->currentIndex(), -1);
    TwitchEditWidget* const deferred = editor(true, twoServers);
    EXPECT_EQ(serverBox(deferred)->currentIndex(), -1);
    // Succeeds with no row chosen, and must not overwrite the stored server with blanks.
    EXPECT_TRUE(deferred->applyChanges());
    EXPECT_EQ(stored().serverName(), QStringLiteral("Mars"));
    EXPECT_EQ(stored().serverUrl(), QStringLiteral("rtmp://mars/app"));
}

TEST_F(TwitchEditor, OddTitlesAreStoredAsTyped)
{
    server.setScript(QJsonArray{QJsonObject{{"command", kGames}, {"twitch_games", 1}}});
    // 1 << 20 is 1048576 characters.
    QString const megabyte = QString(1 << 20, QLatin1Char('t'));
    struct Case
    {
        char const* name;
        QString text;
    };
    Case const cases[] = {
        {"NUL inside", QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
        {"right to left", QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627")},
        {"emoji", QStringLiteral("live \U0001F3AE\U0001F525")},
        {"a megabyte", megabyte},
    };
    TwitchEditWidget* const form = editor(false, twoServers);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The cast gives both list elements one type, which the braced list needs.
        for (LineEdit* const field : {title(form), static_cast<LineEdit*>(game(form))}) {
            // Pasted over what the field held.
            QApplication::clipboard()->setText(c.text);
            field->setFocus(Qt::MouseFocusReason);
            // The form is reused for all cases, so without the selection each paste would add to
            // the previous text.
            field->selectAll();
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            QApplication::processEvents();
            EXPECT_EQ(field->text(), c.text);
        }
        // The game field was the last one focused; leaving it writes its text to the store.
        title(form)->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        // Compares the full length: "a", NUL, "b" must come back as three characters, where a C
        // string would end after the first.
        EXPECT_EQ(stored().title(), c.text);
        EXPECT_EQ(stored().game(), c.text);
    }
}

} // namespace fb_tw_test
