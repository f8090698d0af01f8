#pragma once

#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QWidget;

namespace tools::widget_gallery {

// The looks a control is pictured in. Open stands for a popup or a menu pictured while it is shown.
enum class Look : int
{
    normal = 0,
    hover,
    pressed,
    checked,
    disabled,
    open,
};

QString lookName(Look look);

// One control of a page: how to make it and which looks it has. The gallery makes a fresh control for every look,
// on a small window of the theme's background, forces the look with the events a user would cause (or the button
// base's state), lets every animation end and pictures the window.
struct Entry
{
    QString name;
    std::function<QWidget*()> make;
    QVector<Look> looks{Look::normal, Look::hover, Look::pressed, Look::disabled};
    // The checked look; the gallery calls it on a control it has just made.
    std::function<void(QWidget*)> check;
    // Called once the control is shown, before its look is forced (to select a row, to type a text).
    std::function<void(QWidget*)> prepare;
    // A control that paints only its text on the ground: the text's rectangle is what it paints.
    bool paintsOnlyText = false;
    // The kind of that text when it is one: "text" or "icon".
    QString paintedKind = QStringLiteral("text");
    // A popup: opens it beside the control and calls picture() while it is open, then closes it. The picture is
    // that of the windows that opened.
    std::function<void(QWidget* control, std::function<void()> const& picture)> open;
    // Empties (true) and restores (false) a text the control paints itself where the gallery cannot reach it.
    std::function<void(bool blank)> blank;
    // The widget the hover and press events go to, when not the control itself.
    std::function<QWidget*(QWidget*)> target;
    // The size to give the control instead of its size hint.
    QSize size;
    // A window that points at its control (a pointing tool tip): the open look pictures the control's ground with
    // the window where it stands beside it on the screen, so that one sees whether it points at the control.
    bool opensBesideControl = false;
};

struct Page
{
    QString name;
    QVector<Entry> entries;
};

// The readable parts found in a picture: a text or an icon, whether the text is large (18 points and more), and
// whether it belongs to a disabled part (a disabled entry of an open menu), which the readability rules leave out.
struct Label
{
    QString kind;
    QRect rect;
    bool large = false;
    bool disabled = false;
};

// One control in one look: its picture with the ground around it, and where the control and its labels are in it.
struct Shot
{
    QString control;
    Look look = Look::normal;
    QImage image;
    QRect controlRect;
    QVector<Label> labels;
    // Where the control that opened the window is in the picture, when the picture shows it too.
    QRect anchorRect;
};

struct RenderedPage
{
    QImage image;
    QJsonObject manifest;
};

// Builds the pages of the widget library; the application object and the theme must exist.
QVector<Page> pages();

// Pictures every control of the page in the current theme and lays the pictures out on one image; the manifest
// names each control, its look and the rectangles of it and of its labels in that image.
RenderedPage renderPage(Page const& page, QString const& theme, int scale);

// The DPI the interface is laid out at for a scale in percent: design points are pixels at 100 %.
int dpiForScale(int scale);

} // namespace tools::widget_gallery
