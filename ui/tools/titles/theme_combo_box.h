#pragma once

#include "ui/tools/titles/thumbnail.h"

#include <QMap>
#include <QString>
#include <QWidget>

class QImage;

namespace ui::tools::lower_third {

// The title editor's theme chooser: the picture of the title's theme and an arrow. A click asks the owner for the
// themes on offer (requestThemeChoice), which it hands back through activatedThemeChoice; the list then drops down
// below the box. The box changes its theme only through setTheme: a choice is reported, the owner applies it.
class ThemeComboBox : public QWidget
{
    Q_OBJECT

public:
    explicit ThemeComboBox(QWidget* parent = nullptr);
    ~ThemeComboBox() override;

    void setTheme(QString const& themeId, QImage const& image);
    QString themeId() const;

    // Opens the list with these themes, keyed by theme id.
    void activatedThemeChoice(QMap<QString, Thumbnail> const& thumbnails);

signals:
    void requestThemeChoice();
    void themeChosen(QString const& themeId);
    void requestRemoveTheme(QString const& themeId);
    void editTheme(QString const& themeId);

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
