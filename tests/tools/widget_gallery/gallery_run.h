#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QVector>

namespace gallery_test {

struct Label
{
    QString kind; // "text" or "icon"
    QRect rect;
    bool large = false;
    bool disabled = false; // a disabled part of an enabled control, such as a menu's disabled entry
};

struct Shown
{
    QString control;
    QString state;
    QRect rect;
    QVector<Label> labels;
    // The control a window points at, when the picture shows it beside the window; null otherwise.
    QRect anchor;
};

struct Page
{
    QString name;
    QString theme;
    int scale = 0;
    QImage image;
    QVector<Shown> controls;
};

// Runs the gallery program for one theme and scale into the folder and reads back every page it wrote. The
// program is ended if it runs over the time; what went wrong is in error, and no page is returned then.
QVector<Page> runGallery(QString const& theme, int scale, QString const& folder, QString* error);

// "page=... theme=... scale=... control='...' state=..." for failure messages.
std::string where(Page const& page, Shown const& shown);

} // namespace gallery_test
