#include "ui/controls/menu/menu.h"

#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/menu/separator_action.h"
#include "ui/controls/menu/text_action.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/painting/shadow_box.h"
#include "ui/helpers/screens.h"
#include "ui/helpers/translucency.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMargins>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPointer>
#include <QPolygonF>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QStyleFactory>

namespace ui::controls::menu {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

namespace {

// The menus draw their own body: the style only leaves out the stock panel, its frame and the room the frame would
// take, and keeps everything else (scroll arrows, sub-menu placement, delays) as the application style has it. A
// style sheet on each menu would do the same but makes every row of every menu go through the style sheet machinery
// when it is added and shown, which costs more than building the row.
class MenuStyle : public QProxyStyle
{
public:
    explicit MenuStyle(QStyle* base) : QProxyStyle(base) {}

    int pixelMetric(PixelMetric metric, QStyleOption const* option, QWidget const* widget) const override
    {
        if (metric == PM_MenuPanelWidth || metric == PM_DefaultFrameWidth)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    void drawPrimitive(PrimitiveElement element, QStyleOption const* option, QPainter* painter,
                       QWidget const* widget) const override
    {
        if (element == PE_PanelMenu || element == PE_FrameMenu)
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, QStyleOption const* option, QPainter* painter,
                     QWidget const* widget) const override
    {
        if (element == CE_MenuEmptyArea)
            return;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// One style for all menus of the application, going with it.
QStyle* menuStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        QStyle* const base = QStyleFactory::create(QApplication::style()->objectName());
        style = new MenuStyle(base);
        style->setParent(qApp);
    }
    return style;
}

// What the stock panel would fill stays see-through, the scroll arrows' band included.
QPalette transparentBackground(QPalette palette)
{
    for (QPalette::ColorGroup const group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (QPalette::ColorRole const role : {QPalette::Window, QPalette::Base, QPalette::Button})
            palette.setBrush(group, role, Qt::transparent);
    }
    return palette;
}

} // namespace

class Menu::Impl : public QMenu
{
public:
    Impl(Menu* owner, QWidget* parentWidget);
    ~Impl() override;

    void updateMargins();
    void clearEntries();
    void clearSubMenus();
    void onHovered(QAction* action);
    void onAboutToHide();
    TextAction* attach(Menu* subMenu, TextAction* entry);

    Menu* owner;
    QWidget* parentWidget;
    ui::helpers::ShadowBox shadow;
    QMargins shadowMarginsPx;
    QPointer<QAction> hoveredEntry;
    QList<Menu*> subMenus;
    bool originShown = false;
    QPoint origin;
    QMargins contentPaddings;
    // See-through with a shadow and an arrow where the desktop composites; an opaque framed rectangle otherwise.
    bool translucent = true;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Menus close on the release of a click on an entry, when the window system already reports the button up;
    // while one of them handles a release, the closing of every menu of its chain counts as closed by a click.
    static int releasesHandled;
};

int Menu::Impl::releasesHandled = 0;

Menu::Impl::Impl(Menu* owner, QWidget* parentWidget) : QMenu(parentWidget), owner(owner), parentWidget(parentWidget)
{
    setStyle(menuStyle());
    setPalette(transparentBackground(palette()));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    updateMargins();
    shadow.setBlurStrength(DPIX(3));
    shadow.setColor(QColor(0, 0, 0, 60));
    translucent = ui::helpers::makeTranslucent(this);
    if (translucent)
        setAttribute(Qt::WA_NoSystemBackground);
    updateMargins();
    QObject::connect(this, &QMenu::hovered, this, [this](QAction* action) { onHovered(action); });
    QObject::connect(this, &QMenu::aboutToHide, this, [this] { onAboutToHide(); });
    QObject::connect(this, &QMenu::triggered, this, [this] { close(); });
}

Menu::Impl::~Impl()
{
    clearSubMenus();
}

void Menu::Impl::updateMargins()
{
    if (translucent) {
        QMargins const base(2, originShown ? 7 : 5, 2, 5);
        shadowMarginsPx = ui::helpers::considerDpi(base);
        setContentsMargins(ui::helpers::considerDpi(base + contentPaddings));
    } else {
        // The edge alone round the body, and the room above and below the entries that the shadow gave.
        shadowMarginsPx = QMargins();
        int const edge = std::max(1, ui::helpers::considerDpiX(1));
        setContentsMargins(QMargins(edge, edge, edge, edge) +
                           ui::helpers::considerDpi(QMargins(0, 4, 0, 4) + contentPaddings));
    }
    // QMenu lays its entries out again on a resize.
    QResizeEvent resize(QSize(-1, -1), size());
    QCoreApplication::sendEvent(this, &resize);
}

void Menu::Impl::clearEntries()
{
    QList<QAction*> const entries = actions();
    QMenu::clear();
    for (QAction* const entry : entries) {
        removeAction(entry);
        if (auto* const sub = dynamic_cast<Impl*>(entry->menu()))
            sub->clearEntries();
        entry->deleteLater();
    }
    clearSubMenus();
}

void Menu::Impl::clearSubMenus()
{
    for (Menu* const sub : subMenus) {
        sub->d->clearEntries();
        sub->deleteLater();
    }
    subMenus.clear();
    hoveredEntry = nullptr;
}

void Menu::Impl::onHovered(QAction* action)
{
    // QMenu also reports the entries hovered in its sub-menus.
    if (!actions().contains(action))
        return;
    if (auto* const previous = qobject_cast<Action*>(hoveredEntry.data()))
        previous->onNormal();
    hoveredEntry = action;
    auto* const entry = qobject_cast<Action*>(action);
    if (entry && entry->isEnabled())
        entry->onHover();
    emit owner->hovered(action);
}

void Menu::Impl::onAboutToHide()
{
    setActiveAction(nullptr);
    if (auto* const entry = qobject_cast<Action*>(hoveredEntry.data()))
        entry->onNormal();
    hoveredEntry = nullptr;
}

TextAction* Menu::Impl::attach(Menu* subMenu, TextAction* entry)
{
    entry->setRightIcon(QStringLiteral("menu_arrow"), -1);
    entry->setMenu(subMenu->d);
    subMenus.append(subMenu);
    addAction(entry);
    return entry;
}

void Menu::Impl::paintEvent(QPaintEvent* event)
{
    QMenu::paintEvent(event);
    std::shared_ptr<common::theme::Theme> const theme = common::currentTheme();
    QColor const fill = theme ? theme->backgroundDark() : QColor(Qt::black);
    QColor const edge = ui::helpers::frameEdgeColor(theme ? theme->windowStrokeColor() : QColor(Qt::gray), fill);
    if (!translucent) {
        QPainter painter(this);
        ui::helpers::paintOpaqueFrame(&painter, rect(), fill, edge);
        return;
    }

    int const w = width();
    int const h = height();
    int const l = shadowMarginsPx.left();
    int const t = shadowMarginsPx.top();
    int const r = shadowMarginsPx.right();
    int const b = shadowMarginsPx.bottom();
    QRectF const body(l, t, w - l - r, h - t - b);
    QRect const shadowRect(QPoint(l - 2, t - 5), QPoint(w - 1 - r + 2, h - 1 - b + 5));
    double const radiusX = DPIX(4);
    double const radiusY = DPIY(4);

    QPainter painter(this);
    // The shadow only outside the body, so that a translucent body does not show it through.
    QPainterPath outside;
    outside.setFillRule(Qt::OddEvenFill);
    outside.addRect(QRectF(0, 0, w, h));
    outside.addRoundedRect(body, radiusX, radiusY, Qt::AbsoluteSize);
    painter.setClipPath(outside);
    shadow.drawShadow(&painter, shadowRect);
    painter.setClipping(false);

    // The body with an edge: the night body is the header's black, on which it would vanish without one.
    double const edgeWidth = std::max(1.0, double(DPIX(1)));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(edge);
    painter.drawRoundedRect(body, radiusX, radiusY, Qt::AbsoluteSize);
    painter.setBrush(fill);
    painter.drawRoundedRect(body.adjusted(edgeWidth, edgeWidth, -edgeWidth, -edgeWidth), radiusX - edgeWidth,
                            radiusY - edgeWidth, Qt::AbsoluteSize);

    if (!originShown)
        return;
    QPoint const m = mapFromGlobal(origin);
    int const half = DPIX(7);
    // Drawn only where the window was not moved up or down and the arrow clears both rounded corners.
    if (t - m.y() != static_cast<int>(DPIY(7)) || m.x() + half > (w - 1 - r) - static_cast<int>(DPIX(4)) ||
        m.x() - half < l + static_cast<int>(DPIX(4)))
        return;
    QPainterPath arrow;
    arrow.moveTo(m.x() - half, t);
    arrow.lineTo(m.x(), m.y());
    arrow.lineTo(m.x() + half, t);
    arrow.closeSubpath();
    painter.fillPath(arrow, fill);
    // The edge goes on along the arrow's two sides.
    painter.setPen(QPen(edge, edgeWidth));
    QPolygonF sides;
    sides << QPointF(m.x() - half, t + edgeWidth / 2) << QPointF(m.x(), m.y() + edgeWidth / 2)
          << QPointF(m.x() + half, t + edgeWidth / 2);
    painter.drawPolyline(sides);
}

void Menu::Impl::showEvent(QShowEvent* event)
{
    emit owner->shown();
    QMenu::showEvent(event);
}

void Menu::Impl::hideEvent(QHideEvent* event)
{
    QMenu::hideEvent(event);
    if (QGuiApplication::mouseButtons() != Qt::NoButton || releasesHandled > 0)
        emit owner->hidenByMouseClick();
}

void Menu::Impl::mouseReleaseEvent(QMouseEvent* event)
{
    ++releasesHandled;
    QMenu::mouseReleaseEvent(event);
    --releasesHandled;
}

Menu::Menu(QObject* parent) : QObject(parent), d(new Impl(this, qobject_cast<QWidget*>(parent)))
{
    connect(d, &QMenu::triggered, this, &Menu::triggered);
}

Menu::~Menu()
{
    delete d;
}

bool Menu::isEmpty() const
{
    return d->isEmpty();
}

QWidget* Menu::qMenu() const
{
    return d;
}

QWidget* Menu::parentWidget() const
{
    return d->parentWidget;
}

void Menu::clear()
{
    d->clearEntries();
}

void Menu::setContentPaddings(QMargins const& paddings)
{
    d->contentPaddings = paddings;
    d->updateMargins();
}

QMargins Menu::shadowMargins()
{
    return QMargins(2, 5, 2, 5);
}

Action* Menu::addSeparator()
{
    auto* const separator = new SeparatorAction(this);
    separator->setSeparator(true);
    d->addAction(separator);
    return separator;
}

Action* Menu::addAction(Action* action)
{
    d->addAction(action);
    return action;
}

TextAction* Menu::addAction(QString const& text)
{
    auto* const entry = new TextAction(text, QString(), this);
    d->addAction(entry);
    return entry;
}

TextAction* Menu::addAction(QString const& text, QKeySequence const& sequence)
{
    auto* const entry = new TextAction(text, sequence.toString(QKeySequence::NativeText), this);
    d->addAction(entry);
    return entry;
}

TextAction* Menu::addAction(QString const& iconPath, int stateId, QString const& text)
{
    auto* const entry = new TextAction(text, QString(), this);
    entry->setLeftIcon(iconPath, stateId);
    d->addAction(entry);
    return entry;
}

TextAction* Menu::addAction(QString const& iconPath, QString const& text)
{
    auto* const entry = new TextAction(text, QString(), this);
    entry->setLeftIcon(iconPath, -1);
    d->addAction(entry);
    return entry;
}

TextAction* Menu::addAction(QString const& iconPath, QString const& text, QKeySequence const& sequence)
{
    auto* const entry = new TextAction(text, sequence.toString(QKeySequence::NativeText), this);
    entry->setIconPath(iconPath, 0);
    d->addAction(entry);
    return entry;
}

TextAction* Menu::addAction(QPixmap const& pixmap, QString const& text)
{
    auto* const entry = new TextAction(text, QString(), this);
    entry->setLeftIcon(pixmap);
    d->addAction(entry);
    return entry;
}

TextAction* Menu::addActionTightOffset(QString const& text)
{
    auto* const entry = new TextAction(text, QString(), this);
    entry->setTightOffset();
    d->addAction(entry);
    return entry;
}

TextAction* Menu::addActionTightOffset(QString const& text, QKeySequence const& sequence)
{
    auto* const entry = new TextAction(text, sequence.toString(QKeySequence::NativeText), this);
    entry->setTightOffset();
    d->addAction(entry);
    return entry;
}

TextAction* Menu::addMenu(Menu* menu, QString const& iconPath, QString const& text)
{
    menu->setParent(this);
    auto* const entry = new TextAction(text, QString(), this);
    entry->setLeftIcon(iconPath, -1);
    return d->attach(menu, entry);
}

TextAction* Menu::addMenu(Menu* menu, QString const& iconPath, int stateId, QString const& text)
{
    menu->setParent(this);
    auto* const entry = new TextAction(text, QString(), this);
    entry->setLeftIcon(iconPath, stateId);
    return d->attach(menu, entry);
}

TextAction* Menu::addMenu(Menu* menu, QPixmap const& pixmap, QString const& text)
{
    menu->setParent(this);
    auto* const entry = new TextAction(text, QString(), this);
    entry->setLeftIcon(pixmap);
    return d->attach(menu, entry);
}

TextAction* Menu::addMenu(Menu* menu, QString const& text)
{
    menu->setParent(this);
    return d->attach(menu, new TextAction(text, QString(), this));
}

Menu* Menu::addMenu(QString const& text)
{
    auto* const menu = new Menu(this);
    addMenu(menu, text);
    return menu;
}

Menu* Menu::addMenu(QString const& iconPath, QString const& text)
{
    auto* const menu = new Menu(this);
    addMenu(menu, iconPath, text);
    return menu;
}

Menu* Menu::addMenu(QString const& iconPath, int stateId, QString const& text)
{
    auto* const menu = new Menu(this);
    addMenu(menu, iconPath, stateId, text);
    return menu;
}

Menu* Menu::addMenu(QPixmap const& pixmap, QString const& text)
{
    auto* const menu = new Menu(this);
    addMenu(menu, pixmap, text);
    return menu;
}

void Menu::exec(QPoint const& point)
{
    d->originShown = false;
    d->updateMargins();
    // The menu can be deleted by what an entry triggers, while its loop still runs.
    QPointer<Impl> const alive(d);
    d->QMenu::exec(point);
    if (alive)
        d->setActiveAction(nullptr);
}

void Menu::execWithOrigin(QPoint const& point, int offset)
{
    int const lift = DPIY(2);
    d->origin = QPoint(point.x() + offset, point.y() - lift);
    d->originShown = true;
    d->updateMargins();

    QPoint const position(point.x(), point.y() - lift);
    QSize const hint = d->sizeHint();
    QRect const screen = ui::helpers::screenRectUnderPoint(point);
    double const half = DPIX(7);
    // The arrow keeps 6 points from the screen's sides. Only that distance is in points: the sides themselves are
    // pixels already.
    double const edge = DPIX(2 + 4);
    bool const fits = position.y() >= screen.top() && position.y() + hint.height() <= screen.bottom() &&
                      d->origin.x() - half >= screen.left() + edge && d->origin.x() + half <= screen.right() - edge;
    QPointer<Impl> const alive(d);
    if (fits) {
        d->QMenu::exec(position);
    } else {
        d->originShown = false;
        d->updateMargins();
        d->QMenu::exec(point);
    }
    if (alive)
        d->setActiveAction(nullptr);
}

} // namespace ui::controls::menu

#include "moc_menu.cpp"
