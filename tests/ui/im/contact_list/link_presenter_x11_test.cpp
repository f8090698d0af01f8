// The call-link panel on an X server: the link copied from its menu is on the desktop's clipboard, where another
// program (xclip) reads it whole.

#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/contact_list/link_presenter_fixture.h"

#include <QProcess>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace link_presenter_test {
namespace {

class LinkPresenterX11 : public LinkPresenterFixture
{
};

TEST_F(LinkPresenterX11, TheCopiedLinkReachesOtherPrograms)
{
    QString const link = QStringLiteral("https://example.com/call/gr\u00fc\u00dfe?k=1a2b&n=<3>");
    panel->setPresentingContact(bea);
    panel->presentLink(bea, link);
    settle();
    selectAllAndCopy();

    // The clipboard is served by this process: its events run while xclip asks.
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    ASSERT_TRUE(xclip.waitForStarted(5000));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return xclip.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(xclip.exitCode(), 0) << xclip.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(xclip.readAllStandardOutput()), link);
}

} // namespace
} // namespace link_presenter_test
