#pragma once

#include "ui/controls/base_button.h"
#include "ui/controls/simple_colored_widget.h"

#include <QString>

#include <memory>

class QPaintEvent;

namespace core::facade {
class Messaging;
class Service;
} // namespace core::facade

namespace ui::main {

namespace account {

// The signed-in face of the account control: the avatar icon and the user's name as one large button whose
// background follows the pointer.
class AccountButton : public ui::controls::BaseButton
{
    Q_OBJECT

public:
    AccountButton();
    ~AccountButton() override;

    void setText(QString const& text);
    QString text() const;

protected:
    void onStateChanged(ui::common::State const& state) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// The signed-out face: a panel with one "Login to Vezmora" button.
class LoginWidget : public ui::controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    LoginWidget();
    ~LoginWidget() override;

signals:
    void clicked();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace account

// A compact account control: "Login to Vezmora" while nobody is signed in, the user's avatar and name (the first
// name, else the last login name) once signed in; either face reports a click. No window places it yet.
//
// UI thread only. Without a service it stays on the login face.
class AccountWidget : public QWidget
{
    Q_OBJECT

public:
    AccountWidget(core::facade::Messaging* messaging, core::facade::Service* service);
    ~AccountWidget() override;

signals:
    void clicked();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::main
