#include "ui/window/base_window.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "ui/window/window_header_color.h"

#include <QIcon>
#include <QPalette>
#include <QPointer>
#include <QVBoxLayout>
#include <QWindow>

namespace ui::window {

struct BaseWindow::Impl
{
    QWidget* window = nullptr;
    QVBoxLayout* layout = nullptr;
    QPointer<QWidget> mainWidget;
};

BaseWindow::BaseWindow() : QWidget(nullptr, Qt::WindowFlags()), d(std::make_unique<Impl>())
{
    d->window = this;
    setAttribute(Qt::WA_NativeWindow);
    setWindowFlags(windowFlags() | Qt::Window);
    // The window system here paints no background colour of its own under a window's content, so the tint is the
    // widget's own background, filled before anything a subclass paints. That is also why the window is neither
    // WA_OpaquePaintEvent nor WA_NoSystemBackground: either would stop Qt filling it, and the window would show
    // black or stale pixels wherever its main widget does not cover it.
    winId();
    QColor const& header = ui::style6::getWindowHeaderColor();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(header.red(), header.green(), header.blue()));
    setPalette(palette);
    setAutoFillBackground(true);

    setWindowIcon(QIcon(core::feature::manager()->uiFeatureManager()->applicationIconPath()));

    d->layout = new QVBoxLayout();
    d->layout->setSpacing(0);
    d->layout->setContentsMargins(0, 0, 0, 0);
    setLayout(d->layout);
}

BaseWindow::~BaseWindow() = default;

void BaseWindow::setTitle(QString const& title)
{
    setWindowTitle(title);
}

void BaseWindow::setMainWidget(QWidget* widget)
{
    if (widget == d->mainWidget)
        return;
    if (d->mainWidget) {
        d->layout->removeWidget(d->mainWidget);
        d->mainWidget->deleteLater();
    }
    d->mainWidget = widget;
    if (widget)
        d->layout->addWidget(widget, 1);
}

int BaseWindow::headerHeight() const
{
    QWindow const* const handle = windowHandle();
    if (!handle)
        return 0;
    return handle->frameMargins().top();
}

void BaseWindow::setWantsLayer(bool) {}

bool BaseWindow::nativeEvent(QByteArray const&, void*, long*)
{
    return false;
}

void BaseWindow::changeEvent(QEvent*) {}

} // namespace ui::window

#include "moc_base_window.cpp"
