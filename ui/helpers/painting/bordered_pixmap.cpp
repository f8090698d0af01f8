/*
 * Draws a pixmap into any rectangle with its borders kept at their own size while the middle
 * stretches. The pixmap and the target are cut by the same routine into nine pieces in the same
 * order, and each source piece is drawn into the target piece of the same index. The source pieces
 * are cached and must be rebuilt when pixmap or borders change; the target's are cut on each draw.
 */
#include "ui/helpers/painting/bordered_pixmap.h"

#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QVector>
#include <QtGlobal>

#include <algorithm>

namespace ui::helpers {

namespace {

// Two borders along one side of `length` pixels, shrunk in proportion when they do not both fit.
void fitBorders(int length, int& first, int& second)
{
    // Borders of 10 and 30 on a length of 10 become 2 (2.5 cut down) and 8. Giving the second the
    // remainder makes the two fill the length exactly, despite the rounding.
    if (first + second > length) {
        first = static_cast<int>(length * (static_cast<double>(first) / (first + second)));
        second = length - first;
    }
}

// The nine pieces in the order top-left, top, top-right, left, centre, right, bottom-left, bottom, bottom-right.
QVector<QRect> ninePieces(QRect const& rect, int left, int top, int right, int bottom)
{
    int const width = std::max(rect.width(), 0);
    int const height = std::max(rect.height(), 0);
    fitBorders(width, left, right);
    fitBorders(height, top, bottom);

    int const x = rect.x();
    int const y = rect.y();
    // First and last pixel of each column, both inclusive: width 10 from 0 with borders 3 and 2
    // gives 0..2, 3..7 and 8..9. A zero border ends one before its start, which QRect counts as
    // empty.
    int const columns[3][2] = {
        {x, x + left - 1}, {x + left, x + width - right - 1}, {x + width - right, x + width - 1}};
    int const rows[3][2] = {
        {y, y + top - 1}, {y + top, y + height - bottom - 1}, {y + height - bottom, y + height - 1}};

    QVector<QRect> pieces;
    pieces.reserve(9);
    for (auto const& row : rows) {
        for (auto const& column : columns)
            pieces.append(QRect(QPoint(column[0], row[0]), QPoint(column[1], row[1])));
    }
    return pieces;
}

QRectF toRectF(QRect const& piece)
{
    // QRect's right and bottom are the last pixels inside, hence the + 1: 3..7 is 5 wide.
    return QRectF(piece.left(), piece.top(), piece.right() - piece.left() + 1, piece.bottom() - piece.top() + 1);
}

} // namespace

struct BorderedPixmap::Impl
{
    QPixmap pixmap;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    QVector<QRect> sourcePieces;

    // Must run after each change to the pixmap or a border, or draw would cut the source by old
    // lines.
    void updatePieces() { sourcePieces = ninePieces(pixmap.rect(), left, top, right, bottom); }
};

BorderedPixmap::BorderedPixmap(QPixmap const& pixmap) : d(std::make_unique<Impl>())
{
    d->pixmap = pixmap;
    // With the borders still 0, the centre piece is the whole pixmap and the other eight are
    // empty.
    d->updatePieces();
}

BorderedPixmap::~BorderedPixmap() = default;

// A moved-from object has a null d, and its copy gets a null d too.
BorderedPixmap::BorderedPixmap(BorderedPixmap const& other)
    : d(other.d ? std::make_unique<Impl>(*other.d) : std::unique_ptr<Impl>())
{}

BorderedPixmap& BorderedPixmap::operator=(BorderedPixmap const& other)
{
    if (this == &other)
        return *this;
    if (!other.d)
        d.reset();
    else if (d)
        *d = *other.d;
    else
        d = std::make_unique<Impl>(*other.d);
    return *this;
}

// Leaves other without an Impl; it must be assigned to before its borders are used or it is drawn.
BorderedPixmap::BorderedPixmap(BorderedPixmap&& other) noexcept = default;

BorderedPixmap& BorderedPixmap::operator=(BorderedPixmap&& other) noexcept = default;

void BorderedPixmap::setBorders(int left, int top, int right, int bottom)
{
    d->left = std::max(left, 0);
    d->top = std::max(top, 0);
    d->right = std::max(right, 0);
    d->bottom = std::max(bottom, 0);
    // Only a warning: the borders are stored as given and getBorders returns them so, while the
    // pieces are cut with shrunken ones.
    if (d->left + d->right > d->pixmap.width() || d->top + d->bottom > d->pixmap.height())
        qWarning("ui::helpers::BorderedPixmap::setBorders - border size is bigger then size of pixmap.");
    d->updatePieces();
}

void BorderedPixmap::getBorders(int* left, int* top, int* right, int* bottom)
{
    if (left)
        *left = d->left;
    if (top)
        *top = d->top;
    if (right)
        *right = d->right;
    if (bottom)
        *bottom = d->bottom;
}

void BorderedPixmap::draw(QPainter* painter, QRect const& rect)
{
    if (!painter || d->pixmap.isNull())
        return;
    // Borders of 10 leave a centre of 80 in a width of 100; in a width of 12 they shrink to 6 each
    // and the centre is empty.
    QVector<QRect> const targets = ninePieces(rect, d->left, d->top, d->right, d->bottom);
    for (int i = 0; i < 9; ++i) {
        QRect const& source = d->sourcePieces.at(i);
        QRect const& target = targets.at(i);
        // QPainter reads an empty source piece as "to the pixmap's edge", which would smear a border over a
        // piece that has nothing of its own; an empty piece draws nothing.
        if (source.isEmpty() || target.isEmpty())
            continue;
        painter->drawPixmap(toRectF(target), d->pixmap, toRectF(source));
    }
}

} // namespace ui::helpers
