#pragma once

#include "ui/common/dialog_widget.h"

#include <memory>

namespace ui::dialogs {

// A warning: a rich text, its links opened in the browser, and an OK button.
class WarningDialog : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    WarningDialog(QString const& title, QString const& text);
    ~WarningDialog() override;

    QString title() const;
    QString text() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Shows the rich text as a modal warning with an empty title and returns once it has been closed.
void showWarningDialog(QString const& text);

} // namespace ui::dialogs
