#pragma once

#include "ui/controls/simple_colored_widget.h"

#include <QString>

#include <memory>

class QEvent;

namespace core::facade {
class Service;
}

namespace ui::dialogs::mobile_connect {

// The pages of the pairing dialog. Each keeps its look in step with the theme and its texts with the language.

// The introduction: "Pair a Device" goes on to the code, "Skip" leaves.
class InviteQrPage : public ui::controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    explicit InviteQrPage(QWidget* parent);
    ~InviteQrPage() override;

signals:
    void continueClicked();
    void skipClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// The pairing code. Built, it fetches the account's device list as the baseline; each time the push service says
// the list changed it fetches the list again and compares: a device whose id the baseline lacks is new, and the
// last new one in the answer's order is named by continueClicked. An answer with no new device, or a failed one,
// gives deviceNotFound. Without a baseline (its request failed) nothing can be told apart: the baseline is fetched
// again first, and if that fails too the answer is deviceNotFound, never a device. Signed out nothing is asked and
// nothing is sent.
class ShowQrPage : public ui::controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    ShowQrPage(core::facade::Service* service, QWidget* parent);
    ~ShowQrPage() override;

signals:
    void continueClicked(QString const& deviceName);
    void deviceNotFound();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// "Device connection not found", with "Retry" back to the code.
class ErrorInvitationPage : public ui::controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    explicit ErrorInvitationPage(QWidget* parent);
    ~ErrorInvitationPage() override;

signals:
    void retryClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// "Device paired!" with the device's name; "Continue" leaves.
class DevicePairedPage : public ui::controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    explicit DevicePairedPage(QWidget* parent);
    ~DevicePairedPage() override;

    void setDeviceName(QString const& name);
    QString deviceName() const;

signals:
    void continueClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::mobile_connect
