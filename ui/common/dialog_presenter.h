#pragma once

#include <QObject>

#include <memory>

class QWidget;

namespace ui::common {

class DialogWidget;

// Shows dialogs in frameless windows of their own, centred on the parent's window, one at a time: a dialog opened
// over another hides it until it is closed.
class DialogPresenter : public QObject
{
public:
    explicit DialogPresenter(QWidget* parent);
    ~DialogPresenter() override;

    // Returns when the dialog has been closed; at once for a dialog already shown, whose window comes to the front.
    void showModal(DialogWidget* dialog);
    void hideAllModals();
    // Raises the parent and brings the topmost dialog back.
    void showAllModals();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::common
