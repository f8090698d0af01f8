/*
 * Decides whether windows may be see-through and supplies the colours and the frame for those that
 * may not. makeTranslucent() relies on desktopComposites(), which on X11 asks, over Qt's
 * connection, who owns the compositing manager's selection. The colour functions work on the red,
 * green and blue channels alone, and nothing is remembered between calls.
 */
#include "ui/helpers/translucency.h"

#include "ui/helpers/dpi.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRect>
#include <QWidget>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace ui::helpers {

namespace {

// Qt's own X connection: the question goes to the display the windows are on, with no connection of its own.
xcb_connection_t* qtConnection(int* screen)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ||
        QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    // The screen number comes back packed in a pointer value, hence the cast through intptr_t. The
    // connection stays Qt's and must not be closed here.
    QPlatformNativeInterface* const native = QGuiApplication::platformNativeInterface();
    if (!native)
        return nullptr;
    *screen = static_cast<int>(reinterpret_cast<std::intptr_t>(native->nativeResourceForIntegration("x11screen")));
    return static_cast<xcb_connection_t*>(native->nativeResourceForIntegration("connection"));
}

bool selectionHasOwner(xcb_connection_t* connection, QByteArray const& name)
{
    // The argument 1 means only if it exists, so asking does not create the atom. Each reply is
    // waited for and is the caller's to free; a failed request gives null and counts as no owner.
    xcb_intern_atom_reply_t* const atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    xcb_atom_t const selection = atom->atom;
    std::free(atom);
    // An atom nobody made yet names no selection anybody owns.
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* const owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!owner)
        return false;
    bool const owned = owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    return owned;
}

} // namespace

bool desktopComposites()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return true;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    int screen = 0;
    xcb_connection_t* const connection = qtConnection(&screen);
    // Without a working connection the answer is no, which leads callers to the opaque form that
    // needs no compositor.
    if (!connection || xcb_connection_has_error(connection))
        return false;
    // For screen 0 the name is _NET_WM_CM_S0.
    return selectionHasOwner(connection, QByteArray("_NET_WM_CM_S") + QByteArray::number(screen));
}

bool makeTranslucent(QWidget* window)
{
    bool const translucent = desktopComposites();
    window->setAttribute(Qt::WA_TranslucentBackground, translucent);
    // Qt switches this attribute on along with WA_TranslucentBackground but not off with it, so it
    // is cleared separately.
    if (!translucent)
        window->setAttribute(Qt::WA_NoSystemBackground, false);
    return translucent;
}

QColor frameEdgeColor(QColor const& stroke, QColor const& fill)
{
    double const share = 0.45;
    // Adding 0.5 before the cast rounds to the nearest: a stroke of 0 over a fill of 255 gives
    // 140.25, so 140.
    auto mix = [share](int a, int b) { return static_cast<int>(a * share + b * (1.0 - share) + 0.5); };
    return QColor(mix(stroke.red(), fill.red()), mix(stroke.green(), fill.green()), mix(stroke.blue(), fill.blue()));
}

QColor dropDownFillColor(QColor const& dark, QColor const& light, QColor const& header)
{
    auto distance = [](QColor const& a, QColor const& b) {
        // The largest difference in one channel counts, not the sum: black against (10, 10, 15) is
        // 15 apart, which is under the limit and selects the light colour.
        return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
    };
    // A step a person tells apart on a screen at once.
    int const apart = 16;
    return distance(dark, header) >= apart ? dark : light;
}

void paintOpaqueFrame(QPainter* painter, QRect const& rect, QColor const& fill, QColor const& edge)
{
    // At least one pixel, so the edge does not vanish at small scales.
    int const width = std::max(1, considerDpiX(1));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    // The edge colour fills everything first and the fill then covers all but the border: at width
    // 1, a 100 by 50 rectangle keeps a 98 by 48 inside.
    painter->fillRect(rect, edge);
    painter->fillRect(rect.adjusted(width, width, -width, -width), fill);
    painter->restore();
}

} // namespace ui::helpers
