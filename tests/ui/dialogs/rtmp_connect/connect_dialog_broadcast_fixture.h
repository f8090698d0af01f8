#pragma once

// The dialog's destinations streaming for real: the custom rows to nginx servers on loopback with the test's
// pattern fed to the broadcast.

#include "core/facade/outputs.h"
#include "tests/support/eventually.h"
#include "tests/support/nginx_rtmp.h"
#include "tests/ui/dialogs/rtmp_connect/connect_dialog_fixture.h"
#include "tests/ui/dialogs/rtmp_connect/rows_feed.h"

#include <QRegularExpression>

#include <optional>

namespace connect_dialog_test {

// The dialog's custom rows streaming to two nginx servers on loopback at once; the test's pattern goes to the
// broadcast from a thread of its own, as the video and audio threads send theirs.
class ConnectDialogBroadcast : public ConnectDialogTest
{
public:
    void SetUp() override
    {
        ConnectDialogTest::SetUp();
        feed = std::make_unique<rtmp_rows_test::BroadcastFeed>(*root->root);
    }

    void TearDown() override
    {
        shownDialog.reset();
        facades().outputs().stopAllBroadcasts();
        test_support::eventuallyRunningEvents([&] { return !rtmp().isLock(); }, 20000);
        feed.reset();
        ConnectDialogTest::TearDown();
    }

    static ui::controls::FlatButton* streamButton(QWidget* row)
    {
        return row->findChild<ui::controls::FlatButton*>(QStringLiteral("streamButton"));
    }

    static bool showsRunningTime(QWidget* row)
    {
        static QRegularExpression const time(QStringLiteral("^\\d\\d+:\\d\\d:\\d\\d$"));
        return time.match(streamButton(row)->text()).hasMatch();
    }

    // A click on the row's stream button with the pointer over the row, as the button shows then.
    void clickStream(int index)
    {
        QWidget* const item = row(index);
        ASSERT_NE(item, nullptr);
        item->setAttribute(Qt::WA_UnderMouse, true);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(item, &enter);
        QApplication::processEvents();
        clickOn(streamButton(item));
    }

    std::optional<core::facade::BroadcastStreamInfo> stream(QString const& uid) const
    {
        for (core::facade::BroadcastStreamInfo const& info : facades().outputs().broadcastStreams())
            if (info.uid.compare(uid, Qt::CaseInsensitive) == 0)
                return info;
        return std::nullopt;
    }

    static core::facade::RtmpServer server(char const* uid, char const* name, std::string const& url, char const* key)
    {
        core::facade::RtmpServer made;
        made.uid = QString::fromLatin1(uid);
        made.name = QString::fromLatin1(name);
        made.url = QString::fromStdString(url);
        made.streamKey = QString::fromLatin1(key);
        return made;
    }

    std::unique_ptr<rtmp_rows_test::BroadcastFeed> feed;
};

} // namespace connect_dialog_test
