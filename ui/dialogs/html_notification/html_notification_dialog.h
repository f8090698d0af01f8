#pragma once

#include "ui/common/dialog_widget.h"

#include <memory>

class QByteArray;
class QString;

namespace ui::dialogs {

// A web page sent as a notification, shown over the main window once it has loaded and deleted after it has closed
// (or when it fails to load). The page reaches the dialog as the script object "qt_object" while it comes from
// the notification address's origin; a page of another origin is never loaded into it. Links the user clicks open
// in the system browser when they are web addresses.
class HtmlNotificationDialog : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    // How long a page may take to load before the notification is dropped.
    static constexpr int defaultLoadTimeoutMs = 30000;

    HtmlNotificationDialog();
    ~HtmlNotificationDialog() override;

    void loadUrl(QString const& url, QByteArray const& data);
    // For the next loadUrl.
    void setLoadTimeoutMs(int milliseconds);

    // Called by the page.
    Q_INVOKABLE QString getData() const;
    Q_INVOKABLE void closeNotification();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs
