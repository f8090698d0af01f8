#pragma once

#include "ui/common/dialog_widget.h"

class QShowEvent;

namespace ui::tools::lower_third {

// Asks for a name: the name a title is saved under, a title's new name or a saved theme's new name. The caller sets
// the title and the starting name, shows the dialog and, once it was accepted, reads savedName(). "Save" can be
// pressed only after the user's own edit left some text in the field.
class SaveLowerThirdDialog : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    SaveLowerThirdDialog();
    ~SaveLowerThirdDialog() override;

    // Replaces "Save Title".
    void setTitle(QString const& title);
    // Puts the name into the field as the program's text: "Save" keeps its state.
    void setSavedName(QString const& name);
    // As typed, blanks included.
    QString savedName() const;

    // Refuses an empty name, however it is reached (Return on the dialog as well as "Save").
    void accept() override;

protected:
    // The field takes the focus with its whole text selected, so that typing replaces it.
    void showEvent(QShowEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::tools::lower_third
