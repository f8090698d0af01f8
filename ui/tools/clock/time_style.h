#pragma once

#include "ui/controls/base_button.h"

#include <QImage>
#include <QMap>
#include <QString>
#include <QWidget>

#include <memory>

class QMargins;

namespace ui::tools::clock {

// The skin button of the time panel's pages: a rounded button with a preview of the current skin and a menu arrow.
// A click asks for the skins (requestStyleChoice); activatedStyleChoice then opens a list of them over the button,
// and picking one tells its id (styleChosen) and closes the list. The button shows a skin only when told
// (setStyle), not on the pick itself. The two one-colour skins are previewed in the theme's text colour.
//
// UI thread only; the theme, the popup's and the pointer tracker's reports are handled from the event loop.
class TimeStyle : public ui::controls::BaseButton
{
    Q_OBJECT

public:
    explicit TimeStyle(QWidget* parent = nullptr);
    ~TimeStyle() override;

    void setStyle(QString const& skinId, QImage const& preview);
    // Skin id to its preview, listed in the map's order; the current skin's row is marked.
    void activatedStyleChoice(QMap<QString, QImage> const& skins);
    QString currentStyle() const;
    // The open list's rows, for the tests; null while it is closed.
    QWidget* styleList() const;

    // Shown while the pointer is over the visible button.
    void setToolTip(QString const& text, Qt::Edge const& edge);
    void setToolTipMargins(QMargins const& margins);

signals:
    void requestStyleChoice();
    void styleChosen(QString const& styleId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void onStateChanged(ui::common::State const& state) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// One row of the skin list: the skin's preview on the header colour, or on the accent while it is the current
// skin or under the pointer. A left-button press and release on it tells its id.
class StyleElement : public QWidget
{
    Q_OBJECT

public:
    StyleElement(QString const& skinId, QImage const& preview, bool selected);
    ~StyleElement() override;

    QString skinId() const;
    QColor backgroundColor() const;

signals:
    void activate(QString const& skinId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::clock
