#include "libcore/misc/identity.h"
#include "tests/support/background_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/about/about_test_support.h"
#include "ui/dialogs/about/support_id.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

VZ_USE_TEST_MAIN(interface_application);

namespace about_clipboard_test {

using namespace about_test;

// What another X client reads from the clipboard: xclip asks for it while this process serves it from its loop.
QString clipboardSeenByXclip()
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    eventually([&] { return xclip.state() == QProcess::NotRunning; });
    if (xclip.state() != QProcess::NotRunning) {
        xclip.kill();
        xclip.waitForFinished(2000);
        return QStringLiteral("(xclip did not end)");
    }
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

// On a real X display: Copy hands the identifier to other clients, and the button follows what other clients
// put on the clipboard.
TEST(AboutClipboardX11, CopyReachesOtherClientsAndTheirCopiesShowOnTheButton)
{
    ASSERT_NE(qgetenv("DISPLAY"), QByteArray()) << "this test runs on an X display of its own";
    QString const id = core::misc::userId();
    ui::dialogs::about::SupportId widget(nullptr);
    widget.resize(400, 40);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    auto* const copy = buttonWithText(widget, QStringLiteral("Cop"));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->text(), QStringLiteral("Copy"));

    click(copy);
    EXPECT_TRUE(eventually([&] { return copy->text() == QStringLiteral("Copied"); }));
    EXPECT_EQ(clipboardSeenByXclip(), id);

    // Another client takes the clipboard with other text, then with the identifier and a line end.
    test_support::TempFolder folder;
    struct Other
    {
        char const* name;
        std::string text;
        char const* shown;
    } const others[] = {
        {"other text", "not the id", "Copy"},
        {"the id with a line end", id.toStdString() + "\n", "Copied"},
    };
    for (Other const& other : others) {
        SCOPED_TRACE(other.name);
        std::string const file = folder.str() + "/text";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << other.text;
        test_support::BackgroundProcess xclip;
        // In the foreground, so that it can be ended once the clipboard has been read.
        xclip.start({"xclip", "-quiet", "-selection", "clipboard", "-i", file}, folder.str() + "/xclip.log");
        EXPECT_TRUE(eventually([&] { return copy->text() == QLatin1String(other.shown); }))
            << copy->text().toStdString() << " " << xclip.log();
        xclip.stop();
    }
}

} // namespace about_clipboard_test
