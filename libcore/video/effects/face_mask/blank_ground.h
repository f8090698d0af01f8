#pragma once

#include <QColor>
#include <QImage>

namespace core::video::effects::face_modifications {

// A flat layer a face mask paints over the whole frame, under or over the mask. Grounds are shared through
// std::shared_ptr made from the concrete type, which runs the right destructor; the protected one keeps anyone
// from deleting a ground through this interface.
class IGround
{
public:
    // Paints into the frame in place.
    virtual void apply(QImage* frame) = 0;

protected:
    ~IGround() = default;
};

// Fills the frame with one colour, replacing every pixel, alpha included.
class BlankGround final : public IGround
{
public:
    explicit BlankGround(QColor const& color);
    ~BlankGround() = default;

    void apply(QImage* frame) override;

    QColor color() const;

private:
    QColor m_color;
};

} // namespace core::video::effects::face_modifications
