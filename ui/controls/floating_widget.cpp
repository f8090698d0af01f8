#include "ui/controls/floating_widget.h"

#include "ui/common/dialog_presenter.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/common/widget_effects/border.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/painting/mask_blur.h"
#include "ui/helpers/painting/shadow_box.h"
#include "ui/helpers/translucency.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::controls {

namespace {

// The shadow's blur, 3 points, in pixels.
int shadowBlur()
{
    return 3_dpx;
}

// The main window comes to the front with a floating window that the user brings up while the application is in
// the background, as the window it belongs to.
void bringMainWindowToFront(main::MainWindow* mainWindow)
{
    if (!mainWindow)
        return;
    // Not bringToFront(): that activates the main window, and the floating window the user just activated keeps
    // the focus.
    QWidget* const window = mainWindow->windowWidget();
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    if (common::DialogPresenter* const presenter = mainWindow->dialogPresenter())
        presenter->showAllModals();
    else
        window->raise();
}

} // namespace

class FloatingWidget::Impl : public QObject
{
public:
    Impl(FloatingWidget* widget, main::MainWindow* mainWindow, bool rounded)
        : widget(widget), mainWindow(mainWindow), rounded(rounded)
    {
        QColor shadowColour(Qt::black);
        shadowColour.setAlphaF(0.5);
        shadow.setColor(shadowColour);
        shadow.setBlurStrength(shadowBlur());

        frame = new SimpleColoredWidget(widget);
        frame->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        border = new common::widget_effects::Border;
        border->setCornerRadius(rounded ? double(8_dpx) : 0.0);
        border->setThickness(double(1_dpx));
        border->setType(common::widget_effects::Border::Inner);
        frame->setGraphicsEffect(border);
        contentLayout = new QHBoxLayout(frame);
        contentLayout->setContentsMargins(0, 0, 0, 0);
        contentLayout->setSpacing(0);
    }

    QMargins paddings() const
    {
        // An opaque window has no room for a shadow: its panel fills it, edge and all.
        if (!translucent)
            return QMargins();
        int const reach = helpers::gauss_window_width(shadowBlur()) / 2;
        QPoint const offset = helpers::considerDpi(QPoint(0, 2));
        return QMargins(std::max(0, reach - offset.x()), std::max(0, reach - offset.y()),
                        std::max(0, reach + offset.x()), std::max(0, reach + offset.y()));
    }

    void updateTheme()
    {
        auto const theme = common::currentTheme();
        if (!theme)
            return;
        frame->setColor(theme->backgroundLight());
        // An opaque window's own ground is the panel's colour too: the panel's edge pixels are blended with it,
        // and the style's light grey showed through them.
        if (!translucent) {
            QPalette palette = widget->palette();
            palette.setColor(QPalette::Window, theme->backgroundLight());
            widget->setPalette(palette);
            widget->setAutoFillBackground(true);
        }
        // The same edge as a dialog's own, which lies on it when a dialog is the content.
        border->setColor(helpers::frameEdgeColor(theme->windowStrokeColor(), theme->backgroundLight()));
    }

    // Out of the layout; what becomes of the widget is the caller's choice.
    QWidget* takeContent()
    {
        QWidget* const taken = content;
        content = nullptr;
        if (taken)
            contentLayout->removeWidget(taken);
        return taken;
    }

    FloatingWidget* const widget;
    main::MainWindow* const mainWindow;
    helpers::ShadowBox shadow;
    bool dragging = false;
    QPoint lastDragPos;
    // The visible panel: a solid surface in the theme's light background.
    SimpleColoredWidget* frame = nullptr;
    common::widget_effects::Border* border = nullptr;
    QHBoxLayout* contentLayout = nullptr;
    // Guarded: whoever made the content may delete it while it is shown.
    QPointer<QWidget> content;
    bool hadActiveWindow = true;
    bool const rounded;
    // See-through with a shadow where the desktop composites; otherwise the square panel fills the window.
    bool translucent = true;
};

FloatingWidget::FloatingWidget(main::MainWindow* mainWindow, QWidget* parent, bool rounded)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      d(std::make_unique<Impl>(this, mainWindow, rounded))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    d->translucent = helpers::makeTranslucent(this);
    // Rounded corners need the desktop to show through them.
    if (!d->translucent)
        d->border->setCornerRadius(0.0);
    auto* const outer = new QVBoxLayout(this);
    outer->setContentsMargins(contentPaddings());
    outer->setSpacing(0);
    outer->addWidget(d->frame);

    if (common::theme::ThemeManager* const manager = common::themeManager())
        connect(
            manager, &common::theme::ThemeManager::themeChanged, d.get(), [this] { d->updateTheme(); },
            Qt::QueuedConnection);
    d->updateTheme();
}

FloatingWidget::~FloatingWidget() = default;

bool FloatingWidget::isRounded() const
{
    return d->rounded;
}

void FloatingWidget::setContent(QWidget* content)
{
    if (content && content == d->content)
        return;
    clear();
    if (!content)
        return;
    d->contentLayout->addWidget(content);
    d->content = content;
    content->show();
}

QWidget* FloatingWidget::content() const
{
    return d->content;
}

QWidget* FloatingWidget::releaseContent()
{
    QWidget* const content = d->takeContent();
    if (!content)
        return nullptr;
    content->hide();
    content->setParent(nullptr);
    return content;
}

void FloatingWidget::clear()
{
    // Hidden at once, so that it does not show under the next content until it is gone.
    if (QWidget* const previous = d->takeContent()) {
        previous->hide();
        previous->deleteLater();
    }
}

QMargins FloatingWidget::contentPaddings() const
{
    return d->paddings();
}

bool FloatingWidget::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (!d->hadActiveWindow) {
            // Raising the main window shows its dialogs again, this window among them: an activation that arrives
            // meanwhile must not raise it once more.
            d->hadActiveWindow = true;
            bringMainWindowToFront(d->mainWindow);
            // Above the main window it came up with: a window manager keeps a tool window there by itself, a
            // display without one stacks by the last raise.
            raise();
        }
        d->hadActiveWindow = QApplication::activeWindow() != nullptr;
        break;
    case QEvent::LayoutRequest:
        // The window keeps to the smallest size its content allows, also when the content shrinks.
        if (d->content)
            resize(-1, -1);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void FloatingWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        d->dragging = true;
        d->lastDragPos = event->globalPos();
    }
    QWidget::mousePressEvent(event);
}

void FloatingWidget::mouseReleaseEvent(QMouseEvent* event)
{
    d->dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void FloatingWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (d->dragging) {
        QPoint const position = event->globalPos();
        move(pos() + position - d->lastDragPos);
        d->lastDragPos = position;
    }
    QWidget::mouseMoveEvent(event);
}

void FloatingWidget::paintEvent(QPaintEvent*)
{
    if (!d->translucent)
        return;
    QPainter painter(this);
    d->shadow.drawShadow(&painter, rect());
}

void FloatingWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

void FloatingWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit hidden();
}

} // namespace ui::controls

#include "moc_floating_widget.cpp"
