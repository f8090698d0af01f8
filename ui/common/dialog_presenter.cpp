/*
 * Runs dialogs in separate windows, each wait being a nested event loop inside showModal(). The
 * entries list is the stack of open runs, newest last: showModal() wraps the dialog in a window,
 * hides the older windows, lists the dialog and waits. A close of the dialog reaches
 * eventFilter(), which unlists it, ends its loop and disposes of the window; showModal() then goes
 * on and brings back the newest remaining dialog. ModalDialogNotifier works apart from this: it
 * counts the runs reported to it and signals the changes.
 */
#include "ui/common/dialog_presenter.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "ui/common/dialog_widget.h"
#include "ui/controls/floating_widget.h"

#include <QEvent>
#include <QEventLoop>
#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace ui::common {

namespace {

QIcon applicationIcon()
{
    core::feature::FeatureManager* const features = core::feature::manager();
    auto const ui = features ? features->uiFeatureManager() : nullptr;
    return ui ? QIcon(ui->applicationIconPath()) : QIcon();
}

} // namespace

class DialogPresenter::Impl : public QObject
{
public:
    // One waiting run. The loop is a local of showModal(), so an entry must be gone before that
    // call returns; the window pointer clears itself if the window is deleted elsewhere.
    struct Entry
    {
        DialogWidget* dialog;
        QPointer<ui::controls::FloatingWidget> window;
        QEventLoop* loop;
    };

    Impl(DialogPresenter* owner, main::MainWindow* mainWindow, QWidget* parent)
        : owner(owner), mainWindow(mainWindow), parent(parent)
    {}

    std::vector<Entry>::iterator find(QObject const* dialog)
    {
        return std::find_if(entries.begin(), entries.end(), [dialog](Entry const& e) { return e.dialog == dialog; });
    }

    static void bringForward(ui::controls::FloatingWidget* window)
    {
        window->show();
        window->activateWindow();
        window->raise();
    }

    void showModal(DialogWidget* dialog);
    void hideAll();

    bool eventFilter(QObject* watched, QEvent* event) override;

    DialogPresenter* owner;
    main::MainWindow* const mainWindow;
    QPointer<QWidget> parent;
    std::vector<Entry> entries;
};

void DialogPresenter::Impl::showModal(DialogWidget* dialog)
{
    if (!dialog)
        return;
    if (auto const listed = find(dialog); listed != entries.end()) {
        if (listed->window)
            bringForward(listed->window);
        return;
    }

    auto* const window = new ui::controls::FloatingWidget(mainWindow, nullptr, dialog->isRoundedCorners());
    window->setWindowIcon(applicationIcon());
    window->setContent(dialog);
    dialog->installEventFilter(this);
    window->installEventFilter(this);
    // Only the window's modality differs here; showModal() waits for a non-modal dialog just the
    // same.
    window->setWindowModality(dialog->isModal() ? Qt::ApplicationModal : Qt::NonModal);

    QEventLoop loop;
    hideAll();
    entries.push_back({dialog, window, &loop});

    // Without a visible parent the window stays unshown while the loop already waits, until a
    // later showModal() or showAllModals() brings it up.
    if (parent && parent->isVisible()) {
        window->show();
        window->activateWindow();
        dialog->show();
    }

    // QRect's right() is left + width - 1, hence the - 1 below. A frame from 0 to 799 has its
    // centre at 399, and a hint 200 wide gives 399 - 99 = 300, which leaves 300 on both sides.
    QSize const hint = window->sizeHint();
    QRect const frame = parent ? parent->window()->geometry() : QRect();
    int const centreX = (frame.left() + frame.right()) / 2;
    int const centreY = (frame.top() + frame.bottom()) / 2;
    window->move(centreX - (hint.width() - 1) / 2, centreY - (hint.height() - 1) / 2);

    // The dialog may be deleted by whoever closes it; it is only compared from here on until it is known alive.
    QPointer<DialogWidget> alive(dialog);
    // Loops nest on the call stack: if an older dialog closes while a newer one waits, its exec()
    // returns only after the newer one's has.
    loop.exec(QEventLoop::DialogExec);

    if (auto const listed = find(dialog); listed != entries.end()) {
        // The wait ended without the dialog's close: its window goes, the dialog stays its creator's.
        if (listed->window) {
            listed->window->releaseContent();
            delete listed->window.data();
        }
        entries.erase(listed);
    }
    if (alive) {
        alive->removeEventFilter(this);
        if (alive->testAttribute(Qt::WA_DeleteOnClose))
            delete alive.data();
    }
    // The remaining dialog is already listed, so this call only brings its window forward and
    // returns; no second loop starts.
    if (!entries.empty())
        showModal(entries.back().dialog);
}

void DialogPresenter::Impl::hideAll()
{
    for (Entry const& entry : entries)
        if (entry.window)
            entry.window->hide();
}

bool DialogPresenter::Impl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Close)
        return QObject::eventFilter(watched, event);
    // The desktop may close a dialog's window itself (a key of the window manager): the dialog would then wait
    // unseen for ever. Its window stays, and the dialog is answered as by Escape.
    auto const byWindow =
        std::find_if(entries.begin(), entries.end(), [watched](Entry const& e) { return e.window == watched; });
    if (byWindow != entries.end()) {
        event->ignore();
        // reject() closes the dialog, whose own Close event re-enters this filter and erases the
        // entry, so byWindow must not be used afterwards.
        if (!byWindow->dialog->isMandatory())
            byWindow->dialog->reject();
        return true;
    }
    auto const listed = find(watched);
    if (listed == entries.end())
        return QObject::eventFilter(watched, event);
    // Copied first, because erasing invalidates the iterator while the loop and the window are
    // still needed.
    Entry const entry = *listed;
    entries.erase(listed);
    entry.loop->exit(0);
    if (entry.window) {
        entry.window->releaseContent();
        // Deleted later: the close is still being delivered from inside the window's own event handling.
        entry.window->hide();
        entry.window->deleteLater();
    }
    event->accept();
    return true;
}

DialogPresenter::DialogPresenter(main::MainWindow* mainWindow, QWidget* parent)
    : d(std::make_unique<Impl>(this, mainWindow, parent))
{}

DialogPresenter::~DialogPresenter() = default;

void DialogPresenter::showModal(DialogWidget* dialog)
{
    d->showModal(dialog);
}

void DialogPresenter::hideAllModals()
{
    d->hideAll();
}

void DialogPresenter::showAllModals()
{
    if (d->parent)
        d->parent->raise();
    if (!d->entries.empty())
        d->showModal(d->entries.back().dialog);
}

ModalDialogNotifier::Run::Run(ModalDialogNotifier* notifier) : notifier(notifier)
{
    if (notifier)
        notifier->notifyStarted();
}

ModalDialogNotifier::Run::~Run()
{
    if (notifier)
        notifier->notifyFinished();
}

ModalDialogNotifier::ModalDialogNotifier(QObject* parent) : QObject(parent) {}

int ModalDialogNotifier::runningCount() const
{
    return running;
}

bool ModalDialogNotifier::isModalRunning() const
{
    return running > 0;
}

void ModalDialogNotifier::notifyStarted()
{
    // Counted before the signals, so that slots read the new value. Two nested runs count 1, 2, 1,
    // 0: modalRunning(true) comes at the first 1, modalRunning(false) at the 0.
    ++running;
    emit modalDialogStarted();
    if (running == 1)
        emit modalRunning(true);
}

void ModalDialogNotifier::notifyFinished()
{
    // From a count below zero the next start would reach 0 instead of 1, and modalRunning(true)
    // would be missed.
    if (running == 0)
        return;
    --running;
    emit modalDialogFinished();
    if (running == 0)
        emit modalRunning(false);
}

} // namespace ui::common

#include "moc_dialog_presenter.cpp"
