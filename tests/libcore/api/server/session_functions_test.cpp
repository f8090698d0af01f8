// The free functions of the session layer: cutting a message into JSON roots, minting tokens, masking secrets.

#include "libcore/api/json/server.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace session_functions_test {

struct SplitCase
{
    char const* name;
    char const* text;
    bool succeeds;
    QStringList pieces;
};

} // namespace session_functions_test

using session_functions_test::SplitCase;

TEST(SplitJsonRoots, CutsByBracesOutsideStrings)
{
    SplitCase const cases[] = {
        {"empty text", "", true, {}},
        {"no braces", "hello", true, {"hello"}},
        {"one root", R"({"a":1})", true, {R"({"a":1})"}},
        {"two roots back to back", R"({"a":1}{"b":2})", true, {R"({"a":1})", R"({"b":2})"}},
        {"whitespace stays with the root before it", "{\"a\":1} \n{\"b\":2} ", true, {"{\"a\":1} \n", "{\"b\":2} "}},
        {"text before the first root is a piece", R"(xx{"a":1})", true, {"xx", R"({"a":1})"}},
        {"text between roots stays in the piece before",
         R"({"a":1}junk{"b":2})",
         true,
         {R"({"a":1}junk)", R"({"b":2})"}},
        {"nested objects", R"({"a":{"b":{}}}{"c":2})", true, {R"({"a":{"b":{}}})", R"({"c":2})"}},
        {"closing brace in a string", R"({"name":"}"}{"b":2})", true, {R"({"name":"}"})", R"({"b":2})"}},
        {"opening brace in a string", R"({"name":"{"}{"b":2})", true, {R"({"name":"{"})", R"({"b":2})"}},
        {"escaped quote before a brace", R"({"p":"a\"}"}{"b":2})", true, {R"({"p":"a\"}"})", R"({"b":2})"}},
        {"escaped backslash ends the string", R"({"p":"a\\"}{"b":2})", true, {R"({"p":"a\\"})", R"({"b":2})"}},
        {"unfinished root dropped", R"({"a":1}{"b":)", true, {R"({"a":1})"}},
        {"unfinished string drops the root", R"({"a":"}})", true, {}},
        {"leading closing brace", R"(}{"a":1})", false, {}},
        {"stray closing brace after a root keeps the first", R"({"a":1}})", true, {R"({"a":1}})"}},
    };
    for (SplitCase const& c : cases) {
        QStringList pieces;
        EXPECT_EQ(core::api::json::splitMultipleJsonRoots(QString::fromUtf8(c.text), pieces), c.succeeds) << c.name;
        EXPECT_EQ(pieces, c.pieces) << c.name;
    }
}

TEST(SplitJsonRoots, KeepsPiecesFoundBeforeAFailure)
{
    // A closing brace that has no opening one after a whole root at depth zero: the jump to the next root skips
    // text between roots, so only a leading brace can fail, and nothing is found before it.
    QVector<QString> pieces;
    EXPECT_FALSE(core::api::json::splitMultipleJsonRoots(QStringLiteral("}"), pieces));
    EXPECT_TRUE(pieces.isEmpty());
}

TEST(SessionTokens, AreSixteenCharactersOfTheAlphabetAndDistinct)
{
    QSet<QString> tokens;
    QSet<QChar> characters;
    for (int i = 0; i < 2000; ++i) {
        QString const token = core::api::json::generateToken(16);
        ASSERT_EQ(token.size(), 16);
        for (QChar c : token) {
            ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
                << token.toStdString();
            characters.insert(c);
        }
        tokens.insert(token);
    }
    EXPECT_EQ(tokens.size(), 2000);
    // 32000 draws leave no character of 62 out unless the drawing is broken.
    EXPECT_EQ(characters.size(), 62);
    EXPECT_TRUE(core::api::json::generateToken(0).isEmpty());
}

TEST(LogMasking, HidesSecretsAtAnyDepth)
{
    struct
    {
        char const* text;
        char const* secret;
    } const cases[] = {
        {R"({"command":"request_for_access","access_key":"k3y-value"})", "k3y-value"},
        {R"({"command":"login","session_token":"T0KEN","data":{"login":"me","password":"pa55"}})", "pa55"},
        {R"({"command":"login","session_token":"T0KEN","data":{"login":"me","password":"pa55"}})", "T0KEN"},
        {R"({"data":{"config":{"password":"deep-secret"}},"list":[{"password":"in-array"}]})", "deep-secret"},
        {R"({"data":{"config":{"password":"deep-secret"}},"list":[{"password":"in-array"}]})", "in-array"},
        // Not JSON: masked all the same.
        {R"({"access_key":"broken-key", oops)", "broken-key"},
        {R"({"password": "spaced \" quote", )", "quote"},
        // Several requests in one message, as the server takes them: each one's secret, the later ones' too.
        {R"({"command":"a","access_key":"first-key"}{"command":"b","access_key":"second-key"})", "first-key"},
        {R"({"command":"a","access_key":"first-key"}{"command":"b","access_key":"second-key"})", "second-key"},
        {R"({"command":"a"} {"command":"b","data":{"password":"later-pass"}})", "later-pass"},
        {R"({"command":"a"}{"access_key":"tail-key", oops)", "tail-key"},
    };
    for (auto const& c : cases) {
        QString const masked = core::api::json::maskSecrets(QString::fromUtf8(c.text));
        EXPECT_FALSE(masked.contains(QString::fromUtf8(c.secret))) << masked.toStdString();
    }
    QString const kept = core::api::json::maskSecrets(R"({"command":"login","data":{"login":"me"}})");
    EXPECT_TRUE(kept.contains("login") && kept.contains("\"me\"")) << kept.toStdString();
    // The log keeps every request of a message, not only the first.
    QString const both = core::api::json::maskSecrets(R"({"command":"a","access_key":"k"}{"command":"second"})");
    EXPECT_TRUE(both.contains("\"second\"")) << both.toStdString();
}
