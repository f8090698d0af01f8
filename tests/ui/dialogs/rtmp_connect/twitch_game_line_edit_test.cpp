#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"
#include "tests/support/typing.h"
#include "tests/ui/dialogs/rtmp_connect/facebook_twitch_fixture.h"
#include "ui/dialogs/rtmp_connect/twitch_game_line_edit.h"

#include <QElapsedTimer>
#include <QTimer>

VZ_USE_TEST_MAIN(interface_application);

namespace fb_tw_test {

using ui::dialogs::rtmp_connect::TwitchGameLineEdit;

class TwitchGameField : public FacebookTwitch
{
protected:
    TwitchGameLineEdit* field()
    {
        auto* const made = shown(std::make_unique<TwitchGameLineEdit>(streaming), QSize(300, 30));
        made->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        return made;
    }

    static QTimer* window(TwitchGameLineEdit* field)
    {
        return field->findChild<QTimer*>(QStringLiteral("gameRequestWindow"));
    }

    // Until the field's request window has ended and every request sent is answered.
    bool quiet(TwitchGameLineEdit* field, int asked)
    {
        return waitUntil([&] { return !window(field)->isActive() && requestsOf(kGames) >= asked; });
    }

    // Asks for the text as a user who has it typed but its last character: one request, for exactly that text.
    void askFor(QString const& text, int answered)
    {
        TwitchGameLineEdit* const one = field();
        one->setText(text.left(text.size() - 1));
        one->moveCursorToEnd();
        test_support::typeCharacters(one, text.right(1));
        // A megabyte of text goes to the peer and comes back as a name: slow on a loaded machine.
        ASSERT_TRUE(waitUntil([&] { return answeredCount() >= answered; }, 40000));
        widgets.pop_back();
    }

    int answeredCount() const { return answers; }

    void countAnswers()
    {
        QObject::connect(streaming, &core::facade::Streaming::twitchGamesReceived, streaming, [this] { ++answers; });
    }

    int answers = 0;
};

TEST_F(TwitchGameField, TypingAsksAtMostOncePerWindowForTheTextAtItsEnd)
{
    server.setScript(QJsonArray{QJsonObject{{"command", kGames}, {"twitch_games", 3}}});
    TwitchGameLineEdit* const game = field();
    // Twenty characters a second on the running event loop, for two seconds.
    QString const typed = QStringLiteral("thequickbrownfoxjumpsoverthelazydogagain");
    QElapsedTimer clock;
    clock.start();
    QTest::keyClicks(game, typed, Qt::NoModifier, 50);
    qint64 const typing = clock.elapsed();
    ASSERT_TRUE(quiet(game, 2));
    QStringList const asked = gamesAsked();
    // The first key at once, then one request per 950 ms window while keys come, the last one after them.
    EXPECT_EQ(asked.first(), QStringLiteral("t"));
    EXPECT_EQ(asked.last(), typed);
    EXPECT_LE(asked.size(), 2 + int(typing / 950));
    EXPECT_GE(asked.size(), 2);
    for (QString const& text : asked)
        EXPECT_TRUE(typed.startsWith(text)) << text.toStdString();
}

TEST_F(TwitchGameField, EditsInsideOneWindow)
{
    server.setScript(QJsonArray{QJsonObject{{"command", kGames}, {"twitch_games", 2}}});
    struct Case
    {
        char const* name;
        QString keys; // '\b' is Backspace
        QStringList asked;
    };
    Case const cases[] = {
        {"two characters", "ab", {"a", "ab"}},
        {"one character typed and taken back", "c\b", {"c"}},
        {"a character, then back to it", "de\b", {"d", "d"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        TwitchGameLineEdit* const game = field();
        for (QChar const key : c.keys) {
            if (key == QLatin1Char('\b'))
                QTest::keyClick(game, Qt::Key_Backspace);
            else
                QTest::keyClicks(game, QString(key));
        }
        ASSERT_TRUE(quiet(game, c.asked.size()));
        EXPECT_EQ(gamesAsked(), c.asked);
        widgets.pop_back();
    }
}

TEST_F(TwitchGameField, ClearingTheFieldAsksNothingAndKeepsTheSuggestions)
{
    server.setScript(QJsonArray{QJsonObject{{"command", kGames}, {"twitch_games", 2}}});
    TwitchGameLineEdit* const game = field();
    QTest::keyClicks(game, QStringLiteral("q"));
    ASSERT_TRUE(waitUntil([&] { return offered(game) == QStringList({"q #1", "q #2"}); }));
    ASSERT_TRUE(quiet(game, 1));
    QTest::keyClick(game, Qt::Key_Backspace);
    EXPECT_TRUE(game->text().isEmpty());
    EXPECT_FALSE(window(game)->isActive());
    EXPECT_EQ(requestsOf(kGames), 1);
    EXPECT_EQ(offered(game), QStringList({"q #1", "q #2"}));
}

TEST_F(TwitchGameField, AnAnswerForTheTextInAnotherCaseCountsAndALateOneOnlyFillsTheCache)
{
    // The first request is answered late, the second at once with nothing.
    server.setScript(QJsonArray{
        QJsonObject{{"command", kGames},
                    {"times", 1},
                    {"delay", 0.4},
                    {"result", QJsonObject{{"status", "success"},
                                           {"data", QJsonObject{{"games", QJsonArray{"Fortnite", "Fall Guys"}}}}}}},
        QJsonObject{{"command", kGames},
                    {"result", QJsonObject{{"status", "success"}, {"data", QJsonObject{{"games", QJsonArray{}}}}}}},
    });
    countAnswers();
    {
        SCOPED_TRACE("typed on before the answer came");
        TwitchGameLineEdit* const game = field();
        QTest::keyClicks(game, QStringLiteral("f"));
        QTest::keyClicks(game, QStringLiteral("o"));
        // Worked out from the cache for "fo": only the name that starts with it, not the answer for "f" whole.
        ASSERT_TRUE(waitUntil([&] { return offered(game) == QStringList{"Fortnite"}; }));
        EXPECT_EQ(shownNames(game), QStringList{"Fortnite"});
        ASSERT_TRUE(quiet(game, 2));
        ASSERT_TRUE(waitUntil([&] { return answers >= 2; }));
        EXPECT_EQ(offered(game), QStringList{"Fortnite"});
        widgets.pop_back();
    }
    {
        SCOPED_TRACE("the text's letter case changed before the answer came");
        server.setScript(QJsonArray{
            QJsonObject{{"command", kGames},
                        {"times", 1},
                        {"delay", 0.4},
                        {"result", QJsonObject{{"status", "success"},
                                               {"data", QJsonObject{{"games", QJsonArray{"Minecraft", "Roblox"}}}}}}},
            QJsonObject{{"command", kGames}, {"status", 500}, {"text", "down"}}});
        TwitchGameLineEdit* const game = field();
        game->setText(QStringLiteral("m"));
        game->moveCursorToEnd();
        QTest::keyClicks(game, QStringLiteral("i"));
        game->selectAll();
        QTest::keyClicks(game, QStringLiteral("MI"));
        // The answer for "mi" is the answer for "MI": every name it gave, also one that does not start with it.
        ASSERT_TRUE(waitUntil([&] { return offered(game) == QStringList({"Minecraft", "Roblox"}); }));
        EXPECT_EQ(shownNames(game), QStringList({"Minecraft", "Roblox"}));
    }
}

TEST_F(TwitchGameField, TheCacheKeepsOneAnswerPerTextAndAtMostAHundred)
{
    server.setScript(QJsonArray{QJsonObject{{"command", kGames}, {"twitch_games", 2}}});
    countAnswers();
    // 101 texts of their own, the first of them asked for again in other letters just before the last one.
    for (int i = 0; i < 100; ++i)
        askFor(QStringLiteral("hk%1x").arg(i, 3, 10, QLatin1Char('0')), i + 1);
    askFor(QStringLiteral("HK000X"), 101);
    askFor(QStringLiteral("hk100x"), 102);

    TwitchGameLineEdit* const game = field();
    struct Case
    {
        char const* name;
        QString text;
        QStringList offered;
    };
    Case const cases[] = {
        // Replaced by the later answer, and so not the oldest any more.
        {"asked twice", "hk000x", {"HK000X #1", "HK000X #2"}},
        // The oldest, pushed out by the 101st text.
        {"oldest", "hk001x", {}},
        {"kept", "hk002x", {"hk002x #1", "hk002x #2"}},
        {"newest", "HK100X", {"hk100x #1", "hk100x #2"}},
    };
    server.setScript(QJsonArray{QJsonObject{{"command", kGames}, {"status", 500}, {"text", "no"}}});
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // What the field offers at the key itself, before any answer: from the cache alone.
        game->setText(c.text.left(c.text.size() - 1));
        game->moveCursorToEnd();
        QTest::keyClicks(game, c.text.right(1));
        EXPECT_EQ(offered(game), c.offered);
    }
}

TEST_F(TwitchGameField, AtMostFiftyNamesComeFromTheCache)
{
    server.setScript(QJsonArray{QJsonObject{{"command", kGames}, {"twitch_games", 40}}});
    countAnswers();
    // 40 names for "wv" and 40 for "wz": 80 start with "w".
    askFor(QStringLiteral("wv"), 1);
    askFor(QStringLiteral("wz"), 2);
    server.setScript(QJsonArray{QJsonObject{{"command", kGames}, {"status", 500}, {"text", "no"}}});
    TwitchGameLineEdit* const game = field();
    QTest::keyClicks(game, QStringLiteral("w"));
    QStringList const names = offered(game);
    EXPECT_EQ(names.size(), 50);
    EXPECT_EQ(QStringList(names).removeDuplicates(), 0);
    EXPECT_EQ(shownNames(game).size(), 50);
    for (QString const& name : names)
        EXPECT_TRUE(name.startsWith(QLatin1String("wv #")) || name.startsWith(QLatin1String("wz #")));
}

// The slow cases, in an entry of their own: answers that fail and texts of a megabyte.
class TwitchGameFieldHard : public TwitchGameField
{
};

TEST_F(TwitchGameFieldHard, BadAnswersLeaveTheSuggestionsAndAreLogged)
{
    countAnswers();
    server.setScript(QJsonArray{QJsonObject{{"command", kGames}, {"twitch_games", 2}}});
    askFor(QStringLiteral("bq"), 1);
    auto const cases = badAnswers({
        {"wrong types", successWith(QJsonObject{{"games", QJsonArray{1, QJsonValue(), QJsonObject()}}})},
        {"games not a list", successWith(QJsonObject{{"games", "x"}})},
    });
    TwitchGameLineEdit* const game = field();
    game->setText(QStringLiteral("b"));
    game->moveCursorToEnd();
    QTest::keyClicks(game, QStringLiteral("q"));
    ASSERT_TRUE(quiet(game, 2));
    ASSERT_TRUE(waitUntil([&] { return answers >= 2; }));
    ASSERT_EQ(offered(game), QStringList({"bq #1", "bq #2"}));
    for (BadAnswer const& c : cases) {
        SCOPED_TRACE(c.name);
        answerWith(kGames, c.rule);
        int const before = answers;
        std::string const log = test_support::textLoggedBy([&] {
            QTest::keyClick(game, Qt::Key_Backspace);
            QTest::keyClicks(game, QStringLiteral("q"));
            ASSERT_TRUE(waitUntil([&] { return answers > before; }));
            // Every request of the case answered, so that none is left for the next one.
            ASSERT_TRUE(waitUntil([&] { return !window(game)->isActive() && answers == requestsOf(kGames); }));
        });
        EXPECT_EQ(offered(game), QStringList({"bq #1", "bq #2"}));
        EXPECT_NE(log.find("Error in requesting game list from twitch: "), std::string::npos) << log;
    }
}

TEST_F(TwitchGameFieldHard, OddTextsAreAskedForAsTheyAre)
{
    server.setScript(QJsonArray{QJsonObject{{"command", kGames}, {"twitch_games", 1}}});
    countAnswers();
    QString const megabyte(1 << 20, QLatin1Char('g'));
    struct Case
    {
        char const* name;
        QString text;
    };
    Case const cases[] = {
        {"NUL inside", QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
        {"right to left", QStringLiteral("\u05de\u05e9\u05d7\u05e7")},
        {"emoji", QStringLiteral("\U0001F3AE game")},
        {"a megabyte", megabyte},
    };
    int asked = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        askFor(c.text, ++asked);
        EXPECT_EQ(gamesAsked().last(), c.text);
    }
}

} // namespace fb_tw_test
