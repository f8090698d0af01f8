#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace ui::main {
class MainWindow;
}

namespace ui::common {

class DialogWidget;

// Shows dialogs in frameless windows of their own, centred on the parent's window, one at a time: a dialog opened
// over another hides it until it is closed.
class DialogPresenter : public QObject
{
public:
    // The main window the dialogs' windows belong to comes to the front when the user brings one of them up from
    // the background; null: none does.
    DialogPresenter(main::MainWindow* mainWindow, QWidget* parent);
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

// The modal runs of dialogs one window performs (MainWindow::showWidgetDialog, showInLayeredBackground), so that
// entries that open another dialog (the native menu bar's) can be disabled while one waits. Runs nest;
// modalRunning(true) comes with the first to start, modalRunning(false) when the last has finished.
class ModalDialogNotifier : public QObject
{
    Q_OBJECT

public:
    // One run from its start to its finish, the finish also on the way out of an exception. A counter that goes
    // before the run has finished (its window was taken down meanwhile) is left alone.
    class Run
    {
    public:
        explicit Run(ModalDialogNotifier* notifier);
        ~Run();

        Run(Run const&) = delete;
        Run& operator=(Run const&) = delete;

    private:
        QPointer<ModalDialogNotifier> notifier;
    };

    explicit ModalDialogNotifier(QObject* parent = nullptr);

    int runningCount() const;
    bool isModalRunning() const;

    // Every start is followed by one finish; a finish without a run is ignored.
    void notifyStarted();
    void notifyFinished();

signals:
    void modalDialogStarted();
    void modalDialogFinished();
    void modalRunning(bool running);

private:
    int running = 0;
};

} // namespace ui::common
