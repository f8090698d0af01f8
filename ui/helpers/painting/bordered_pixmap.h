#pragma once

#include <memory>

class QPainter;
class QPixmap;
class QRect;

namespace ui::helpers {

// A nine-piece picture: the four borders keep their size in pixels and the middle is stretched, so one small
// picture dresses a rectangle of any size.
class BorderedPixmap
{
public:
    // All borders 0: the whole pixmap is the middle.
    explicit BorderedPixmap(QPixmap const& pixmap);
    ~BorderedPixmap();
    BorderedPixmap(BorderedPixmap const& other);
    BorderedPixmap& operator=(BorderedPixmap const& other);
    // The moved-from object may only be destroyed or assigned to.
    BorderedPixmap(BorderedPixmap&& other) noexcept;
    BorderedPixmap& operator=(BorderedPixmap&& other) noexcept;

    // Negative values are taken as 0. Borders that together exceed the pixmap are kept but warned about; the
    // pixmap is then cut in proportion to them.
    void setBorders(int left, int top, int right, int bottom);
    // Any of the pointers may be null.
    void getBorders(int* left, int* top, int* right, int* bottom);

    // Each piece of the pixmap into the same piece of the rectangle. A rectangle narrower (lower) than its two
    // borders shrinks them in proportion and leaves no middle.
    void draw(QPainter* painter, QRect const& rect);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::helpers
