/*
 * Answers questions about displays by reading the platform's list afresh on each call, so there is
 * no shared state to guard. Names and enumeration go through listedDisplays(), which leaves
 * mirrors out, while geometry searches the unfiltered list. nameOf() picks the plain name,
 * uniqueNameOf() numbers the repeated ones, and findDisplayByName() maps a stored name back to an
 * id by computing the names again over a single reading of the list.
 */
#include "libcore/media/desktop/x11/display_helpers.h"

#include "platform/screen/display.h"

#include <vector>

namespace core::media::desktop::x11 {

namespace {

// One reading of the server's list serves a whole answer, so that a name and the list it was counted in agree.
std::vector<platform::screen::Display> listedDisplays()
{
    std::vector<platform::screen::Display> displays = platform::screen::activeDisplays();
    std::vector<platform::screen::Display> result;
    for (platform::screen::Display& display : displays) {
        if (display.mirrorOf == 0)
            result.push_back(std::move(display));
    }
    return result;
}

// The result points into the caller's vector, so it is valid only while that vector lives
// unchanged.
platform::screen::Display const* find(std::vector<platform::screen::Display> const& displays, unsigned int id)
{
    for (platform::screen::Display const& display : displays) {
        if (display.id == id)
            return &display;
    }
    return nullptr;
}

QString nameOf(std::vector<platform::screen::Display> const& displays, unsigned int id)
{
    // Kept when the id is not in the list, a mirror's id included: with two listed displays it
    // gives "Display #3". A listed display without any name gets its own position instead,
    // "Display #1" for the first.
    std::size_t position = displays.size() + 1;
    for (std::size_t i = 0; i < displays.size(); ++i) {
        platform::screen::Display const& display = displays[i];
        if (display.id != id)
            continue;
        if (!display.productName.empty())
            return QString::fromStdString(display.productName);
        if (!display.name.empty())
            return QString::fromStdString(display.name);
        position = i + 1;
        break;
    }
    return QStringLiteral("Display #%1").arg(position);
}

// Counts the displays ahead of this one that have the same plain name, case included. Three
// displays named "Panel" become "Panel", "Panel (2)" and "Panel (3)", so the numbers depend on the
// list's order and can move when a display is unplugged.
QString uniqueNameOf(std::vector<platform::screen::Display> const& displays, unsigned int id)
{
    QString const name = nameOf(displays, id);
    int counter = 1;
    for (platform::screen::Display const& display : displays) {
        if (display.id == id)
            return counter == 1 ? name : QStringLiteral("%1 (%2)").arg(name).arg(counter);
        if (nameOf(displays, display.id) == name)
            ++counter;
    }
    return name;
}

} // namespace

QVector<unsigned int> enumerateDisplays()
{
    QVector<unsigned int> ids;
    for (platform::screen::Display const& display : listedDisplays())
        ids.append(display.id);
    return ids;
}

unsigned int mainDisplay()
{
    return platform::screen::mainDisplay();
}

QRect getDisplayGeometry(unsigned int displayId)
{
    // Mirrors too: a display that shows another one still has bounds.
    for (platform::screen::Display const& display : platform::screen::activeDisplays()) {
        if (display.id == displayId)
            return QRect(display.x, display.y, display.width, display.height);
    }
    return QRect();
}

QString getDisplayNameFromOutput(unsigned int displayId)
{
    std::vector<platform::screen::Display> const displays = listedDisplays();
    platform::screen::Display const* display = find(displays, displayId);
    return display ? QString::fromStdString(display->name) : QString();
}

QString getDisplayNameFromEdid(unsigned int displayId)
{
    std::vector<platform::screen::Display> const displays = listedDisplays();
    platform::screen::Display const* display = find(displays, displayId);
    return display ? QString::fromStdString(display->productName) : QString();
}

QString getDisplayName(unsigned int displayId)
{
    return nameOf(listedDisplays(), displayId);
}

QString getUniqueDisplayName(unsigned int displayId)
{
    return uniqueNameOf(listedDisplays(), displayId);
}

unsigned int findDisplayByName(QString const& name)
{
    std::vector<platform::screen::Display> const displays = listedDisplays();
    for (platform::screen::Display const& display : displays) {
        // With two displays named "Panel", "panel (2)" finds the second and "panel" the first,
        // since the first of a name carries no number.
        if (QString::compare(uniqueNameOf(displays, display.id), name, Qt::CaseInsensitive) == 0)
            return display.id;
    }
    for (platform::screen::Display const& display : displays) {
        if (QString::compare(nameOf(displays, display.id), name, Qt::CaseInsensitive) == 0)
            return display.id;
    }
    return 0;
}

} // namespace core::media::desktop::x11
