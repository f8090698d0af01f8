#pragma once

#include "ui/controls/simple_colored_widget.h"

#include <memory>

namespace ui::dialogs::sign_up {

// The sign-up dialog's last page, shown once the server has created the account: "Thank you!", the account's
// activation, the note to check the inbox, and "Continue".
//
// UI thread only.
class ThanksPage : public ui::controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    explicit ThanksPage(QWidget* parent);
    ~ThanksPage() override;

signals:
    void continueClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::sign_up
