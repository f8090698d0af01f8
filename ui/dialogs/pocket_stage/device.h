#pragma once

#include "core/facade/service.h"
#include "ui/controls/list.h"

#include <memory>

namespace ui::dialogs::pocket_stage {

// The kinds of account device, as the service names them: Unknown, Android and iOS rows are phones and tablets that
// can stream; Windows and Mac rows are computers (desktop devices), shown greyed and never marked.
using DeviceType = core::facade::AccountDevice::Kind;

// One row of the phone-app device list: the icon of the device's kind and its name, followed by "(This Device)"
// for this installation. A desktop row is disabled. The row highlights itself while the pointer is over it or while
// it is marked, when it is enabled. It takes its colours from the theme when it is made and when its list tells it
// the theme changed (updateTheme).
//
// UI thread only.
class Device : public ui::controls::ListItem
{
    Q_OBJECT

public:
    // Throws std::logic_error "unsupported device type" for a type outside the enumeration.
    Device(QString const& id, QString const& name, DeviceType type, bool thisDevice, QWidget* parent = nullptr);
    ~Device() override;

    QString id() const;
    // The shown text and icon, for the list's owner and for tests.
    QString text() const;
    QString iconPath() const;
    bool isChecked() const;
    // Repaints only when the mark changes.
    void setChecked(bool checked);
    bool isDesktopDevice() const;
    bool isThisDevice() const;
    bool isHovered() const;
    void updateTheme();

    static bool isDesktopType(DeviceType type);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::pocket_stage
