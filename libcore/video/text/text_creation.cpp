#include "libcore/video/text/text_creation.h"

#include "libcore/misc/cursor.h"

namespace core::video::text {

struct TextCreation::Impl
{
    TextCreation* owner = nullptr;
    ICore* core = nullptr;
    QPointF position;
    bool pressed = false;
};

TextCreation::TextCreation(ICore* core) : d(std::make_unique<Impl>())
{
    d->owner = this;
    d->core = core;
}

TextCreation::~TextCreation() = default;

QPointF TextCreation::position() const
{
    return d->position;
}

misc::CursorShape TextCreation::cursorShape() const
{
    return misc::CursorShape::IBeam;
}

bool TextCreation::mouseMoveEvent(QPointF const& point, QFlags<Qt::KeyboardModifier>)
{
    d->position = point;
    return true;
}

bool TextCreation::mouseLeftButtonPressEvent(QPointF const&)
{
    // The dispatcher moves to the press point first, so the position is already there.
    d->pressed = true;
    return true;
}

void TextCreation::mouseLeftButtonReleaseEvent(QPointF const&)
{
    if (!d->pressed)
        return;
    // Placing the text drops this handler, so the flag is cleared before the request and nothing of it is touched
    // after. The request belongs to the box collection's object controller, which the engine does not reach yet;
    // until then the click fixes the position and the box's next text request places the text there.
    d->pressed = false;
}

} // namespace core::video::text
