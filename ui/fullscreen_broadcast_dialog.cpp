#include "ui/fullscreen_broadcast_dialog.h"

#include "core/facade/outputs.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"

#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace ui {

FullscreenBroadcastDialog::FullscreenBroadcastDialog(core::facade::Outputs* outputs, QWidget* parent)
    : QDialog(parent), m_outputs(outputs)
{
    setWindowIcon(QIcon(::core::feature::manager()->uiFeatureManager()->applicationIconPath()));
    // Plain pixels: the window shows a picture, not a layout in design units.
    setMinimumSize(160, 120);
    resize(640, 480);
    // The dialog frame loses its context-help button and gains minimise and maximise buttons.
    setWindowFlags(windowFlags() ^
                   (Qt::WindowContextHelpButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Every pixel is painted: no background to clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    retranslate();
}

FullscreenBroadcastDialog::~FullscreenBroadcastDialog() = default;

void FullscreenBroadcastDialog::openDialog(FullscreenBroadcastDialog* dialog)
{
    if (!dialog)
        return;
    QPointer<FullscreenBroadcastDialog> const target(dialog);
    int const access = core::facade::Outputs::requestFullScreenBroadcast([target](bool granted) {
        if (granted && target)
            QMetaObject::invokeMethod(target.data(), "showNormal", Qt::QueuedConnection);
    });
    if (access > 0) {
        dialog->showNormal();
        dialog->raise();
    }
}

bool FullscreenBroadcastDialog::isReading() const
{
    return m_broadcast && m_broadcast->isReading();
}

QImage FullscreenBroadcastDialog::currentFrame() const
{
    return m_broadcast ? m_broadcast->currentFrame() : QImage();
}

void FullscreenBroadcastDialog::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
    event->accept();
}

void FullscreenBroadcastDialog::showEvent(QShowEvent* event)
{
    if (!m_broadcast && m_outputs) {
        // The frames come on the reader's thread; each only asks for a repaint here, which Qt merges.
        QPointer<FullscreenBroadcastDialog> const target(this);
        m_broadcast = m_outputs->startFullScreenBroadcast([target] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [target] {
                    if (target)
                        target->update();
                },
                Qt::QueuedConnection);
        });
    }
    QDialog::showEvent(event);
}

void FullscreenBroadcastDialog::hideEvent(QHideEvent* event)
{
    // Also when minimised (a spontaneous hide): nothing reads the camera while the window is out of sight.
    m_broadcast.reset();
    update();
    QDialog::hideEvent(event);
}

void FullscreenBroadcastDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void FullscreenBroadcastDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QImage const frame = currentFrame();
    if (frame.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // The whole picture, as large as fits, centred on black.
    QSize const fitted = frame.size().scaled(size(), Qt::KeepAspectRatio);
    QRect const target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    if (target != rect()) {
        QRegion const border = QRegion(rect()).subtracted(target);
        for (QRect const& part : border)
            painter.fillRect(part, Qt::black);
    }
    if (target.size() == frame.size())
        painter.drawImage(target.topLeft(), frame);
    else
        painter.drawImage(target, frame);
}

void FullscreenBroadcastDialog::retranslate()
{
    setWindowTitle(QCoreApplication::translate("MainMenu", "Full Screen Broadcast"));
}

} // namespace ui

#include "moc_fullscreen_broadcast_dialog.cpp"
