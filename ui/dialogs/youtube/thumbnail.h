#pragma once

#include "ui/dialogs/youtube/info.h"

#include <QWidget>

#include <memory>

namespace ui::dialogs::youtube {

// The video's picture, cropped to fill the widget, with a dark strip along its bottom holding the length on the
// left and the quality badge on the right; a click on the badge opens the menu of the three qualities.
class Thumbnail : public QWidget
{
    Q_OBJECT

public:
    explicit Thumbnail(QWidget* parent);
    ~Thumbnail() override;

    // A null image shows the built-in "no image" picture instead.
    void setThumbnail(QImage const& image);
    void setDuration(unsigned int seconds);
    void setQuality(Quality quality);
    Quality quality() const;

    // What the strip shows: "ss", "mm:ss", then "h:mm:ss" with the hours counting on past a day.
    static QString durationText(unsigned int seconds);
    // The badge's rectangle as last painted; empty before the first paint.
    QRect badgeRect() const;
    QString badgeText() const;

signals:
    void qualityChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::youtube
