#pragma once

#include <stdexcept>
#include <vector>

namespace core::video::effects::face_modifications {

template <typename T> struct TPoint
{
    T x = 0;
    T y = 0;
};

// A rectangle whose width and height are never negative: whatever would make them so throws std::invalid_argument,
// so a box that has left the frame shows up as an exception the caller must handle.
template <typename T> class TRectangle
{
public:
    TRectangle() = default;
    TRectangle(T x_, T y_, T width, T height) : x(x_), y(y_)
    {
        setWidth(width);
        setHeight(height);
    }

    T width() const { return m_width; }
    T height() const { return m_height; }

    void setWidth(T width)
    {
        if (!(width >= 0))
            throw std::invalid_argument("Width must be greater than null or equal!!!");
        m_width = width;
    }
    void setHeight(T height)
    {
        if (!(height >= 0))
            throw std::invalid_argument("Height must be greater than null or equal!!!");
        m_height = height;
    }

    T x = 0;
    T y = 0;

private:
    T m_width = 0;
    T m_height = 0;
};

// One tracked face: its box, its landmark points (0-67 of the model, 68-74 derived above the brows) and the box
// turned with the face, all relative to the frame (x by its width, y by its height). No points: no face.
template <typename Rect = TRectangle<double>, typename Point = TPoint<double>> struct TFaceObject
{
    Rect rect;
    std::vector<Point> points;
    Point topLeft;
    Point topRight;
    Point bottomRight;
    Point bottomLeft;
};

using FaceObject = TFaceObject<TRectangle<double>, TPoint<double>>;

} // namespace core::video::effects::face_modifications
