#pragma once

#include "core/facade/service.h"
#include "ui/dialogs/pocket_stage/device.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace ui::dialogs::pocket_stage {

// What the device-list presenter fills: the rows shown.
class IDeviceListView
{
public:
    virtual ~IDeviceListView();
    virtual void clearDevices() = 0;
    virtual void addDevice(QString const& id, QString const& name, DeviceType type, bool thisDevice) = 0;
};

// Asks the account's devices of the web service and keeps the last list it received: once at its start and on every
// sign-in, when the push service says the account's devices changed, and on requestDevices(). Each answer to one of
// its own requests replaces the view's rows, this installation's record (the same id as the settings' "user/id",
// exactly) marked as this device; answers to other lists' requests are not its own. A failed request gives an empty
// list. While signed out nothing is sent.
//
// UI thread only. The view and the service outlive it.
class DeviceListPresenter
{
public:
    DeviceListPresenter(IDeviceListView* view, core::facade::Service* service);
    ~DeviceListPresenter();
    DeviceListPresenter(DeviceListPresenter const&) = delete;
    DeviceListPresenter& operator=(DeviceListPresenter const&) = delete;

    void requestDevices();
    // The first record of the last list with exactly this id, when it is a usable record (a name, an id and a known
    // kind).
    std::optional<core::facade::AccountDevice> deviceById(QString const& id) const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// The list from which the user picks the phone that is to stream into the program: the phones and tablets of the
// account and this computer (greyed, "(This Device)"); other computers are left out. A click marks one enabled row
// (at most one is marked); Connect is enabled exactly while a row is marked and tells connectButtonClicked().
// Refresh asks for the list again and stays off until the answer; every answer rebuilds the rows, unmarked.
//
// UI thread only. The service outlives the widget; a null service makes a list that never fills.
class DeviceListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DeviceListWidget(core::facade::Service* service, QWidget* parent = nullptr);
    ~DeviceListWidget() override;

    // As a press of Refresh: nothing while a refresh of this list is under way.
    void refreshList();
    // The record of the marked row; none when no row is marked or its record is not usable.
    std::optional<core::facade::AccountDevice> selectedDevice() const;

    // The rows, in order, for the owner and for tests.
    QList<Device*> rows() const;

signals:
    void connectButtonClicked();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::pocket_stage
