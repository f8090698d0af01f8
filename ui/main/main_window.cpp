#include "ui/main/main_window.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "ui/common/dialog_presenter.h"
#include "ui/common/dialog_widget.h"
#include "ui/common/layered_background.h"

#include <QEvent>
#include <QGridLayout>
#include <QPointer>

namespace ui::main {

namespace {
MainWindow* theMainWindow = nullptr;
}

struct MainWindow::Impl
{
    QWidget* content = nullptr;
    common::LayeredBackground* background = nullptr;
    std::unique_ptr<common::DialogPresenter> presenter;
};

MainWindow::MainWindow(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    auto* const layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    d->content = new QWidget(this);
    layout->addWidget(d->content, 0, 0);
    d->background = new common::LayeredBackground(this);
    d->background->setClientAreaMargins(0, 0, 0, 0);
    layout->addWidget(d->background, 0, 0);
    // The presenter raises its parent before the topmost dialog: the window itself, never the content, which would
    // then cover the layered background.
    d->presenter = std::make_unique<common::DialogPresenter>(this);
    if (!theMainWindow)
        theMainWindow = this;
}

MainWindow::~MainWindow()
{
    if (theMainWindow == this)
        theMainWindow = nullptr;
}

MainWindow* mainWindow()
{
    return theMainWindow;
}

QWidget* MainWindow::contentWidget() const
{
    return d->content;
}

common::LayeredBackground* MainWindow::layeredBackground() const
{
    return d->background;
}

common::DialogPresenter* MainWindow::dialogPresenter() const
{
    return d->presenter.get();
}

void MainWindow::showWidgetDialog(common::DialogWidget* dialog)
{
    core::feature::FeatureManager* const features = core::feature::manager();
    auto const ui = features ? features->uiFeatureManager() : nullptr;
    if (ui && ui->isStandaloneDialogs())
        d->presenter->showModal(dialog);
    else
        showInLayeredBackground(dialog);
}

void MainWindow::showInLayeredBackground(common::DialogWidget* dialog)
{
    if (!dialog)
        return;
    // Inside the window a press on the dialog must stop at the dialog; only presses beside it dismiss it.
    bool const skipping = dialog->isSkippingMouseClicks();
    dialog->setSkipUpMouseClicks(false);
    d->background->raise();
    // A dialog that deletes itself on close is gone when the wait ends.
    QPointer<common::DialogWidget> alive(dialog);
    d->background->showModal(dialog);
    if (alive)
        alive->setSkipUpMouseClicks(skipping);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    d->presenter->showAllModals();
}

void MainWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    d->presenter->hideAllModals();
}

void MainWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        d->presenter->showAllModals();
}

} // namespace ui::main
