#include "libcore/misc/identity.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

namespace {

using namespace core::misc;

TEST(IdentityTest, GuidIsThirtyTwoLowerCaseHexDigitsAndNewEachTime)
{
    QRegularExpression const form("^[0-9a-f]{32}$");
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        QString const guid = generateGUID();
        ASSERT_TRUE(form.match(guid).hasMatch()) << guid.toStdString();
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 1000);
}

TEST(IdentityTest, WebLinkValuesAreFixed)
{
    EXPECT_EQ(campaignId(), "4999");
    EXPECT_EQ(partnerId(), "1");
}

// The installation's identifier survives in the settings; what is there but malformed is replaced for good.
TEST(IdentityTest, UserIdKeepsAWellFormedStoredValueAndReplacesAnyOther)
{
    struct Case
    {
        char const* stored;
        bool kept;
    };
    Case const cases[] = {
        {"0123456789abcdef0123456789abcdef", true},
        {"0123456789ABCDEF0123456789ABCDEF", true},
        {"", false},
        {"0123456789abcdef0123456789abcde", false},
        {"0123456789abcdef0123456789abcdef0", false},
        {"0123456789abcdef0123456789abcdef\n", false},
        {"0123456789abcdeg0123456789abcdef", false},
        {"{01234567-89ab-cdef-0123-456789abcdef}", false},
    };
    QRegularExpression const fresh("^[0-9a-f]{32}$");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.stored);
        writeUserIdToSettings(QString::fromLatin1(c.stored));
        QString const id = userId();
        if (c.kept) {
            EXPECT_EQ(id, c.stored);
        } else {
            EXPECT_TRUE(fresh.match(id).hasMatch()) << id.toStdString();
            EXPECT_EQ(readUserIdFromSettings(), id) << "the new identifier is stored";
        }
        EXPECT_EQ(userId(), id) << "asked again, the same";
    }
}

} // namespace
