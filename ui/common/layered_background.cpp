/*
 * Shows dialogs inside one overlay widget, with a nested event loop for each open dialog.
 * showModal() hands the dialog to the presenter, pushes it on the stack and waits; the overlay
 * filters the dialog's events, and a Close ends the wait, removes the entry and turns the
 * presenter to the dialog below or to nothing. Once the transition to nothing has finished, the
 * overlay hides itself.
 */
#include "ui/common/layered_background.h"

#include "ui/common/dialog_widget.h"
#include "ui/common/layered_presenter.h"

#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace ui::common {

namespace {
constexpr int transitionMs = 150;
}

class LayeredBackground::Impl : public QObject
{
public:
    // The loop lives in showModal()'s frame, so an entry must not outlast that call.
    struct Entry
    {
        DialogWidget* dialog;
        QEventLoop* loop;
    };

    explicit Impl(LayeredBackground* owner) : owner(owner), presenter(new LayeredPresenter(owner)) {}

    std::vector<Entry>::iterator find(QObject const* dialog)
    {
        return std::find_if(stack.begin(), stack.end(), [dialog](Entry const& e) { return e.dialog == dialog; });
    }

    bool filter(QObject* watched, QEvent* event);

    LayeredBackground* owner;
    LayeredPresenter* presenter;
    std::vector<Entry> stack;
};

bool LayeredBackground::Impl::filter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Close)
        return false;
    auto const entry = find(watched);
    if (entry == stack.end())
        return false;
    // exit() only marks the loop as ended; exec() returns after this handler has, so the steps
    // below still come first. It precedes erase(), which invalidates the iterator.
    entry->loop->exit(0);
    stack.erase(entry);
    // With A under B, closing B brings A back; closing A while B is shown leaves B in place.
    if (stack.empty())
        presenter->showWidget(nullptr, transitionMs);
    else if (presenter->currentWidget() == watched)
        presenter->showWidget(stack.back().dialog, transitionMs);
    // Accepted, so that the dialog still closes (and hides); consumed, so that its own close handler never runs.
    event->accept();
    return true;
}

LayeredBackground::LayeredBackground(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this))
{
    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->presenter);
    connect(d->presenter, &LayeredPresenter::animationFinished, this, [this] {
        // Transitions between two dialogs finish here too, and then the overlay has to stay.
        if (!d->presenter->currentWidget())
            hide();
    });
    setAttribute(Qt::WA_AlwaysStackOnTop);
    hide();
}

LayeredBackground::~LayeredBackground() = default;

void LayeredBackground::setClientAreaMargins(int left, int top, int right, int bottom)
{
    d->presenter->setContentsMargins(left, top, right, bottom);
}

void LayeredBackground::showModal(DialogWidget* dialog)
{
    if (!dialog || d->find(dialog) != d->stack.end())
        return;
    d->presenter->showWidget(dialog, transitionMs);
    dialog->installEventFilter(this);
    show();

    QEventLoop loop;
    d->stack.push_back({dialog, &loop});
    // The live dialog covers its own picture while the dimming fades in.
    dialog->show();
    QPointer<DialogWidget> alive(dialog);
    loop.exec(QEventLoop::DialogExec);

    // Still listed only when the loop ended without the dialog's close, as when the application
    // quits.
    if (auto const entry = d->find(dialog); entry != d->stack.end())
        d->stack.erase(entry);
    if (alive) {
        alive->removeEventFilter(this);
        if (alive->testAttribute(Qt::WA_DeleteOnClose))
            delete alive.data();
    }
}

DialogWidget* LayeredBackground::currentWidget() const
{
    return d->presenter->currentWidget();
}

bool LayeredBackground::eventFilter(QObject* watched, QEvent* event)
{
    if (d->filter(watched, event))
        return true;
    return QObject::eventFilter(watched, event);
}

void LayeredBackground::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // A press during a transition rejects nothing.
    if (!d->presenter->isAnimationFinished() || event->button() != Qt::LeftButton)
        return;
    DialogWidget* const dialog = d->presenter->currentWidget();
    if (dialog && !dialog->isMandatory())
        dialog->reject();
}

} // namespace ui::common
