#pragma once

#include "ui/common/dialog_widget_indents.h"

#include <QDialog>
#include <QWidget>

#include <memory>

namespace ui::common {

// The base of the program's dialogs: a plain widget with a result, shown modally by a host (over the main window's
// content, or in a window of its own) and closed only through accept(), reject() or close().
class DialogWidget : public QWidget
{
    Q_OBJECT

public:
    DialogWidget(QWidget* parent = nullptr, bool roundedCorners = true,
                 DialogWidgetIndents const& indents = DialogWidgetIndents());
    ~DialogWidget() override;

    // Shows the dialog over the main window and returns its result once it has been closed; rejected after the
    // seconds when they are above 0. Without the interface's application object or a main window nothing is shown
    // and the answer is 0 (Rejected).
    int showDialog(int autoCloseSec = -1);
    static int showDialog(DialogWidget* dialog, int autoCloseSec = -1);
    // The same, always inside the main window.
    int showInMainWindow(int autoCloseSec = -1);
    int showInMainWindow(DialogWidgetIndents const& indents, int autoCloseSec = -1);

    virtual void accept();
    virtual void reject();

    int result() const;
    void setResult(QDialog::DialogCode result);

    // Neither a click beside a mandatory dialog nor Escape rejects it.
    bool isMandatory() const;
    virtual void setMandatory(bool mandatory);

    // Fits the dialog into a parent of that size, 20 points short of it on both axes.
    virtual void parentSizeChanged(QSize const& parentSize);
    // The size the in-window host gives the dialog.
    virtual QSize sizeForPresenter() const;

    DialogWidgetIndents dialogPosition() const;

    void setModal(bool modal);
    bool isModal() const;

    // A value of 0 or less stops the timer; otherwise it starts again from the full time.
    void setAutoCloseTimeoutSec(int seconds);

    // While set, presses on the dialog travel on to its host, where a press beside a dialog rejects it.
    void setSkipUpMouseClicks(bool skip);
    bool isSkippingMouseClicks() const;

    bool isRoundedCorners() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // Keys no control of the dialog took: Escape rejects a dialog that is not mandatory, Return and Enter accept,
    // in a window of its own as over the main window's content.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    enum class Host
    {
        chosen,
        mainWindow,
    };
    int showThrough(Host host, int autoCloseSec);

    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::common
