#pragma once

#include "ui/common/dialog_widget.h"

#include <memory>

namespace ui::dialogs::introduction_to_use {

// How another application uses the program's picture, in two slides. "Next" walks the slides and turns into "OK"
// once the last one has been seen; the help button leaves the dialog open.
class Dialog : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    Dialog();
    ~Dialog() override;

signals:
    void helpButtonClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::introduction_to_use
