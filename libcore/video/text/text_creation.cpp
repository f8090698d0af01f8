#include "libcore/video/text/text_creation.h"

#include "libcore/misc/cursor.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/objects/i_object_item.h"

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
    // after it.
    d->pressed = false;
    box::ICollection* const collection = d->core ? d->core->boxCollection() : nullptr;
    ObjectController* const controller = collection ? collection->objectController() : nullptr;
    if (controller)
        controller->createObject(IObjectItem::Type::Text);
}

} // namespace core::video::text
