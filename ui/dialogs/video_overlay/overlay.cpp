/*
 * Places the Overlay Mode strip, slides it in and out and ties the live window to it. The place is
 * kept as one point, the anchor, and the slide as one number, reveal; updatePosition() turns both
 * into the window's geometry. A change of anchor first works out the dock side again, because only
 * a docked strip slides. Pointer events caught on the tabs, balloon changes and the end of an
 * animation decide when the strip slides out or the collapse timer starts. Showing and hiding the
 * strip is reported to the engine.
 */
#include "ui/dialogs/video_overlay/overlay.h"

#include "core/facade/facades.h"
#include "core/facade/outputs.h"
#include "core/facade/settings.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "ui/application.h"
#include "ui/common/app_settings/app_settings_object.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/dialogs/standard_dialog.h"
#include "ui/dialogs/video_overlay/live_window.h"
#include "ui/dialogs/video_overlay/tabs.h"
#include "ui/dialogs/warning_dialog.h"
#include "ui/helpers/animation/number.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/mac/native_window.h"
#include "ui/helpers/painting/shadow_box.h"
#include "ui/helpers/translucency.h"
#include "ui/main/main_window.h"
#include "ui/shortcuts/app_shortcut.h"
#include "ui/shortcuts/shortcut.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLayout>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui::dialogs::video_overlay {

namespace {

using common::types::DPIX;
using common::types::DPIY;

// A docked strip shows this much of itself while it is collapsed, next to the screen edge.
int collapsedWidth()
{
    return DPIY(5);
}

constexpr int revealMs = 240;
constexpr int collapseDelayMs = 500;

// Where the desktop keeps its own panel, as the Overlay Mode strip asks it to stay clear of it: 1 at the left edge
// (the strip then starts at the right edge), anything else leaves it at the left edge. The desktops this program
// runs on report no such side for the strip, so it starts at the left edge.
int overlayDockOrientation()
{
    return 0;
}

// The screen whose geometry holds the point, or else the one nearest to it; null without screens.
QScreen* screenNearest(QPoint const& point)
{
    QScreen* nearest = nullptr;
    qint64 best = std::numeric_limits<qint64>::max();
    for (QScreen* const screen : QGuiApplication::screens()) {
        QRect const g = screen->geometry();
        if (g.contains(point))
            return screen;
        // Each axis counts zero inside the screen's range, and the sum is left squared since it is
        // only compared. For a 1920 by 1080 screen at the origin, the point (2000, 500) is 2000 -
        // 1919 = 81 columns off and no rows, so 6561.
        qint64 const dx = point.x() < g.left() ? g.left() - point.x() : std::max(0, point.x() - g.right());
        qint64 const dy = point.y() < g.top() ? g.top() - point.y() : std::max(0, point.y() - g.bottom());
        qint64 const distance = dx * dx + dy * dy;
        if (distance < best) {
            best = distance;
            nearest = screen;
        }
    }
    return nearest;
}

} // namespace

// The strip window: a frameless, always-on-top, see-through top-level window that holds the tab strip, places it
// docked or floating, slides it in and out, and keeps its place.
class Overlay::Impl : public QWidget, private ui::common::AppSettingsObject
{
public:
    struct settings_fields
    {
        static QString const position;
        static QString const openOverlayOnClosedShown;
        static QString const liveWindow;
    };

    Impl(Overlay* owner, core::facade::Facades* core, ui::Services const& services);
    ~Impl() override;

    void showStrip();
    void revealStrip();

    Overlay* const owner;
    core::facade::Facades* const core;
    ui::Services const services;
    Tabs* tabs = nullptr;
    std::unique_ptr<LiveWindow> liveWindow;
    // Top-left corner of the strip when fully out, in global coordinates and without the shadow's
    // margins. A docked strip takes its column from the screen edge instead and only its row from
    // here.
    QPoint anchor;
    // How far a docked strip is out, from 0.0 (collapsed) to 1.0; a floating one ignores it.
    ui::helpers::animation::Number reveal{0.0};
    QTimer collapseTimer;
    bool questionShown = false;
    // 0 floating, 1 docked at the left edge of a screen, 2 at the right edge.
    int dockSide = 0;
    ui::helpers::ShadowBox shadow;
    bool firstShown = false;
    // Without a compositing desktop the window is opaque: it then has no shadow round the strip.
    bool translucent = false;

    void onTabsActiveChanged();
    void onExpandClicked();
    void onTabsMoveRequested(QPoint const& offset);
    void onTabsDragHandleReleased();
    void updatePosition();
    void onAnimationFinished();
    void onCollpaseTimerTimeout();
    void onLiveWindowButtonClicked();
    void retranslateUI() {}
    void updateTheme() { update(); }
    void onApplicationStateChanged();
    void onScreensChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void loadFromSettings() override;
    bool saveToSettings(bool all) override;

    QMargins margins() const;
    QSize stripSize() const;
    void setAnchor(QPoint const& point);
    void detectDockSide();
    QPoint defaultAnchor() const;
    QPoint boundedToDesktop(QPoint point) const;
    void animateTo(double value);
    bool isDocked() const { return dockSide != 0; }
};

QString const Overlay::Impl::settings_fields::position = QStringLiteral("position");
QString const Overlay::Impl::settings_fields::openOverlayOnClosedShown =
    QStringLiteral("open_overlay_on_main_closed_has_been_shown");
QString const Overlay::Impl::settings_fields::liveWindow = QStringLiteral("live_window");

Overlay::Impl::Impl(Overlay* owner, core::facade::Facades* core, ui::Services const& services)
    : QWidget(nullptr), owner(owner), core(core), services(services), liveWindow(std::make_unique<LiveWindow>(core))
{
    if (core::feature::FeatureManager* const features = core::feature::manager())
        setWindowIcon(QIcon(features->uiFeatureManager()->applicationIconPath()));
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    translucent = ui::helpers::makeTranslucent(this);
    shadow.setBlurStrength(ui::helpers::considerDpiX(3));
    shadow.setColor(QColor(0, 0, 0, 80));

    tabs = new Tabs(core, services, nullptr);
    connect(tabs, &Tabs::activeChanged, this, &Impl::onTabsActiveChanged);
    connect(tabs, &Tabs::expandClicked, this, &Impl::onExpandClicked, Qt::QueuedConnection);
    connect(tabs, &Tabs::moveRequested, this, &Impl::onTabsMoveRequested);
    connect(tabs, &Tabs::dragHandleReleased, this, &Impl::onTabsDragHandleReleased, Qt::QueuedConnection);
    tabs->setParent(this);
    tabs->show();
    tabs->installEventFilter(this);

    // setAnchor() returns at once for a point equal to the initial (0, 0), so the dock side and
    // the geometry are worked out by hand as well, in case the default is that point.
    setAnchor(defaultAnchor());
    detectDockSide();
    updatePosition();

    collapseTimer.setInterval(collapseDelayMs);
    collapseTimer.setSingleShot(true);
    // A queued update may arrive late, but updatePosition() reads the current value itself, so the
    // last one leaves the strip where the slide ended.
    connect(&reveal, &ui::helpers::animation::Number::valueChanged, this, &Impl::updatePosition, Qt::QueuedConnection);
    connect(&reveal, &ui::helpers::animation::Number::finished, this, &Impl::onAnimationFinished, Qt::QueuedConnection);
    connect(&collapseTimer, &QTimer::timeout, this, &Impl::onCollpaseTimerTimeout);
    connect(tabs, &Tabs::liveWindowClicked, this, &Impl::onLiveWindowButtonClicked, Qt::QueuedConnection);
    if (auto* const themes = ui::common::themeManager())
        connect(themes, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme);
    qRegisterMetaType<Qt::ApplicationState>("Qt::ApplicationState");
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &Impl::onApplicationStateChanged,
            Qt::QueuedConnection);
    // A screen that goes may take the strip with it: it comes back onto one that stays.
    connect(qApp, &QGuiApplication::screenRemoved, this, &Impl::onScreensChanged, Qt::QueuedConnection);

    // Comes after the tabs and the first placing: loadFromSettings() goes through setAnchor(),
    // which measures the tabs, and a stored place has to replace the default one.
    initFromUIRoot(QStringLiteral("video_overlay_tools"));
    save(false);
    update();
}

Overlay::Impl::~Impl()
{
    // While the window's own hide hook still runs: the live window goes with it and the engine is told.
    hide();
    collapseTimer.stop();
    tabs->removeEventFilter(this);
    liveWindow.reset();
}

QMargins Overlay::Impl::margins() const
{
    return translucent ? shadow.shadowMargins() : QMargins();
}

QSize Overlay::Impl::stripSize() const
{
    // An invalid size asks Qt for the smallest one that satisfies the tabs' size constraints,
    // whatever size they have at present.
    return QLayout::closestAcceptableSize(tabs, QSize(-1, -1));
}

void Overlay::Impl::setAnchor(QPoint const& point)
{
    if (point == anchor)
        return;
    anchor = point;
    detectDockSide();
    updatePosition();
}

QPoint Overlay::Impl::defaultAnchor() const
{
    bool const rightEdge = overlayDockOrientation() == 1;
    QList<QScreen*> const screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return QPoint(0, 0);
    QRect const g = screens.first()->geometry();
    if (g.right() < g.left() || g.bottom() < g.top())
        return QPoint(0, 0);
    QSize const size = stripSize();
    int const y = (g.top() + g.bottom()) / 2 - size.height() / 2;
    // The right edge: the strip's last column on the screen's last one.
    int const x = rightEdge ? g.left() + g.width() - size.width() : g.left();
    return QPoint(x, y);
}

void Overlay::Impl::detectDockSide()
{
    dockSide = 0;
    int const width = stripSize().width();
    for (QScreen* const screen : QGuiApplication::screens()) {
        QRect const g = screen->geometry();
        // Ten points (1/72 inch each) of slack beyond the strip's own width. At 96 dots per inch
        // and 60 wide the threshold is int(13.3 + 60) = 73. On a 1920 wide screen at column 0, an
        // anchor at 0 to 72 then docks left, and one at 1800 leaves 1920 - 1860 = 60 and docks
        // right. The left edge is tested before the right, and the first screen that matches ends
        // the search. A strip that reaches past an edge does not dock at it.
        int const threshold = int(screen->logicalDotsPerInchX() * 10 / 72 + width);
        int const fromLeft = anchor.x() - g.left();
        // Measured from just past the screen's last column, where a strip docked at the right edge ends.
        int const fromRight = g.left() + g.width() - (anchor.x() + width);
        if (fromLeft >= 0 && fromLeft < threshold) {
            dockSide = 1;
            return;
        }
        if (fromRight >= 0 && fromRight < threshold) {
            dockSide = 2;
            return;
        }
    }
}

QPoint Overlay::Impl::boundedToDesktop(QPoint point) const
{
    QList<QScreen*> const screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return point;
    QRect const area = screens.first()->availableVirtualGeometry();
    // The whole strip stays on the desktop, whatever its slide stands at now.
    QSize const size = stripSize();
    // max() is applied last, so a strip larger than the desktop keeps its top-left corner in view.
    // On an area 1920 wide from column 0, a strip 60 wide goes no further than 1860.
    point.setX(std::max(area.left(), std::min(point.x(), area.left() + area.width() - size.width())));
    point.setY(std::max(area.top(), std::min(point.y(), area.top() + area.height() - size.height())));
    return point;
}

void Overlay::Impl::updatePosition()
{
    QSize const size = stripSize();
    int const w0 = size.width();
    int const h = size.height();
    int const c = collapsedWidth();
    double const t = reveal.currentValue();
    QScreen* const screen = screenNearest(anchor);
    QRect const s = screen ? screen->geometry() : QRect();
    int x = anchor.x();
    int w = w0;
    if (isDocked()) {
        // A 60 wide strip that keeps 5 while collapsed shows int(0.5 * 55 + 5) = 32 columns half
        // way out; at the right edge of a 1920 wide screen it then starts at 1888.
        w = int(t * (w0 - c) + c);
        // Against the edge itself: the pointer thrown at the screen's last column meets the collapsed strip.
        x = dockSide == 1 ? s.left() : s.left() + s.width() - w;
    }
    int const y = anchor.y();
    QMargins const m = margins();
    setGeometry(QRect(QPoint(x - m.left(), y - m.top()), QPoint(x + w + m.right() - 1, y + h + m.bottom() - 1)));
    // Worked out after setGeometry(), since width() has to be the new one. The tabs keep their
    // full width and the window clips them. Docked left, they are pushed out so that their right
    // part shows: with 32 of 60 columns and no margins, 32 - 60 = -28. Otherwise they start at the
    // left margin.
    int const left = dockSide == 1 ? width() - m.right() - w0 : m.left();
    tabs->setGeometry(left, m.top(), w0, height() - m.top() - m.bottom());
    // A list opened while the strip slides out or is dragged stays beside its button.
    tabs->followWithBalloon();
    update();
}

void Overlay::Impl::animateTo(double value)
{
    double const now = reveal.currentValue();
    // The slide is stopped and starts again from the value it had reached, so a strip turned round
    // half way does not jump. The new slide is given the full time whatever distance is left.
    reveal.stop();
    reveal.setValue(now);
    reveal.transToValue(value, revealMs);
}

void Overlay::Impl::revealStrip()
{
    // A collapse already due would otherwise pull the strip back in soon after the reveal.
    collapseTimer.stop();
    animateTo(1.0);
}

void Overlay::Impl::showStrip()
{
    QWidget::show();
    revealStrip();
    if (!firstShown) {
        firstShown = true;
        ui::helpers::mac::makeFirstResponder(this);
    }
}

void Overlay::Impl::onTabsActiveChanged()
{
    // Closing a balloon while the pointer is elsewhere brings no leave event, so the collapse is
    // started here.
    if (!testAttribute(Qt::WA_UnderMouse) && !tabs->hasActiveTab() && isDocked())
        collapseTimer.start();
}

void Overlay::Impl::onAnimationFinished()
{
    // A strip slid out without the pointer, by showStrip() for example, gets no leave event
    // either: it stays out for collapseDelayMs and then slides back, unless the pointer or a
    // balloon holds it.
    if (!tabs->underMouse() && isDocked() && !tabs->hasActiveTab())
        collapseTimer.start();
    update();
}

void Overlay::Impl::onCollpaseTimerTimeout()
{
    // A balloon opened meanwhile keeps the strip out.
    if (tabs->hasActiveTab())
        return;
    animateTo(0.0);
}

bool Overlay::Impl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tabs) {
        switch (event->type()) {
        case QEvent::Enter:
            revealStrip();
            break;
        case QEvent::Leave:
            if (isDocked() && !tabs->hasActiveTab())
                collapseTimer.start();
            break;
        case QEvent::LayoutRequest:
            updatePosition();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Slides the strip out when the program is active and shows no top-level window but the strip and
// the live window. The state is read afresh because the queued call may come after a further
// change.
void Overlay::Impl::onApplicationStateChanged()
{
    if (QGuiApplication::applicationState() != Qt::ApplicationActive || !isVisible())
        return;
    QWindow const* const own = windowHandle();
    QWindow const* const live = liveWindow ? liveWindow->windowHandle() : nullptr;
    for (QWindow* const window : QGuiApplication::topLevelWindows()) {
        if (window != own && window != live && window->isVisible())
            return;
    }
    revealStrip();
}

void Overlay::Impl::onScreensChanged()
{
    for (QScreen* const screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(anchor))
            return;
    }
    setAnchor(boundedToDesktop(anchor));
}

// Each step of a drag that changes the anchor also works out the dock side, so the strip can dock
// and come loose on the way; the place is stored once, on release.
void Overlay::Impl::onTabsMoveRequested(QPoint const& offset)
{
    // The offset is the pointer's from where it pressed the grip, so the strip moves from where it shows now.
    setAnchor(tabs->mapToGlobal(offset));
}

void Overlay::Impl::onTabsDragHandleReleased()
{
    setValue(settings_fields::position, anchor);
}

void Overlay::Impl::onLiveWindowButtonClicked()
{
    // The click is queued, so the strip may be hidden by the time it arrives; the live window is
    // then kept hidden too.
    if (!isVisible() || liveWindow->isVisible()) {
        liveWindow->hideTools();
        tabs->setLiveWindowVisible(false);
        return;
    }
    // Qt sets WA_Moved on the first move(), whether from a stored place, a drag or the code below,
    // so the offset applies once. Unscaled and on a screen at the origin, the window starts at
    // (930, 510).
    if (!liveWindow->testAttribute(Qt::WA_Moved)) {
        QScreen* chosen = nullptr;
        for (QScreen* const screen : QGuiApplication::screens()) {
            if (screen->geometry().contains(anchor)) {
                chosen = screen;
                break;
            }
        }
        if (!chosen)
            chosen = QGuiApplication::primaryScreen();
        QPoint const offset(DPIX(930), DPIY(510));
        liveWindow->move(chosen ? chosen->geometry().topLeft() + offset : offset);
    }
    liveWindow->showTools();
    tabs->setLiveWindowVisible(true);
}

void Overlay::Impl::onExpandClicked()
{
    hide();
    ui::main::MainWindow* const window = services.application ? services.application->window() : nullptr;
    if (window)
        window->bringToFront();
    if (questionShown)
        return;

    StandardDialog question(QStringLiteral("dialogs/warning"));
    question.setTitle(
        QCoreApplication::translate("VideoOverlay", "Do you want to switch to Overlay Mode when you close Vezmora?"));
    question.setAcceptButtonText(QCoreApplication::translate("VideoOverlay", "Yes"));
    question.setRejectButtonText(QCoreApplication::translate("VideoOverlay", "No"));
    int const result = question.showDialog(-1);
    // Any answer but 1 turns the switch to Overlay Mode on closing off; only the answer 0 also
    // brings the notice about the shortcut.
    if (core)
        core->settings().setShowOverlayWhenHiddenEnabled(result == 1);
    if (result == 0) {
        QKeySequence const keys =
            services.shortcuts
                ? services.shortcuts->sequenceOfShortcut(ui::shortcuts::AppShortcut::show_hide_video_overlay)
                : QKeySequence();
        QString text =
            QCoreApplication::translate("VideoOverlay", "You can manually activate Overlay Mode with <hotkey>");
        text.replace(QStringLiteral("<hotkey>"), ui::shortcuts::keySequenceToString(keys));
        showWarningDialog(QCoreApplication::translate("VideoOverlay", "Overlay disabled"), text, false, -1);
    }
    // Set after the dialogs have returned, and written at once rather than at the next full save.
    questionShown = true;
    setValue(settings_fields::openOverlayOnClosedShown, true);
}

void Overlay::Impl::paintEvent(QPaintEvent*)
{
    std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
    QColor const fill = theme ? theme->backgroundLight() : QColor(Qt::white);
    QPainter painter(this);
    if (!translucent) {
        QColor const stroke = theme ? theme->windowStrokeColor() : QColor(Qt::gray);
        ui::helpers::paintOpaqueFrame(&painter, rect(), fill, ui::helpers::frameEdgeColor(stroke, fill));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    // While the strip is collapsed at the left edge this rectangle begins left of the window. It
    // is painted whole and the window cuts it, so the rounded corners slide along with the tabs.
    QRect const strip = tabs->geometry();
    shadow.drawShadow(&painter, strip.marginsAdded(margins()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(strip, DPIX(8), DPIY(8));
}

void Overlay::Impl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (core)
        core->outputs().setVideoOverlayVisible(true);
}

void Overlay::Impl::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The live window does not stay on screen without the strip, and the tabs are told so that
    // they match.
    liveWindow->hideTools();
    tabs->setLiveWindowVisible(false);
    if (core)
        core->outputs().setVideoOverlayVisible(false);
}

void Overlay::Impl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUI();
    QWidget::changeEvent(event);
}

void Overlay::Impl::loadFromSettings()
{
    bool found = false;
    QVariant const stored = getValue(settings_fields::position, QVariant(), &found);
    // A value of another kind than a point is no place: the strip keeps its default one.
    if (found && (stored.userType() == QMetaType::QPoint || stored.userType() == QMetaType::QPointF))
        setAnchor(boundedToDesktop(stored.toPoint()));
    questionShown = getValue(settings_fields::openOverlayOnClosedShown, false).toBool();
    liveWindow->load(getObjectID(settings_fields::liveWindow));
}

bool Overlay::Impl::saveToSettings(bool all)
{
    // The live window is saved before its ID is stored, and a failure there keeps the ID from
    // being written.
    bool ok = liveWindow->save(all);
    if (ok)
        ok = setObjectID(settings_fields::liveWindow, liveWindow->ID(), false);
    if (all) {
        // The call stands left of && so that each value is written even after an earlier failure,
        // which the result still reports.
        ok = setValue(settings_fields::position, anchor) && ok;
        ok = setValue(settings_fields::openOverlayOnClosedShown, questionShown) && ok;
    }
    return ok;
}

Overlay::Overlay(core::facade::Facades* core, ui::Services const& services) : m_core(core), m_services(services) {}

Overlay::~Overlay()
{
    d.reset();
}

void Overlay::showTools()
{
    if (!d)
        d = std::make_unique<Impl>(this, m_core, m_services);
    d->showStrip();
}

void Overlay::hideTools()
{
    // Hidden, not destroyed: the place, the dock side and the live window are kept for the next
    // showing.
    if (d)
        d->hide();
}

void Overlay::toggleTools()
{
    if (isHidden())
        showTools();
    else
        hideTools();
}

bool Overlay::isHidden() const
{
    return !d || !d->isVisible();
}

// Null until showTools() first runs, as are the tabs and the live window below. Afterwards the
// pointer holds as long as this object, which keeps its Impl through hiding.
QWidget* Overlay::stripWindow() const
{
    return d.get();
}

Tabs* Overlay::tabs() const
{
    return d ? d->tabs : nullptr;
}

LiveWindow* Overlay::liveWindow() const
{
    return d ? d->liveWindow.get() : nullptr;
}

} // namespace ui::dialogs::video_overlay
