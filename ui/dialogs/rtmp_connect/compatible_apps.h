#pragma once

#include <QWidget>

#include <memory>

class QEvent;
class QShowEvent;

namespace ui::dialogs {
class Header;
}

namespace ui::dialogs::rtmp_connect {

// The streaming dialog's compatible-applications tab: "Compatible Apps and Websites" in the tab page's title bar,
// and the connect page browser below it. The browser, and so the page's load, is made at the tab's first show
// and kept until the tab goes. Made without a parent; the dialog places it. UI thread.
class CompatibleApps : public QWidget
{
public:
    // The title bar is the tab page's; it is not owned.
    explicit CompatibleApps(ui::dialogs::Header* header);
    ~CompatibleApps() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace ui::dialogs::rtmp_connect
