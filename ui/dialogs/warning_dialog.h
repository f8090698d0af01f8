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

// A standard dialog with the warning icon, the title (hidden when empty) and the message; an "OK" button when asked
// for, and rejected after the seconds when they are above 0. True when "OK" was chosen.
bool showWarningDialog(QString const& title, QString const& message, bool withOkButton, int autoCloseSec);
// The message alone, with only the close cross.
void showWarningDialog(QString const& message);

} // namespace ui::dialogs
