/*
 * Carries the actions of a text panel to one text object of the facade, and the facade's reports
 * back to the view. Actions that change the text go to the facade and touch no control; the
 * facade's signal then updates the view, so a change made elsewhere takes the same path.
 * Construction reads the whole state, connects the signals and then pushes that state. The gone
 * flag, set when no text is found or when the text leaves its scene, stops both changes and
 * reports for good.
 */
#include "ui/tools/draw/text_presenter.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/objects.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"

#include <QObject>

#include <optional>

namespace ui::tools::draw {

namespace {

using core::facade::Objects;

// Without a feature manager, or without its UI part, the tools count as not floating.
bool isFloatingTools()
{
    core::feature::FeatureManager* const features = core::feature::manager();
    auto const ui = features ? features->uiFeatureManager() : nullptr;
    return ui && ui->isFloatingTools();
}

} // namespace

class TextPresenter::Impl : public QObject
{
public:
    Impl(ITextView* view, core::facade::Facades* core, int objectId) : view(view), core(core), objectId(objectId) {}

    // The one gate for the text's setters: null without facades and from the moment the text is
    // gone, so a caller that finds null does nothing. stopEdit goes past it and needs only the
    // facades.
    Objects* objects() const { return core && !gone ? &core->objects() : nullptr; }

    // Asks the facade anew on each call, so no copy can go stale. Empty behind a closed gate as
    // well as for an unknown text.
    std::optional<Objects::TextState> state() const
    {
        Objects* const facade = objects();
        return facade ? facade->textState(objectId) : std::nullopt;
    }

    // Each report of the facade, for this text only.
    template <typename Value, typename React> void follow(void (Objects::*signal)(int, Value), React react)
    {
        // The facade's signals serve all objects, hence the ID test. With this object as the
        // context, the connection ends together with the presenter.
        connect(&core->objects(), signal, this, [this, react](int id, Value value) {
            if (id == objectId && !gone)
                react(value);
        });
    }

    void connectText()
    {
        follow(&Objects::textEnabledChanged, [this](bool enabled) { view->setEnabled(enabled); });
        follow(&Objects::textVisibleChanged, [this](bool visible) { view->setTextVisible(visible); });
        follow(&Objects::textScrollingTypeChanged, [this](int type) { scrollingTypeChanged(type); });
        // The report brings only the speed, while the view takes type and speed together, so the
        // type is read from the text.
        follow(&Objects::textScrollingSpeedChanged, [this](float speed) {
            if (std::optional<Objects::TextState> const current = state())
                view->setScrolling(ScrollingType(current->scrollingType), speed);
        });
        follow(&Objects::textFontChanged, [this](QFont font) { view->setFont(font); });
        follow(&Objects::textAlignmentChanged, [this](int alignment) { view->setAlignment(AlignmentType(alignment)); });
        follow(&Objects::textContentChanged, [this](QString text) { view->setText(text); });
        follow(&Objects::textColorChanged, [this](QColor color) { view->setTextColor(color); });
        follow(&Objects::textBackgroundColorChanged, [this](QColor color) { view->setBackgroundColor(color); });
        // The scene's list of objects, to notice the text leaving it.
        Objects& facade = core->objects();
        if (std::optional<core::facade::ObjectInfo> const info = facade.object(objectId)) {
            sceneId = info->sceneId;
            facade.objects(sceneId);
        }
        // The signal says only that a scene's list has changed. The text has left when the facade
        // no longer finds its ID; other changes to the list are passed over.
        connect(&facade, &Objects::sceneObjectsChanged, this, [this](int scene) {
            if (scene == sceneId && !gone && !core->objects().object(objectId))
                leave();
        });
    }

    void push(Objects::TextState const& text)
    {
        view->setTextVisible(text.visible);
        view->setFont(text.font);
        view->setAlignment(AlignmentType(text.alignment));
        view->setTextColor(text.textColor);
        view->setBackgroundColor(text.backgroundColor);
        view->setText(text.text);
        // Goes through the handler and not straight to setScrolling, because the controls may
        // first have to be built or taken away.
        scrollingTypeChanged(text.scrollingType);
        view->setEnabled(text.enabled);
        view->setFloatingToolsMode(isFloatingTools());
    }

    // The scrolling controls exist exactly while the text scrolls.
    void scrollingTypeChanged(int type)
    {
        if (type == 0) {
            view->disableScrolling();
            return;
        }
        // The report brings only the type; the speed has to be read, or newly built controls would
        // have none to show.
        std::optional<Objects::TextState> const current = state();
        if (!current)
            return;
        // The controls must exist before setScrolling, which does nothing without them. A change
        // from one direction to another keeps the ones already there.
        if (!view->isScrollingEnabled())
            view->enableScrolling();
        view->setScrolling(ScrollingType(type), current->scrollingSpeed);
    }

    // The text is no longer in its scene: nothing of it stays in view, and nothing reaches it any more.
    void leave()
    {
        // The flag goes first: emptying the view can make its text box report a change, which
        // comes back through changeText and has to stop at objects().
        gone = true;
        view->disableScrolling();
        view->setText(QString());
        view->setEnabled(false);
    }

    // Changes the text's font by a copy of what it holds now.
    template <typename Change> void changeFont(Change change)
    {
        // The facade takes a whole font, so a change of one property starts from the font held
        // now. A 12-point bold underlined font given 20 points goes back as 20-point, bold and
        // underlined.
        std::optional<Objects::TextState> const current = state();
        if (!current)
            return;
        QFont font = current->font;
        change(font);
        core->objects().setTextFont(objectId, font);
    }

    ITextView* const view;
    core::facade::Facades* const core;
    int const objectId;
    int sceneId = -1;
    bool gone = false;
};

TextPresenter::TextPresenter(ITextView* view, core::facade::Facades* core, int objectId)
    : d(std::make_unique<Impl>(view, core, objectId))
{
    std::optional<Objects::TextState> const text = d->state();
    if (!text) {
        // Nothing to edit: an empty, disabled panel.
        d->gone = true;
        view->disableScrolling();
        view->setEnabled(false);
        view->setFloatingToolsMode(isFloatingTools());
        return;
    }
    d->connectText();
    d->push(*text);
}

// Defined here because the unique_ptr needs the complete Impl to delete it.
TextPresenter::~TextPresenter() = default;

bool TextPresenter::hasText() const
{
    return d->state().has_value();
}

void TextPresenter::stopEdit()
{
    if (d->core)
        d->core->layers().stopEditingObjects();
}

void TextPresenter::setTextVisible(bool visible)
{
    if (Objects* const objects = d->objects())
        objects->setTextVisible(d->objectId, visible);
}

void TextPresenter::selectFont(QFont const& font)
{
    if (Objects* const objects = d->objects())
        objects->setTextFont(d->objectId, font);
}

void TextPresenter::selectFontSize(int points)
{
    d->changeFont([points](QFont& font) { font.setPointSize(points); });
}

void TextPresenter::selectTextAlignment(AlignmentType alignment)
{
    if (Objects* const objects = d->objects())
        objects->setTextAlignment(d->objectId, int(alignment));
}

// Turns over what the text holds, not what the button shows, so the result does not depend on the
// button's state.
void TextPresenter::selectTextUnderline()
{
    d->changeFont([](QFont& font) { font.setUnderline(!font.underline()); });
}

void TextPresenter::selectTextStrikethrough()
{
    d->changeFont([](QFont& font) { font.setStrikeOut(!font.strikeOut()); });
}

void TextPresenter::selectTextColor(QColor const& color)
{
    if (Objects* const objects = d->objects())
        objects->setTextColor(d->objectId, color);
}

void TextPresenter::selectBackgroundColor(QColor const& color)
{
    if (Objects* const objects = d->objects())
        objects->setTextBackgroundColor(d->objectId, color);
}

void TextPresenter::changeText(QString const& text)
{
    if (Objects* const objects = d->objects())
        objects->setTextContent(d->objectId, text);
}

void TextPresenter::setScrollingEnabled(bool enabled)
{
    Objects* const objects = d->objects();
    if (!objects)
        return;
    if (enabled) {
        objects->setTextScrollingType(d->objectId, int(ScrollingType::HorizontalLeftToRight));
        return;
    }
    // The type goes before the speed: once its report has removed the controls, the speed's report
    // has nothing left to update.
    objects->setTextScrollingType(d->objectId, int(ScrollingType::None));
    // Below 0: the text's default speed.
    objects->setTextScrollingSpeed(d->objectId, -1.f);
}

// None is passed on too: its report removes the controls as setScrollingEnabled(false) does, but
// the speed is left alone.
void TextPresenter::selectScrollingType(ScrollingType type)
{
    if (Objects* const objects = d->objects())
        objects->setTextScrollingType(d->objectId, int(type));
}

void TextPresenter::selectScrollingSpeed(float speed)
{
    if (Objects* const objects = d->objects())
        objects->setTextScrollingSpeed(d->objectId, speed);
}

} // namespace ui::tools::draw
