#include "ui/common/dialog_widget.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/common/widget_effects/rounded_corners.h"
#include "ui/helpers/translucency.h"
#include "ui/main/main_window.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace ui::common {

namespace {

bool standaloneDialogs()
{
    core::feature::FeatureManager* const features = core::feature::manager();
    auto const ui = features ? features->uiFeatureManager() : nullptr;
    return ui && ui->isStandaloneDialogs();
}

double cornerRadiusX()
{
    return 8_dpx;
}

double cornerRadiusY()
{
    return 8_dpy;
}

} // namespace

class DialogWidget::Impl : public QObject
{
public:
    explicit Impl(DialogWidget* owner, bool roundedCorners, DialogWidgetIndents const& indents)
        : owner(owner), indents(indents), roundedCorners(roundedCorners)
    {
        autoCloseTimer.setSingleShot(true);
    }

    // The outline's clip draws smooth corners, but Qt still counts the children that fill the corners (a header
    // strip, say) as covering them, so that what lies behind is never painted there. A mask of the outline tells
    // it the corners are not the dialog's.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == owner && event->type() == QEvent::Resize)
            updateMask();
        return QObject::eventFilter(watched, event);
    }

    // The mask holds the pixels the outline covers wholly. A pixel it covers only in part stays outside: behind
    // a child that fills the corner, Qt would leave it unpainted and the smooth edge would blend with whatever the
    // screen held there before.
    void updateMask()
    {
        if (owner->size().isEmpty())
            return;
        QPainterPath outline;
        outline.addRoundedRect(QRectF(owner->rect()), cornerRadiusX(), cornerRadiusY(), Qt::AbsoluteSize);
        QImage coverage(owner->size(), QImage::Format_ARGB32_Premultiplied);
        coverage.fill(Qt::transparent);
        QPainter painter(&coverage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(outline, Qt::black);
        painter.end();
        QRegion mask(owner->rect());
        // Only the corners are cut; elsewhere the outline is the rectangle itself.
        int const reachX = static_cast<int>(std::ceil(cornerRadiusX())) + 1;
        int const reachY = static_cast<int>(std::ceil(cornerRadiusY())) + 1;
        for (int y = 0; y < coverage.height(); ++y) {
            bool const nearTopOrBottom = y < reachY || y >= coverage.height() - reachY;
            if (!nearTopOrBottom)
                continue;
            auto const* const line = reinterpret_cast<QRgb const*>(coverage.constScanLine(y));
            for (int x = 0; x < coverage.width(); ++x) {
                if (x >= reachX && x < coverage.width() - reachX)
                    continue;
                if (qAlpha(line[x]) < 255)
                    mask -= QRect(x, y, 1, 1);
            }
        }
        owner->setMask(mask);
    }

    DialogWidget* owner;
    int result = QDialog::Rejected;
    DialogWidgetIndents indents;
    bool mandatory = false;
    QTimer autoCloseTimer;
    bool skipUpMouseClicks = true;
    bool modal = true;
    bool roundedCorners;
    // Whether the corners are cut and drawn round: a window of its own on a desktop that does not composite is
    // an opaque rectangle, in which the dialog stays square too.
    bool drawnRounded = false;
};

DialogWidget::DialogWidget(QWidget* parent, bool roundedCorners, DialogWidgetIndents const& indents)
    : QWidget(parent), d(std::make_unique<Impl>(this, roundedCorners, indents))
{
    // A window of its own is rounded by that window; inside the main window the dialog clips itself. Either way
    // the mask cuts the corners off the dialog and its children, also for a dialog that a standalone build still
    // sends to the main window.
    bool const standalone = standaloneDialogs();
    d->drawnRounded = roundedCorners && (!standalone || helpers::desktopComposites());
    if (d->drawnRounded) {
        if (!standalone) {
            auto* const corners = new widget_effects::RoundedCorners();
            corners->setRadii(cornerRadiusX(), cornerRadiusY());
            setGraphicsEffect(corners);
        }
        installEventFilter(d.get());
        d->updateMask();
    }
    if (theme::ThemeManager* const manager = ui::common::themeManager())
        connect(
            manager, &theme::ThemeManager::themeChanged, this, [this] { update(); }, Qt::QueuedConnection);
    connect(&d->autoCloseTimer, &QTimer::timeout, this, [this] { reject(); });
    update();
}

DialogWidget::~DialogWidget() = default;

int DialogWidget::showThrough(Host host, int autoCloseSec)
{
    if (!ui::app())
        return QDialog::Rejected;
    main::MainWindow* const window = main::mainWindow();
    if (!window)
        return QDialog::Rejected;
    if (autoCloseSec > 0)
        d->autoCloseTimer.start(autoCloseSec * 1000);
    // The window counts the run for its menu bar.
    if (host == Host::mainWindow)
        window->showInLayeredBackground(this);
    else
        window->showWidgetDialog(this);
    return result();
}

int DialogWidget::showDialog(int autoCloseSec)
{
    return showThrough(Host::chosen, autoCloseSec);
}

int DialogWidget::showDialog(DialogWidget* dialog, int autoCloseSec)
{
    return dialog ? dialog->showDialog(autoCloseSec) : QDialog::Rejected;
}

int DialogWidget::showInMainWindow(int autoCloseSec)
{
    return showThrough(Host::mainWindow, autoCloseSec);
}

int DialogWidget::showInMainWindow(DialogWidgetIndents const& indents, int autoCloseSec)
{
    d->indents = indents;
    return showThrough(Host::mainWindow, autoCloseSec);
}

void DialogWidget::accept()
{
    d->autoCloseTimer.stop();
    d->result = QDialog::Accepted;
    close();
}

void DialogWidget::reject()
{
    d->autoCloseTimer.stop();
    d->result = QDialog::Rejected;
    close();
}

int DialogWidget::result() const
{
    return d->result;
}

void DialogWidget::setResult(QDialog::DialogCode result)
{
    d->result = result;
}

bool DialogWidget::isMandatory() const
{
    return d->mandatory;
}

void DialogWidget::setMandatory(bool mandatory)
{
    d->mandatory = mandatory;
}

void DialogWidget::parentSizeChanged(QSize const& parentSize)
{
    int const margin = 20_dpx;
    QSize const hint = sizeHint();
    int width = hint.width();
    int height = hint.height();
    if (parentSize.width() - margin < width) {
        width = parentSize.width() - margin;
        if (hasHeightForWidth())
            height = heightForWidth(width);
    }
    height = std::min(height, parentSize.height() - margin);
    resize(width, height);
}

QSize DialogWidget::sizeForPresenter() const
{
    // The hint's height is for the hint's width; a dialog held narrower (or wider) by its own limits gets that width,
    // and a wrapped text needs the height for it, or the layout cuts the text and squeezes the buttons.
    QSize size = sizeHint().expandedTo(minimumSize()).boundedTo(maximumSize());
    if (hasHeightForWidth())
        size.setHeight(std::max(size.height(), heightForWidth(size.width())));
    return size.expandedTo(minimumSize()).boundedTo(maximumSize());
}

DialogWidgetIndents DialogWidget::dialogPosition() const
{
    return d->indents;
}

void DialogWidget::setModal(bool modal)
{
    d->modal = modal;
}

bool DialogWidget::isModal() const
{
    return d->modal;
}

void DialogWidget::setAutoCloseTimeoutSec(int seconds)
{
    if (seconds <= 0)
        d->autoCloseTimer.stop();
    else
        d->autoCloseTimer.start(seconds * 1000);
}

void DialogWidget::setSkipUpMouseClicks(bool skip)
{
    d->skipUpMouseClicks = skip;
}

bool DialogWidget::isSkippingMouseClicks() const
{
    return d->skipUpMouseClicks;
}

bool DialogWidget::isRoundedCorners() const
{
    return d->roundedCorners;
}

void DialogWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        if (!isMandatory())
            reject();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void DialogWidget::mousePressEvent(QMouseEvent* event)
{
    if (d->skipUpMouseClicks) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
}

void DialogWidget::paintEvent(QPaintEvent* event)
{
    if (auto const theme = ui::common::currentTheme()) {
        QPainter painter(this);
        QColor const fill = theme->backgroundLight();
        // An edge of the theme's stroke, so that the day theme's white dialog shows on a white window.
        QColor const edge = helpers::frameEdgeColor(theme->windowStrokeColor(), fill);
        double const edgeWidth = std::max(1.0, double(1_dpx));
        painter.setClipRect(event->rect());
        if (d->drawnRounded) {
            // Rounded also where the mask is missing (a subclass that sets one of its own): the corners are left to
            // what lies behind.
            QPainterPath outline;
            outline.addRoundedRect(QRectF(rect()), cornerRadiusX(), cornerRadiusY(), Qt::AbsoluteSize);
            QPainterPath inside;
            inside.addRoundedRect(QRectF(rect()).adjusted(edgeWidth, edgeWidth, -edgeWidth, -edgeWidth),
                                  cornerRadiusX() - edgeWidth, cornerRadiusY() - edgeWidth, Qt::AbsoluteSize);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(outline, edge);
            painter.fillPath(inside, fill);
        } else {
            helpers::paintOpaqueFrame(&painter, rect(), fill, edge);
        }
    }
    QWidget::paintEvent(event);
}

} // namespace ui::common

#include "moc_dialog_widget.cpp"
