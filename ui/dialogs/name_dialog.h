#pragma once

#include "ui/common/dialog_widget.h"

#include <QStringList>

namespace ui::dialogs {

// Asks for a short name: letters, digits, underscores and blanks, at most 256 characters. "Create" stays disabled
// while the name is empty or equals, in any letter case, one of the reserved names (names already in use).
class NameDialog : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    NameDialog();
    ~NameDialog() override;

    // The title shown at the top left; the widget's own window title is not used.
    void setWindowTitle(QString const& title);
    QString windowTitle() const;

    void setInputPlaceholderText(QString const& text);
    QString inputPlaceholderText() const;

    // Adds to the names reserved before.
    void setReservedNames(QStringList const& names);

    void setName(QString const& name);
    QString name() const;

    // Accepts only a valid name; otherwise the dialog stays open.
    void accept() override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::dialogs
