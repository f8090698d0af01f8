#pragma once

// Real drags from another X client: the test program started again as a child (Child.DISABLED_OverlayDragSource)
// shows a small window at the screen's top-left corner that starts a drag of the offered data when pressed, and
// xdotool moves the real pointer from there onto the target, so the drop travels by XDND between two programs.

#include <QByteArray>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace overlays_test {

// What the drag carries: "text/uri-list" lines written as they are (so malformed ones reach the target), and
// optionally one further format with its bytes.
struct DragOffer
{
    QStringList uriLines;
    QString format;
    QByteArray payload;
};

// The source window's place on the screen, where the pointer presses.
QPoint dragSourcePoint();

// Starts the source (once a program: it is kept for the later drags) and hands it the offer, waits until its
// window shows, presses there and moves the pointer onto `target` (global), then calls `whileHovering` with the
// pointer held over the target, releases, and waits until the source reports the drag's end and hides its window.
// Events run all the while. False when the source never showed or never ended; the source is then ended.
bool dragAndDrop(DragOffer const& offer, QPoint target, std::function<void()> const& whileHovering = {});

// The child's body: shows the source for each offer the test sends it and runs its drag, until the test goes.
void runDragSource();

} // namespace overlays_test
