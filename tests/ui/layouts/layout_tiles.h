#pragma once

// Widgets for the layouts to place: a coloured tile of a chosen size hint with its number on it, so that the
// pictures show where each item went.

#include <QColor>
#include <QPainter>
#include <QSpacerItem>
#include <QWidget>

#include <ostream>

namespace test_support {

class Tile : public QWidget
{
public:
    Tile(int number, QSize hint, QWidget* parent) : QWidget(parent), number(number), hint(hint) {}

    QSize sizeHint() const override { return hint; }

    int const number;
    QSize hint;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromHsv((number * 47) % 360, 150, 210));
        painter.setPen(QColor(0x20, 0x20, 0x20));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(number));
    }
};

// A layout item that tells when it is deleted.
class CountedSpacer : public QSpacerItem
{
public:
    explicit CountedSpacer(int* deleted) : QSpacerItem(10, 10), deleted(deleted) {}
    ~CountedSpacer() override { ++*deleted; }

    int* const deleted;
};

// A window of a fixed size to lay out in; pictures need a background the tiles stand out on.
inline void prepareHost(QWidget& host, QSize size)
{
    host.setFixedSize(size);
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, QColor(0x2A, 0x2E, 0x36));
    host.setPalette(palette);
}

} // namespace test_support

// Readable rectangles and sizes in the failures.
inline void PrintTo(QRect const& rect, std::ostream* out)
{
    *out << "QRect(" << rect.x() << ", " << rect.y() << ", " << rect.width() << ", " << rect.height() << ")";
}

inline void PrintTo(QSize const& size, std::ostream* out)
{
    *out << "QSize(" << size.width() << ", " << size.height() << ")";
}
