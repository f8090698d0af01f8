#pragma once

#include "ui/common/dialog_widget.h"

#include <memory>

namespace ui::dialogs {

// Asks whether to save the project before a new one is started: "Do not save", "Cancel" or "Save".
class NewProjectDialog : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    NewProjectDialog();
    ~NewProjectDialog() override;

    // 0 after "Save", 1 after "Do not save", 2 after "Cancel" or when closed any other way.
    int newProjectResult() const;

    QSize sizeForPresenter() const override;

protected:
    // Return and Enter choose "Save", the accent button, so that an accepted dialog always says which choice.
    void keyPressEvent(QKeyEvent* event) override;
    // The focus starts on "Save".
    void showEvent(QShowEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs
