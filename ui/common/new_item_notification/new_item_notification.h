#pragma once

#include <QObject>

#include <memory>

class QFont;
class QMargins;
class QPainter;
class QRect;
class QSize;

namespace ui::common {

// The orange pill with a short text (a count of new items, as a rule) that a widget draws inside itself. The
// host owns it, lays itself out by size(), calls draw from its paintEvent, relayouts on sizeChanged and repaints
// on repaintNeeded. A change of text, font or margins moves the size to its new value over 200 ms.
class NewItemNotification : public QObject
{
    Q_OBJECT
public:
    explicit NewItemNotification(QObject* parent = nullptr);
    ~NewItemNotification() override;

    void setNotificationText(QString const& text);
    void setNotificationFont(QFont const& font);
    void setContentMargins(QMargins const& margins);

    QString notificationText() const;
    QMargins contentMarings() const;

    // The present size, margins included; 0 x 0 for an empty text once it has shrunk.
    QSize size() const;
    // Centred in the rectangle and clipped to it.
    void draw(QPainter* painter, QRect const& rect);

signals:
    void sizeChanged();
    void repaintNeeded();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::common
