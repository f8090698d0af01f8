#include "tests/support/test_main.h"
#include "tests/ui/dialogs/rtmp_connect/connect_dialog_panel_fixture.h"
#include "tests/ui/x_keys.h"

#include <QTimer>

VZ_USE_TEST_MAIN(interface_application);

namespace connect_dialog_panel_test {

using ConnectDialogX11 = ConnectDialogPanel;

// A click through the X server, at the middle of the widget.
bool clickThroughX(QWidget* widget)
{
    QPoint const centre = widget->mapToGlobal(widget->rect().center());
    return test_support::runXdotool({QStringLiteral("mousemove"), QString::number(centre.x()),
                                     QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// The real pointer on the X server: a click on the Stream button shows the streaming dialog over the window, a
// click on its close button closes it, and it is gone after.
TEST_F(ConnectDialogX11, TheStreamButtonClickedThroughTheXServerOpensTheDialog)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindowHost->windowWidget()));
    ASSERT_NE(streamButton(), nullptr);
    QPointer<RTMPConnectDialog> shown;
    bool closedByClick = false;
    // The click opens the dialog inside a modal run: a timer looks for it from within that run and closes it with a
    // second click, once; a dialog that does not close is rejected, so that the run cannot last.
    QTimer look;
    look.setInterval(50);
    QObject::connect(&look, &QTimer::timeout, [&] {
        QList<RTMPConnectDialog*> const open = dialogs();
        if (open.size() != 1 || !open.first()->isVisible())
            return;
        look.stop();
        shown = open.first();
        EXPECT_EQ(shown->streamingTab()->header()->text(), QStringLiteral("Configure & Start Stream"));
        ui::controls::FlatButton* close = nullptr;
        for (auto* const button : shown->streamingTab()->header()->findChildren<ui::controls::FlatButton*>())
            if (button->text().isEmpty())
                close = button;
        closedByClick = close && clickThroughX(close) && dialog_test::waitFor([&] { return !shown->isVisible(); });
        if (!closedByClick)
            shown->reject();
    });
    look.start();
    ASSERT_TRUE(clickThroughX(streamButton()));
    EXPECT_TRUE(dialog_test::waitFor([&] { return closedByClick; }));
    look.stop();
    EXPECT_TRUE(deletedLater(shown));
}

} // namespace connect_dialog_panel_test
