// What the interface hands to the desktop's browser: only http and https addresses that name a host. The rest are
// the links a page or a subtitle could carry to make the desktop open something other than a web page.

#include "ui/helpers/web_address.h"

#include <gtest/gtest.h>

namespace {

TEST(WebAddress, OnlyHttpAndHttpsWithAHostLeaveForTheBrowser)
{
    struct Case
    {
        char const* address;
        bool web;
    } const cases[] = {
        {"https://store.example/pack?i=4", true},
        {"HTTP://Example.org/", true},
        {"http://127.0.0.1:8080/a", true},
        {"https:///no-host", false},
        {"http:relative/path", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.org", false},
        {"ftp://example.org/file", false},
        {"smb://server/share", false},
        {"data:text/html,<b>x</b>", false},
        {"", false},
        {"http://exa mple.org/", false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(ui::helpers::isWebAddress(QUrl(QString::fromUtf8(c.address), QUrl::StrictMode)), c.web);
    }
}

TEST(WebAddress, DefaultPortsOfTheTwoWebSchemes)
{
    EXPECT_EQ(ui::helpers::webDefaultPort(QStringLiteral("https")), 443);
    EXPECT_EQ(ui::helpers::webDefaultPort(QStringLiteral("HTTP")), 80);
    EXPECT_EQ(ui::helpers::webDefaultPort(QStringLiteral("ftp")), -1);
    EXPECT_EQ(ui::helpers::webDefaultPort(QString()), -1);
}

} // namespace
