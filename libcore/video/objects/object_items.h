/*
 * Declares one adapter for each kind of overlay object. Each shares ownership of the model it
 * wraps, and its accessor returns that same model and not a copy, so an edit made through it shows
 * at the next draw. The text, time and effects items can make their own model, while the drawing
 * and the titles must be given theirs. The models are only named here, so code that calls into one
 * has to include that model's own header.
 */
#pragma once

#include "libcore/video/objects/i_object_item.h"

#include <QSharedPointer>
#include <QSize>

#include <memory>

namespace core::video::text {
class Text;
}
namespace core::video::time {
class Time;
}
namespace core::video::effects {
class Stack;
class VideoBoxEffectContext;
} // namespace core::video::effects
namespace core::video::paint {
class Paint;
}
namespace core::video::blur {
class IBlur;
}
namespace core::video::lower_third {
class ILowerThirdModel;
}

namespace core::video {

// The text overlay; named after its text.
class TextObjectItem : public IObjectItem
{
    Q_OBJECT

public:
    // A new text, centred in the frame.
    TextObjectItem();
    // Wraps an existing text, which must not be null.
    explicit TextObjectItem(QSharedPointer<text::Text> text);
    // Cuts the text's signals to this item before letting go of the text.
    ~TextObjectItem() override;

    Type type() const override;
    QString name() const override;
    void setVisible(bool visible) override;
    bool isVisible() const override;
    void draw(QImage* image) override;
    void drawForUser(QPainter* painter, QRectF const& previewRect) const override;
    bool isFocused() const override;
    void setSelect(bool selected) override;
    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    QSharedPointer<text::Text> textInterface() const;
    bool isTextEnabled();
    // The text with its white space folded to single spaces.
    QString computeName() const;
    // Runs at each textChanged and after loading; emits nameChanged only when the folded text
    // differs from the last name.
    void updateName();

private:
    void connectToText();

    QSharedPointer<text::Text> m_text;
    // The last computed name, empty for a blank text; name() then shows a placeholder instead.
    QString m_name;
};

// The clock, timer and stopwatch.
class TimeObjectItem : public IObjectItem
{
    Q_OBJECT

public:
    TimeObjectItem();
    explicit TimeObjectItem(QSharedPointer<time::Time> time);
    ~TimeObjectItem() override;

    Type type() const override;
    QString name() const override;
    // Emits visibleChanged itself, and only if the visibility really changed.
    void setVisible(bool visible) override;
    bool isVisible() const override;
    void draw(QImage* image) override;
    void drawForUser(QPainter* painter, QRectF const& previewRect) const override;
    bool isFocused() const override;
    void setSelect(bool selected) override;
    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    // Switching visibility directly on this object bypasses setVisible(), so the item emits no
    // visibleChanged.
    QSharedPointer<time::Time> timeInterface() const;
    bool isTimeDisabled();

private:
    QSharedPointer<time::Time> m_time;
};

// The stack of image effects.
class EffectsObjectItem : public IObjectItem
{
    Q_OBJECT

public:
    EffectsObjectItem();
    explicit EffectsObjectItem(QSharedPointer<effects::Stack> stack);
    ~EffectsObjectItem() override;

    Type type() const override;
    QString name() const override;
    void setVisible(bool visible) override;
    bool isVisible() const override;
    void draw(QImage* image) override;
    void drawForUser(QPainter* painter, QRectF const& previewRect) const override;
    bool isFocused() const override;
    void setSelect(bool selected) override;
    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    // As with the time, a visibility change made directly on the stack is not announced by the
    // item.
    QSharedPointer<effects::Stack> effectsStack() const;
    int effectsCount();
    // The box's context the effects draw with; not owned.
    void setVideoBoxContext(effects::VideoBoxEffectContext* context);

private:
    QSharedPointer<effects::Stack> m_stack;
    // Must stay valid for as long as draw() may run, since each draw hands it to the stack.
    effects::VideoBoxEffectContext* m_context = nullptr;
};

// The free-hand drawing with the blur areas. The blur areas are stored by the box, not here.
class DrawObjectItem : public IObjectItem
{
    Q_OBJECT

public:
    // The drawing is required, the blur optional.
    DrawObjectItem(QSharedPointer<paint::Paint> paint, QSharedPointer<blur::IBlur> blur);
    ~DrawObjectItem() override;

    Type type() const override;
    QString name() const override;
    void setVisible(bool visible) override;
    bool isVisible() const override;
    // Clears the blur areas, if there are any, and the drawing.
    void beforeDeleteObject() override;
    void draw(QImage* image) override;
    void drawForUser(QPainter* painter, QRectF const& previewRect) const override;
    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    QSharedPointer<paint::Paint> paintInterface() const;
    // Null when the item was made without a blur.
    QSharedPointer<blur::IBlur> blurInterface() const;
    // The output resolution the drawing is brought to.
    void setResolution(QSize const& resolution);

private:
    QSharedPointer<paint::Paint> m_paint;
    QSharedPointer<blur::IBlur> m_blur;
    // An invalid size in Qt's terms until setResolution() is called.
    QSize m_resolution{-1, -1};
};

// The animated titles.
class LowerThirdObjectItem : public IObjectItem
{
    Q_OBJECT

public:
    // The model comes in a std::shared_ptr, unlike the other kinds. It must not be wrapped in a
    // QSharedPointer as well, because the two count their references separately and would each
    // delete it.
    explicit LowerThirdObjectItem(std::shared_ptr<lower_third::ILowerThirdModel> model);
    ~LowerThirdObjectItem() override;

    Type type() const override;
    QString name() const override;
    // Shows or hides the title only while the box holds exactly one.
    void setVisible(bool visible) override;
    bool isVisible() const override;
    // True for exactly one title: with none there is nothing to switch, and with two it would be
    // unclear which is meant.
    bool canChangeVisibility() const override;
    void draw(QImage* image) override;
    void drawForUser(QPainter* painter, QRectF const& previewRect) const override;
    bool isFocused() const override;
    void setSelect(bool selected) override;
    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    std::shared_ptr<lower_third::ILowerThirdModel> lowerThirdModel();

private:
    std::shared_ptr<lower_third::ILowerThirdModel> m_model;
};

} // namespace core::video
