#pragma once

// The live view's panel on a real engine root, over a main window that hosts its dialogs, and the streaming
// dialogs it opens.

#include "core/facade/outputs.h"
#include "tests/ui/common/dialog_fixture.h"
#include "tests/ui/interface_engine.h"
#include "ui/controls/flat_button.h"
#include "ui/dialogs/header.h"
#include "ui/dialogs/rtmp_connect/rtmp_connect_dialog.h"
#include "ui/dialogs/rtmp_connect/rtmp_servers.h"
#include "ui/dialogs/rtmp_connect/service_description.h"
#include "ui/dialogs/rtmp_connect/tab_view_widget.h"
#include "ui/main/main_window.h"
#include "ui/video/video_panel.h"
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace connect_dialog_panel_test {

using ui::dialogs::RTMPConnectDialog;

// The live view's panel on a real engine root, over a main window that hosts its dialogs.
class ConnectDialogPanel : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        startInterface();
        mainWindowHost = ui::main::MainWindow::createDialogHost();
        mainWindowHost->windowWidget()->resize(800, 600);
        mainWindowHost->show();
        panel = std::make_unique<ui::video::VideoPanel>(core(), ui::video::VideoPanelConfig{true, true}, services(),
                                                        mainWindowHost->windowWidget());
        panel->setGeometry(10, 10, panel->sizeHint().width(), panel->sizeHint().height());
        panel->show();
        settle();
    }

    void TearDown() override
    {
        panel.reset();
        mainWindowHost.reset();
        stopInterface();
    }

    ui::controls::FlatButton* streamButton() const
    {
        for (auto* const button : panel->findChildren<ui::controls::FlatButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (button->text() == QStringLiteral("Stream"))
                return button;
        return nullptr;
    }

    static QList<RTMPConnectDialog*> dialogs()
    {
        QList<RTMPConnectDialog*> found;
        for (QWidget* const widget : QApplication::allWidgets())
            if (auto* const dialog = qobject_cast<RTMPConnectDialog*>(widget))
                found << dialog;
        return found;
    }

    // The one dialog once it shows; null, with a failure, when none shows alone within the wait.
    static RTMPConnectDialog* shownAlone()
    {
        if (dialog_test::waitFor([] { return dialogs().size() == 1 && dialogs().first()->isVisible(); }))
            return dialogs().first();
        ADD_FAILURE() << "no single streaming dialog was shown";
        for (RTMPConnectDialog* const dialog : dialogs())
            dialog->reject();
        return nullptr;
    }

    static void closeByItsButton(RTMPConnectDialog* dialog)
    {
        ui::dialogs::Header* const header = dialog->streamingTab()->header();
        for (auto* const button : header->findChildren<ui::controls::FlatButton*>())
            if (button->text().isEmpty())
                emit button->clicked(Qt::NoModifier);
    }

    // The panel deletes a closed dialog through the event loop, as the program's loop runs it.
    static bool deletedLater(QPointer<RTMPConnectDialog> const& dialog)
    {
        return dialog_test::waitFor([&] {
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return dialog.isNull();
        });
    }

    std::unique_ptr<ui::main::MainWindow> mainWindowHost;
    std::unique_ptr<ui::video::VideoPanel> panel;
};

} // namespace connect_dialog_panel_test
