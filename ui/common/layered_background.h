#pragma once

#include <QWidget>

#include <memory>

namespace ui::common {

class DialogWidget;

// The layer laid over a window's content while dialogs are shown inside it: it dims the content, shows the topmost
// dialog, waits for each dialog in a loop of its own, and answers a click beside the dialog. The dialog answers its
// keys itself (DialogWidget), as in a window of its own.
class LayeredBackground : public QWidget
{
public:
    explicit LayeredBackground(QWidget* parent);
    ~LayeredBackground() override;

    // The margins of the area dialogs are placed in.
    void setClientAreaMargins(int left, int top, int right, int bottom);
    // Returns when the dialog has been closed; at once for a dialog already waiting.
    void showModal(DialogWidget* dialog);
    DialogWidget* currentWidget() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::common
