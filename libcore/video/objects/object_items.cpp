/*
 * Adapts five different overlay models to the one object interface that a box can list, paint and
 * store. Most calls go straight to the wrapped model; the items themselves keep only a cached
 * name, the effects' context and the drawing's resolution. A change of visibility is announced in
 * one of two ways: the text, drawing and titles items forward their model's signal, while the time
 * and effects items compare the state before and after their own setVisible(). Saving stores the
 * model first, then the item's kind and a link to the model's id, and loading follows that link
 * back.
 */
#include "libcore/video/objects/object_items.h"

#include "libcore/video/blur/i_blur.h"
#include "libcore/video/effects/stack.h"
#include "libcore/video/paint/paint.h"
#include "libcore/video/text/text.h"
#include "libcore/video/time/time.h"
#include "libcore/video/titles/i_lower_third_model.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace core::video {

namespace {

// The steps every adapter takes to keep itself: the wrapped object, its kind, and the link to it.
bool saveAdapter(AppSettingsObject& adapter, IObjectItem::Type type, QString const& field, bool wrappedSaved,
                 int wrappedId)
{
    // Each result is kept in a variable before the three are combined, so a failed step does not
    // make && skip a later write. The answer is true only when all three succeeded.
    bool const typeWritten = adapter.setValue(QStringLiteral("type"), objectTypeName(type));
    bool const linked = adapter.setObjectID(field, wrappedId, false);
    return wrappedSaved && typeWritten && linked;
}

QString translated(char const* text)
{
    // Looked up at each call and not stored, so a name follows the translator installed at that
    // moment.
    return QCoreApplication::translate("ObjectItems", text);
}

} // namespace

// ---- Text ------------------------------------------------------------------------------------------------------

TextObjectItem::TextObjectItem()
    : TextObjectItem(QSharedPointer<text::Text>::create(
          QPointF(0.5 - text::Text::rectSizeRelative.width() / 2, 0.5 - text::Text::rectSizeRelative.height() / 2)))
{}

// The text must not be null: the forwarding calls use it unchecked. The body works on m_text
// because the parameter is empty once it has been moved from.
TextObjectItem::TextObjectItem(QSharedPointer<text::Text> text) : m_text(std::move(text))
{
    // Connected before the first name is taken; updateName() then picks up whatever the text
    // already says.
    connectToText();
    updateName();
}

TextObjectItem::~TextObjectItem()
{
    // The last reference may hand the text to the UI thread for deletion at once, while this object's own
    // QObject teardown would still walk the text's connections: they are taken off first, while it surely lives.
    if (m_text)
        disconnect(m_text.data(), nullptr, this, nullptr);
}

IObjectItem::Type TextObjectItem::type() const
{
    return Type::Text;
}

QString TextObjectItem::name() const
{
    // For a blank text m_name stays empty and the placeholder is put in only here, so updateName()
    // compares real names and not a translated word.
    return m_name.isEmpty() ? translated("<Empty>") : m_name;
}

void TextObjectItem::setVisible(bool visible)
{
    // Nothing is emitted here: the text's own visibleChanged is passed on through connectToText().
    m_text->setVisible(visible);
}

bool TextObjectItem::isVisible() const
{
    return m_text->isVisible();
}

void TextObjectItem::draw(QImage* image)
{
    m_text->draw(image);
}

void TextObjectItem::drawForUser(QPainter* painter, QRectF const& previewRect) const
{
    m_text->drawForUser(painter, previewRect);
}

bool TextObjectItem::isFocused() const
{
    return m_text->isFocused();
}

void TextObjectItem::setSelect(bool selected)
{
    m_text->setSelect(selected);
}

void TextObjectItem::loadFromSettings()
{
    m_text->load(getObjectID(QStringLiteral("text")));
    // Names the item after the loaded text without relying on textChanged. If that signal already
    // came during load(), the names are equal and nameChanged is not sent twice.
    updateName();
}

bool TextObjectItem::saveToSettings(bool full)
{
    // Saved in a statement of its own so that ID() is read afterwards; as two arguments of one
    // call, their order would not be fixed.
    bool const saved = m_text->save(full);
    return saveAdapter(*this, type(), QStringLiteral("text"), saved, m_text->ID());
}

QSharedPointer<text::Text> TextObjectItem::textInterface() const
{
    return m_text;
}

bool TextObjectItem::isTextEnabled()
{
    return m_text->isEnabled();
}

QString TextObjectItem::computeName() const
{
    // Compiled once, at the first call. Trimming comes first so that outer white space does not
    // turn into a space: "  Big\n  news " becomes "Big news".
    static QRegularExpression const whiteSpace(QStringLiteral("\\s+"));
    return m_text->text().trimmed().replace(whiteSpace, QStringLiteral(" "));
}

void TextObjectItem::updateName()
{
    QString const name = computeName();
    // An edit that changes only the amount of white space, such as "a b" to "a   b", gives the
    // same name and so no signal.
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

void TextObjectItem::connectToText()
{
    connect(m_text.data(), &text::Text::textChanged, this, &TextObjectItem::updateName);
    // Signal to signal: the item emits its own visibleChanged whenever the text does, whoever
    // changed the text.
    connect(m_text.data(), &text::Text::visibleChanged, this, &IObjectItem::visibleChanged);
}

// ---- Time ------------------------------------------------------------------------------------------------------

TimeObjectItem::TimeObjectItem() : TimeObjectItem(QSharedPointer<time::Time>::create()) {}

TimeObjectItem::TimeObjectItem(QSharedPointer<time::Time> time) : m_time(std::move(time)) {}

TimeObjectItem::~TimeObjectItem() = default;

IObjectItem::Type TimeObjectItem::type() const
{
    return Type::Time;
}

QString TimeObjectItem::name() const
{
    return translated("Time");
}

// The clock, timer and stopwatch have no signal of their own: the item announces a change it made itself.
void TimeObjectItem::setVisible(bool visible)
{
    // The state is read back after the call instead of trusting the argument, so a request that
    // changes nothing, such as showing what is already visible, emits nothing.
    bool const was = m_time->isVisible();
    m_time->setVisible(visible);
    if (m_time->isVisible() != was)
        emit visibleChanged();
}

bool TimeObjectItem::isVisible() const
{
    return m_time->isVisible();
}

void TimeObjectItem::draw(QImage* image)
{
    m_time->draw(image);
}

void TimeObjectItem::drawForUser(QPainter* painter, QRectF const& previewRect) const
{
    m_time->drawForUser(painter, previewRect);
}

bool TimeObjectItem::isFocused() const
{
    return m_time->isFocused();
}

void TimeObjectItem::setSelect(bool selected)
{
    m_time->setSelect(selected);
}

void TimeObjectItem::loadFromSettings()
{
    // The field name must match the one saveToSettings() links under, or the stored object is not
    // found again.
    m_time->load(getObjectID(QStringLiteral("time")));
}

bool TimeObjectItem::saveToSettings(bool full)
{
    bool const saved = m_time->save(full);
    return saveAdapter(*this, type(), QStringLiteral("time"), saved, m_time->ID());
}

QSharedPointer<time::Time> TimeObjectItem::timeInterface() const
{
    return m_time;
}

bool TimeObjectItem::isTimeDisabled()
{
    return m_time->isDisabled();
}

// ---- Effects ---------------------------------------------------------------------------------------------------

EffectsObjectItem::EffectsObjectItem() : EffectsObjectItem(QSharedPointer<effects::Stack>::create(nullptr)) {}

EffectsObjectItem::EffectsObjectItem(QSharedPointer<effects::Stack> stack) : m_stack(std::move(stack)) {}

EffectsObjectItem::~EffectsObjectItem() = default;

IObjectItem::Type EffectsObjectItem::type() const
{
    return Type::EffectStack;
}

QString EffectsObjectItem::name() const
{
    return translated("Effects");
}

// The stack has no signal of its own either.
void EffectsObjectItem::setVisible(bool visible)
{
    // The same test before and after as for the time: hiding a hidden stack is silent.
    bool const was = m_stack->isVisible();
    m_stack->setVisible(visible);
    if (m_stack->isVisible() != was)
        emit visibleChanged();
}

bool EffectsObjectItem::isVisible() const
{
    return m_stack->isVisible();
}

void EffectsObjectItem::draw(QImage* image)
{
    // The context is passed on as it stands, which is null until setVideoBoxContext() has been
    // called with one.
    m_stack->draw(image, m_context);
}

void EffectsObjectItem::drawForUser(QPainter* painter, QRectF const& previewRect) const
{
    m_stack->drawForUser(painter, previewRect);
}

bool EffectsObjectItem::isFocused() const
{
    return m_stack->isFocused();
}

void EffectsObjectItem::setSelect(bool selected)
{
    m_stack->setSelect(selected);
}

void EffectsObjectItem::loadFromSettings()
{
    m_stack->load(getObjectID(QStringLiteral("effects")));
}

bool EffectsObjectItem::saveToSettings(bool full)
{
    bool const saved = m_stack->save(full);
    return saveAdapter(*this, type(), QStringLiteral("effects"), saved, m_stack->ID());
}

QSharedPointer<effects::Stack> EffectsObjectItem::effectsStack() const
{
    return m_stack;
}

int EffectsObjectItem::effectsCount()
{
    return m_stack->count();
}

void EffectsObjectItem::setVideoBoxContext(effects::VideoBoxEffectContext* context)
{
    m_context = context;
}

// ---- Drawing ---------------------------------------------------------------------------------------------------

DrawObjectItem::DrawObjectItem(QSharedPointer<paint::Paint> paint, QSharedPointer<blur::IBlur> blur)
    : m_paint(std::move(paint)), m_blur(std::move(blur))
{
    // The drawing must not be null, as the methods use it unchecked; the blur may be, and is
    // tested before use.
    connect(m_paint.data(), &paint::Paint::visibleChanged, this, &IObjectItem::visibleChanged);
}

DrawObjectItem::~DrawObjectItem()
{
    // As for the text: the drawing may be deleted on another thread as soon as it is released.
    if (m_paint)
        disconnect(m_paint.data(), nullptr, this, nullptr);
}

IObjectItem::Type DrawObjectItem::type() const
{
    return Type::Draw;
}

QString DrawObjectItem::name() const
{
    return translated("Draw");
}

void DrawObjectItem::setVisible(bool visible)
{
    // The signal comes from the drawing through the constructor's connection, so none is emitted
    // here.
    m_paint->setVisible(visible);
}

bool DrawObjectItem::isVisible() const
{
    return m_paint->isVisible();
}

void DrawObjectItem::beforeDeleteObject()
{
    // Emptied explicitly because both are shared: someone who got them through the accessors may
    // keep them alive after this item is gone, and their content with them.
    if (m_blur)
        m_blur->clear();
    m_paint->clear();
}

void DrawObjectItem::draw(QImage* image)
{
    // Uses the resolution last given to setResolution(), which is -1 by -1 before the first call.
    m_paint->overlay(image, m_resolution);
}

void DrawObjectItem::drawForUser(QPainter* painter, QRectF const& previewRect) const
{
    m_paint->drawForUser(painter, previewRect);
}

void DrawObjectItem::loadFromSettings()
{
    m_paint->load(getObjectID(QStringLiteral("paint")));
}

bool DrawObjectItem::saveToSettings(bool full)
{
    bool const saved = m_paint->save(full);
    return saveAdapter(*this, type(), QStringLiteral("paint"), saved, m_paint->ID());
}

QSharedPointer<paint::Paint> DrawObjectItem::paintInterface() const
{
    return m_paint;
}

QSharedPointer<blur::IBlur> DrawObjectItem::blurInterface() const
{
    return m_blur;
}

void DrawObjectItem::setResolution(QSize const& resolution)
{
    m_resolution = resolution;
}

// ---- Titles ----------------------------------------------------------------------------------------------------

LowerThirdObjectItem::LowerThirdObjectItem(std::shared_ptr<lower_third::ILowerThirdModel> model)
    : m_model(std::move(model))
{
    // The connection names this item as receiver, so it ends with the item even if the model lives
    // on with another holder.
    connect(m_model.get(), &lower_third::ILowerThirdModel::userLowerThirdsVisibleChanged, this,
            &IObjectItem::visibleChanged);
}

LowerThirdObjectItem::~LowerThirdObjectItem() = default;

IObjectItem::Type LowerThirdObjectItem::type() const
{
    return Type::Title;
}

QString LowerThirdObjectItem::name() const
{
    return translated("Titles");
}

void LowerThirdObjectItem::setVisible(bool visible)
{
    // With no title or with several there is no single one to switch, so the request is dropped.
    if (!canChangeVisibility())
        return;
    std::list<lower_third::MetaInfo> const titles = m_model->getUserCreatedLowerThirds();
    // The empty test protects front(), since the count above came from a separate call. A title
    // already in the wanted state ends here too, so it is not activated a second time.
    if (titles.empty() || titles.front().visible == visible)
        return;
    // Showing needs the title's id, while hiding takes none. Listeners hear of the change through
    // the model's signal, not from here.
    if (visible)
        m_model->activateUserLowerThird(titles.front().id);
    else
        m_model->deactivateUserLowerThird();
}

bool LowerThirdObjectItem::isVisible() const
{
    // Answered by the model whatever the number of titles, so it also works while setVisible() has
    // no effect.
    return m_model->isVisibleUserCreatedLowerThirds();
}

bool LowerThirdObjectItem::canChangeVisibility() const
{
    return m_model->getNumberOfUserCreatedLowerThirds() == 1;
}

void LowerThirdObjectItem::draw(QImage* image)
{
    if (image)
        m_model->drawLowerThird(image);
}

void LowerThirdObjectItem::drawForUser(QPainter* painter, QRectF const& previewRect) const
{
    if (painter)
        m_model->drawForUser(painter, previewRect);
}

bool LowerThirdObjectItem::isFocused() const
{
    return m_model->isFocused();
}

void LowerThirdObjectItem::setSelect(bool selected)
{
    m_model->setSelect(selected);
}

void LowerThirdObjectItem::loadFromSettings()
{
    m_model->load(getObjectID(QStringLiteral("lower_third")));
}

bool LowerThirdObjectItem::saveToSettings(bool full)
{
    // Saved before its id is read, as for the other kinds.
    bool const saved = m_model->save(full);
    return saveAdapter(*this, type(), QStringLiteral("lower_third"), saved, m_model->ID());
}

std::shared_ptr<lower_third::ILowerThirdModel> LowerThirdObjectItem::lowerThirdModel()
{
    return m_model;
}

} // namespace core::video

#include "moc_object_items.cpp"
