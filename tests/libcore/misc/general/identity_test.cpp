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

} // namespace
