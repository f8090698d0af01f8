#pragma once

#include "ui/common/dialog_widget.h"

#include <QVector>

#include <cstdint>

#include <memory>

namespace core::facade {
class Facades;
class StreamingAccount;
enum class StreamingService : std::int32_t;
} // namespace core::facade

namespace ui::controls {
class StackedWidget;
}

namespace ui::controls::tabs {
class TabBar;
}

namespace ui::dialogs::rtmp_connect {
class RTMPServers;
class TabViewWidget;
} // namespace ui::dialogs::rtmp_connect

namespace ui::dialogs {

// The streaming dialog: a vertical tab bar with the streaming tab (the destinations with their pages, over a bar
// of buttons) and the compatible-applications tab. Its opener makes one for each opening, shows it modally and
// deletes it after; it keeps nothing itself, and closing it stops no stream.
class RTMPConnectDialog : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    // The accounts give the service rows in their order (the opener passes Facebook, YouTube, Twitch).
    RTMPConnectDialog(core::facade::Facades& facades, QVector<core::facade::StreamingAccount*> const& accounts);
    ~RTMPConnectDialog() override;

    // The services' accounts in the order the dialog lists them: Facebook, YouTube, Twitch.
    static QVector<core::facade::StreamingAccount*> listedAccounts(core::facade::Facades& facades);
    // The place of the service's account among them; -1 when it has none.
    static int indexOfService(QVector<core::facade::StreamingAccount*> const& accounts,
                              core::facade::StreamingService service);

    // Shows the description page of the service at that index when the list page shows; any other index, or
    // another page showing, does nothing.
    void openServiceToEdit(int index);

    ui::dialogs::rtmp_connect::RTMPServers* servers() const;
    ui::controls::tabs::TabBar* tabBar() const;
    ui::controls::StackedWidget* pages() const;
    ui::dialogs::rtmp_connect::TabViewWidget* streamingTab() const;
    ui::dialogs::rtmp_connect::TabViewWidget* appsTab() const;
    // The tab bar's ids of the two tabs.
    int streamingTabId() const;
    int appsTabId() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs
