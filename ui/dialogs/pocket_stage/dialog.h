#pragma once

#include "core/facade/service.h"
#include "ui/common/dialog_widget.h"

#include <QWidget>

#include <memory>
#include <optional>

class QEvent;

namespace ui::dialogs::pocket_stage {

// What the dialog presenter tells the dialog: how the account was signed in, for the help's "log in with" line.
class IDialogView
{
public:
    // Signed in through a social network (the service's login kind).
    virtual void setAuthorizationType(core::facade::AccountLogin login) = 0;
    // Signed in with a user name and password.
    virtual void setAccountName(QString const& name) = 0;

protected:
    ~IDialogView() = default;
};

// Tells the view the account's sign-in whenever the account is signed in, and opens the phone app's store pages.
//
// UI thread only; the view and the service outlive it.
class DialogPresenter
{
public:
    DialogPresenter(IDialogView* view, core::facade::Service* service);
    ~DialogPresenter();
    DialogPresenter(DialogPresenter const&) = delete;
    DialogPresenter& operator=(DialogPresenter const&) = delete;

    void openAppStore();
    void openGooglePlay();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// How to add a phone: the phone app's store buttons, the account to log in with in the app, and the steps.
class Help : public QWidget
{
    Q_OBJECT

public:
    explicit Help(QWidget* parent = nullptr);
    ~Help() override;

    void setAccountName(QString const& name);
    QString accountName() const;

signals:
    void appStoreLinkClicked();
    void googlePlayLinkClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// The dialog through which the user picks the phone of the account that streams into a layer: the device list on
// the left, the phone pairing code on the right, under a header with a close button. Connect (enabled while a phone
// is marked) accepts it (result 1), the close button rejects it (0). The owner reads selectedDevice() after
// showDialog() returned.
//
// UI thread only; the service outlives the dialog.
class Dialog : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    explicit Dialog(core::facade::Service* service);
    ~Dialog() override;

    std::optional<core::facade::AccountDevice> selectedDevice() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::pocket_stage
