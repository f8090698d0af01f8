#pragma once

#include "ui/tools/titles/thumbnail.h"

#include <QMap>
#include <QString>
#include <QWidget>

class QImage;

namespace ui::tools::lower_third {

// The list the theme chooser drops down: the user's saved themes under "Saved", then the built-in ones under
// "System", each section in the order of the theme ids. Without saved themes neither header shows.
class DropDownList : public QWidget
{
    Q_OBJECT

public:
    DropDownList(QString const& currentThemeId, QMap<QString, Thumbnail> const& thumbnails);
    ~DropDownList() override;

signals:
    // remove is true when the card's remove button was clicked, false when the card was chosen.
    void triggered(QString const& themeId, bool remove);
    void edited(QString const& themeId);

private:
    class Impl;
    Impl* d;
};

// One theme in the list: its picture on a rounded plate, and for a saved theme its name with edit and remove
// buttons. The current theme's card is lighter; the frame lights up under the pointer.
class ActionTheme : public QWidget
{
    Q_OBJECT

public:
    ActionTheme(QString const& themeId, QImage const& image, QString const& name, bool current, bool saved);
    ~ActionTheme() override;

signals:
    void activate(QString const& themeId);
    void remove(QString const& themeId);
    void edit(QString const& themeId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Impl;
    Impl* d;
};

} // namespace ui::tools::lower_third
