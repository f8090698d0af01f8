#pragma once

#include "core/facade/rtmp_servers.h"

#include <QWidget>

#include <memory>

namespace core::facade {
class Settings;
}

namespace ui::settings::view::rtmp {

// The list page of the RTMP view: the help link, the broadcast encoder block (every change stored at once) and one
// row per stored custom server, each showing the stored entry of its place again whenever the stored list changes. A
// row's delete button removes its server (and any entry of the same uid in another letter case) without asking; its
// edit button asks the view to open the form.
class SettingsPage : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsPage(core::facade::Settings* settings, QWidget* parent = nullptr);
    ~SettingsPage() override;

    // The rows now shown, in stored order.
    int rowCount() const;
    QWidget* row(int index) const;

signals:
    void serverEditRequested(core::facade::RtmpServer const& server);
    void needShowWidgetToUser(QWidget* widget);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view::rtmp
