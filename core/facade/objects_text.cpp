/*
 * Reads, changes and follows the text objects of the scenes by ID. Setters hand a small change to
 * changeText(), which finds the text and holds it while the change runs. When the engine's text
 * signals a change, a queued report takes a new snapshot with textState() and emits the matching
 * facade signal with one field of it. Setters and reports share no state here beyond the text
 * itself.
 */
#include "core/facade/objects.h"
#include "core/facade/objects_effects_p.h"

#include "libcore/video/objects/object_items.h"
#include "libcore/video/text/text.h"

namespace core::facade {

namespace {

using core::video::text::Text;

// Null for a null object and for an object that is not a text, so callers need a single test.
QSharedPointer<Text> textOf(QSharedPointer<core::video::IObjectItem> const& object)
{
    auto* const item = dynamic_cast<core::video::TextObjectItem*>(object.data());
    return item ? item->textInterface() : nullptr;
}

QSharedPointer<Text> textOf(Objects const& objects, int objectId)
{
    return textOf(detail::ObjectsAccess::find(objects, objectId));
}

// Runs the change on the text of the ID; false when the ID names no living text.
template <typename Change> bool changeText(Objects const& objects, int objectId, Change&& change)
{
    QSharedPointer<Text> const text = textOf(objects, objectId);
    if (!text)
        return false;
    change(*text);
    return true;
}

} // namespace

void detail::watchText(Objects& objects, int objectId, QSharedPointer<core::video::IObjectItem> const& object)
{
    QSharedPointer<Text> const text = textOf(object);
    if (!text)
        return;
    // Queued, and read where it arrives: a report that comes after newer changes (fast typing) then carries the
    // newest value and cannot undo what the user has typed since, and a text that left its scene reports nothing.
    auto const follow = [&objects, objectId, text = text.data()](auto signal, auto report) {
        // The connected lambda keeps the ID and not the text. A shared pointer in it would let the
        // connection keep its own sender alive.
        QObject::connect(
            text, signal, &objects,
            [&objects, objectId, report] {
                // Values sent with the engine's signal are ignored in favour of this snapshot. If
                // "a", "ab" and "abc" are typed before the first report arrives, three reports go
                // out and each carries "abc". An object no longer found gives nullopt and no
                // signal.
                if (std::optional<Objects::TextState> const state = objects.textState(objectId))
                    report(objects, objectId, *state);
            },
            Qt::QueuedConnection);
    };
    using State = Objects::TextState;
    follow(&Text::textChanged, [](Objects& o, int id, State const& s) { emit o.textContentChanged(id, s.text); });
    follow(&Text::enableChanged, [](Objects& o, int id, State const& s) { emit o.textEnabledChanged(id, s.enabled); });
    follow(&Text::visibleChanged, [](Objects& o, int id, State const& s) { emit o.textVisibleChanged(id, s.visible); });
    follow(&Text::fontChanged, [](Objects& o, int id, State const& s) { emit o.textFontChanged(id, s.font); });
    follow(&Text::alignmentChanged,
           [](Objects& o, int id, State const& s) { emit o.textAlignmentChanged(id, s.alignment); });
    follow(&Text::textColorChanged,
           [](Objects& o, int id, State const& s) { emit o.textColorChanged(id, s.textColor); });
    follow(&Text::backgroundColorChanged,
           [](Objects& o, int id, State const& s) { emit o.textBackgroundColorChanged(id, s.backgroundColor); });
    follow(&Text::scrollingTypeChanged,
           [](Objects& o, int id, State const& s) { emit o.textScrollingTypeChanged(id, s.scrollingType); });
    follow(&Text::scrollingSpeedChanged,
           [](Objects& o, int id, State const& s) { emit o.textScrollingSpeedChanged(id, s.scrollingSpeed); });
}

// Nullopt means the ID names no text, which keeps that case apart from a text whose content is
// empty.
std::optional<Objects::TextState> Objects::textState(int objectId) const
{
    QSharedPointer<Text> const text = textOf(*this, objectId);
    if (!text)
        return std::nullopt;
    TextState state;
    state.text = text->text();
    state.enabled = text->isEnabled();
    state.visible = text->isVisible();
    state.font = text->font();
    // Alignment is passed as the enum's own number, whereas the scrolling type goes through the
    // engine's converter. The setters reverse each in the same way, so the pairs have to change
    // together.
    state.alignment = static_cast<int>(text->alignment());
    state.textColor = text->textColor();
    state.backgroundColor = text->backgroundColor();
    state.scrollingType = core::video::text::scrollingTypeToInt(text->scrollingType());
    state.scrollingSpeed = text->scrollingSpeed();
    return state;
}

// True means that a text was found and given the content. Listeners hear of a change later,
// through the queued textContentChanged.
bool Objects::setTextContent(int objectId, QString const& text)
{
    return changeText(*this, objectId, [&](Text& t) { t.setText(text); });
}

bool Objects::setTextVisible(int objectId, bool visible)
{
    return changeText(*this, objectId, [&](Text& t) { t.setVisible(visible); });
}

bool Objects::setTextFont(int objectId, QFont const& font)
{
    return changeText(*this, objectId, [&](Text& t) { t.setFont(font); });
}

// Takes the numbers that textState() gives, so a value read there can be set back as it is.
bool Objects::setTextAlignment(int objectId, int alignment)
{
    return changeText(*this, objectId,
                      [&](Text& t) { t.setAlignment(static_cast<core::video::text::Alignment>(alignment)); });
}

bool Objects::setTextColor(int objectId, QColor const& color)
{
    return changeText(*this, objectId, [&](Text& t) { t.setTextColor(color); });
}

bool Objects::setTextBackgroundColor(int objectId, QColor const& color)
{
    return changeText(*this, objectId, [&](Text& t) { t.setBackgroundColor(color); });
}

// The converter pairs with scrollingTypeToInt() in textState().
bool Objects::setTextScrollingType(int objectId, int type)
{
    return changeText(*this, objectId,
                      [&](Text& t) { t.setScrollingType(core::video::text::intToScrollingType(type)); });
}

bool Objects::setTextScrollingSpeed(int objectId, float speed)
{
    return changeText(*this, objectId, [&](Text& t) { t.setScrollingSpeed(speed); });
}

} // namespace core::facade
