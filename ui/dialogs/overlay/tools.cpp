/*
 * Builds a frameless, always-on-top window that stacks a header over a button panel, and keeps
 * track of where the user puts it. The panel's streaming and recording signals go straight to the
 * header; the header's close button hides the window and its settings button is passed on as a
 * signal. The position is held in Impl: loading fills it, and a finished drag or a rescue from a
 * lost screen updates it and then saves it if the window has a settings ID. Showing binds the
 * settings first, then moves, then checks the screens.
 */
#include "ui/dialogs/overlay/tools.h"

#include "core/facade/facades.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "ui/common/types/dpi.h"
#include "ui/dialogs/overlay/tools_parts.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace ui::dialogs::overlay {

using common::types::DPIY;

namespace {

// The default screen's area; empty without one.
QRect toolsDefaultArea()
{
    QScreen const* const screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

// Half the area's width and height, used as the window's top-left corner: a 1920 x 1080 screen
// gives (960, 540), and no screen gives (0, 0).
QPoint toolsDefaultPosition()
{
    QRect const area = toolsDefaultArea();
    return QPoint(area.width() / 2, area.height() / 2);
}

} // namespace

class Tools::Impl
{
public:
    Header* header = nullptr;
    Tabs* tabs = nullptr;
    QPoint position;
    bool dragging = false;
    // Cursor position relative to the window's corner at the press; subtracting it on each move
    // keeps the same spot under the cursor.
    QPoint pressOffset;
};

Tools::Tools(core::facade::Facades* facades) : QDialog(nullptr), d(std::make_unique<Impl>())
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowIcon(QIcon(::core::feature::manager()->uiFeatureManager()->applicationIconPath()));
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(DPIY(2));
    // The window follows its layout's size hint, so the user can't resize it and it grows or
    // shrinks with the streaming panel.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    d->header = new Header(facades ? &facades->telemetry() : nullptr, facades ? &facades->settings() : nullptr, this);
    d->tabs = new Tabs(facades, this);
    layout->addWidget(d->header);
    layout->addWidget(d->tabs);
    connect(d->tabs, &Tabs::streamingStateChanged, d->header, &Header::onStreamingStateChanged);
    connect(d->tabs, &Tabs::recordingStateChanged, d->header, &Header::onRecordingStateChanged);
    connect(d->header, &Header::closeClicked, this, &Tools::hideTools);
    connect(d->header, &Header::settingsClicked, this, &Tools::settingsRequested);
    // A screen that changes size, comes or goes may leave the window on none.
    auto const watchScreen = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, &Tools::checkDesktopResized);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
        watchScreen(screen);
        checkDesktopResized();
    });
    // Queued, so the check runs from the event loop after the handlers of the removal have
    // returned.
    connect(qApp, &QGuiApplication::screenRemoved, this, &Tools::checkDesktopResized, Qt::QueuedConnection);
    d->position = toolsDefaultPosition();
}

Tools::~Tools() = default;

Header* Tools::header() const
{
    return d->header;
}

Tabs* Tools::tabs() const
{
    return d->tabs;
}

QPoint Tools::storedPosition() const
{
    return d->position;
}

void Tools::showTools()
{
    initFromRoot(QStringLiteral("overlay"));
    move(d->position);
    checkDesktopResized();
    show();
    // Needs the final position, so it comes after the move and the screen check.
    QCursor::setPos(d->header->mapToGlobal(QPoint(d->header->width() / 2, d->header->height() / 4)));
}

void Tools::hideTools()
{
    hide();
}

void Tools::toggleTools()
{
    if (isHidden())
        showTools();
    else
        hideTools();
}

void Tools::checkDesktopResized()
{
    // A partial overlap with one screen is enough to leave the window where it is.
    for (QScreen const* screen : QGuiApplication::screens()) {
        if (screen->geometry().intersects(frameGeometry()))
            return;
    }
    QRect const area = toolsDefaultArea();
    // Half the window's own size comes off here: 360 wide on a 1920 screen gives x = 960 - 180 =
    // 780.
    move(area.width() / 2 - width() / 2, area.height() / 2 - height() / 2);
    d->position = pos();
    // Stored only once the window has been shown (and bound to its settings object), never as a new object of
    // its own.
    if (ID() >= 0)
        save(false);
}

void Tools::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        d->dragging = true;
        d->pressOffset = event->globalPos() - pos();
    }
    QDialog::mousePressEvent(event);
}

void Tools::mouseMoveEvent(QMouseEvent* event)
{
    if (d->dragging)
        move(event->globalPos() - d->pressOffset);
    QDialog::mouseMoveEvent(event);
}

void Tools::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button during a drag doesn't end it.
    if (d->dragging && event->button() == Qt::LeftButton) {
        d->dragging = false;
        d->position = pos();
        if (ID() >= 0)
            save(false);
    }
    QDialog::mouseReleaseEvent(event);
}

void Tools::loadFromSettings()
{
    QVariant const stored = getValue(QStringLiteral("position"));
    // Anything but a point (a value of another type, a damaged one) leaves the default.
    d->position = stored.type() == QVariant::Point ? stored.toPoint() : toolsDefaultPosition();
}

// With a single value to write, a full and a partial save are the same, so the flag is ignored.
bool Tools::saveToSettings(bool)
{
    return setValue(QStringLiteral("position"), d->position);
}

} // namespace ui::dialogs::overlay

#include "moc_tools.cpp"
