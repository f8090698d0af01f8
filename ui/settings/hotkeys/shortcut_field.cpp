/*
 * Shows one shortcut's combination and turns key presses into requests to the shortcut manager.
 * Impl registers with the native keyboard controller, and both of its callbacks end in take, which
 * filters the key and offers it to the manager. The answer drives the warning icon and the border,
 * while new text arrives separately through shortcutSequenceChanged. Gaining or losing focus takes
 * or releases the token that disables global shortcuts, and refreshes hint, colours and error.
 * Colours fade through two animations whose every change repaints the field.
 */
#include "ui/settings/hotkeys/shortcut_field.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/text_renderers/plain_text_renderer.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/tooltip/tooltip.h"
#include "ui/helpers/animation/color.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/platform/keyboard/native_keyboard_sequence_controller.h"
#include "ui/settings/hotkeys/hotkey_warning.h"
#include "ui/shortcuts/shortcut.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace ui::settings::view::hotkeys {

namespace {

// The keypad flag is left out on purpose of the result: Qt counts it among the modifiers, but it
// tells where a key sits, not what is held down.
constexpr int kFieldModifierMask = int(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
constexpr int kFieldAnimationMs = 200;

bool isModifierKeyAlone(int key)
{
    // The modifier bits are cleared first, since pressing Ctrl may arrive as Key_Control together
    // with the Ctrl modifier.
    switch (key & ~int(Qt::KeyboardModifierMask)) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
        return true;
    default:
        return false;
    }
}

} // namespace

class ShortcutField::Impl : public WidgetImplBase, public ui::platform::shortcuts::IShortcutCallback
{
public:
    Impl(ShortcutField* owner, shortcuts::AppShortcutManager& manager, shortcuts::AppShortcut shortcut, EditMode mode)
        : owner(owner), manager(manager), shortcut(shortcut), mode(mode), hint(Qt::BottomEdge, owner),
          background(Qt::transparent), border(Qt::transparent), warning(new HotkeyWarning)
    {
        owner->setFixedSize(120_dpx, 30_dpy);
        owner->setFocusPolicy(Qt::StrongFocus);
        owner->setAttribute(Qt::WA_Hover);
        // update has several overloads; qOverload<>() picks the one without arguments.
        connect(&background, &ui::helpers::animation::Color::changed, owner, qOverload<>(&QWidget::update));
        connect(&border, &ui::helpers::animation::Color::changed, owner, qOverload<>(&QWidget::update));
        connect(warning, &HotkeyWarning::hoverChanged, this, &Impl::updateHint);
        manager.nativeSequenceController()->registerCallback(this);
        // Later sequences come by signal, which tells of changes only, so the first one is fetched
        // here.
        showSequence(manager.sequenceOfShortcut(shortcut));
        connect(&manager, &shortcuts::AppShortcutManager::shortcutSequenceChanged, this,
                [this](shortcuts::AppShortcut changed, QKeySequence const&, QKeySequence const& now) {
                    if (changed != this->shortcut)
                        return;
                    showSequence(now);
                    refreshError();
                });
        connect(&manager, &shortcuts::AppShortcutManager::globalChanged, this, [this](shortcuts::AppShortcut changed) {
            if (changed == this->shortcut)
                refreshError();
        });
        // Hidden explicitly, or it would appear together with the field; showError shows it when
        // there is an error. The layout below makes it the field's child.
        warning->hide();
        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(0, 0, 8_dpx, 0);
        layout->addWidget(warning, 0, Qt::AlignRight | Qt::AlignVCenter);
        retranslateUI();
        updateTheme();
    }

    ~Impl() override
    {
        // The controller holds a plain pointer to this object, so it must be told before the
        // object is gone.
        manager.nativeSequenceController()->unregisterCallback(this);
        disabler.reset();
    }

    bool onKeySequence(QKeySequence const& sequence) override { return take(sequence); }

    // A combination another window's grab would otherwise take: one of our own global hot keys pressed while the
    // field has the focus reaches the program through the root window, and is the user's new choice all the same.
    bool onGlobalHotkey(QKeySequence const& sequence) override { return take(sequence); }

    // Returns true when the key is used up here, also when the manager refuses it, and false when
    // it is none of this field's business. Every field registers with the controller, so the focus
    // test is what singles out the one being edited.
    bool take(QKeySequence const& sequence)
    {
        if (sequence.isEmpty() || !owner->hasFocus())
            return false;
        // Qt puts modifiers in the bits from ShiftModifier (0x02000000) up and key codes below. F5
        // is 0x01000034 and falls under that bound; Ctrl+F5 is 0x05000034 and passes it.
        int const key = sequence[0];
        // A key without modifiers is neither taken nor kept from the rest of the program.
        if (static_cast<unsigned>(key) < static_cast<unsigned>(Qt::ShiftModifier))
            return false;
        // Ctrl on its own is only the start of a combination: it is used up and nothing is stored,
        // until Ctrl+K, say, arrives as a whole.
        if (mode == EditMode::Combination && isModifierKeyAlone(key))
            return true;
        int const modifiers = key & kFieldModifierMask;
        // Ctrl+Shift+5 is offered whole in Combination mode and as Ctrl+Shift in ModifiersOnly
        // mode. Without its keypad flag, a 5 from the keypad gives the same sequence as the one in
        // the digit row.
        QKeySequence const offered(mode == EditMode::Combination ? (key & ~int(Qt::KeypadModifier)) : modifiers);
        // The text is not touched here. It changes only when the manager reports a new sequence,
        // so after a refusal the old combination stays on show.
        showError(manager.setSequenceForShortcut(shortcut, offered));
        return true;
    }

    void showError(shortcuts::AppShortcutError error)
    {
        if (error == shown)
            return;
        // Set before refreshColours, which reads it to choose the error colours.
        shown = error;
        refreshColours();
        warning->setError(error);
        warning->setVisible(error != shortcuts::NoError);
    }

    // Replaces the outcome of the last attempt with the state of the stored sequence, so a refused
    // combination's warning does not outlast its cause.
    void refreshError() { showError(manager.errorStateOf(shortcut)); }

    void showSequence(QKeySequence const& sequence)
    {
        // An empty sequence at the start equals the default onShow and returns here, with the text
        // still empty.
        if (sequence == onShow)
            return;
        onShow = sequence;
        sequenceText.setText(shortcuts::keySequenceToString(sequence));
        owner->update();
    }

    // Serves both focus events by asking for the present state. The token is taken once and held
    // until the focus goes; keeping it longer would leave the shortcuts disabled.
    void focusChanged()
    {
        if (owner->hasFocus()) {
            if (!disabler)
                disabler = manager.disableGlobalShortcuts();
        } else {
            disabler.reset();
        }
        updateHint();
        refreshColours();
        refreshError();
    }

    // The warning has a balloon of its own on the same edge, so the hint gives way while the
    // pointer is over the icon.
    void updateHint() { hint.setVisible(owner->hasFocus() && !warning->underMouse()); }

    void refreshColours()
    {
        // Index 1 stands for an error and 0 for none; the focus is expressed as the pressed look.
        ui::common::State const state(shown != shortcuts::NoError ? 1 : 0, owner->hasFocus()
                                                                               ? ui::common::VisualState::pressed
                                                                               : ui::common::VisualState::normal);
        border.transToColor(borderTable.color(state), kFieldAnimationMs);
        background.transToColor(backgroundTable.color(state), kFieldAnimationMs);
    }

    void paint()
    {
        QPainter painter(owner);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor const borderColour = border.currentColor();
        double const borderWidth = 2_dpx;
        if (borderColour.alpha() != 0)
            painter.setPen(QPen(borderColour, borderWidth));
        else
            painter.setPen(Qt::NoPen);
        painter.setBrush(background.currentColor());
        // Inset by half the border, since a pen draws to both sides of its line. With a width of
        // 120 and a border of 2 the frame runs from 1 to 119, and the stroke fills 0 to 120.
        QRectF const frame(borderWidth / 2, double(2_dpy) / 2, owner->width() - borderWidth,
                           owner->height() - double(2_dpy));
        painter.drawRoundedRect(frame, 6_dpx, 6_dpy);
        if (sequenceText.text().isEmpty())
            return;
        int const textWidth = owner->width() - 11_dpx;
        QSize const size = sequenceText.boundingSize(textWidth);
        int const top = owner->height() / 2 - size.height() / 2;
        sequenceText.render(&painter, QRect(11_dpx, top, size.width(), size.height()));
        if (!additionalText.text().isEmpty()) {
            QSize const more = additionalText.boundingSize(textWidth);
            // Starts where the combination ends: a sequence 40 wide puts it at 40 + 11 = 51, on
            // the same top line.
            additionalText.render(&painter, QRect(size.width() + 11_dpx, top, more.width(), more.height()));
        }
    }

    void retranslateUI() override
    {
        hint.setTooltip(mode == EditMode::ModifiersOnly
                            ? QCoreApplication::translate(
                                  "HotkeySettingsPage",
                                  "Only Ctrl, Alt, Meta, Shift and their combinations are allowed for this shortcut")
                            : QCoreApplication::translate("HotkeySettingsPage", "Press a combination"));
    }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        backgroundTable = theme->controls();
        // Transparent for every state except error, so a border is seen only with a warning.
        borderTable = ui::common::ColorTable(Qt::transparent);
        borderTable.setStateColors(1, theme->warningColor());
        QFont font = theme->textFont();
        font.setPixelSize(12_dpy);
        for (ui::common::PlainTextRenderer* const text : {&sequenceText, &additionalText}) {
            text->setFont(font);
            text->setColor(theme->text().pressed(0));
        }
        // Needs the tables filled above. The update after it is for the text, whose colour changes
        // at once and starts no animation.
        refreshColours();
        owner->update();
    }

    ShortcutField* const owner;
    shortcuts::AppShortcutManager& manager;
    shortcuts::AppShortcut const shortcut;
    EditMode const mode;
    // The sequence now drawn, kept to skip needless changes of text.
    QKeySequence onShow;
    ui::common::PlainTextRenderer sequenceText;
    ui::common::PlainTextRenderer additionalText;
    // May be the answer to a refused attempt rather than the state of the stored sequence, until
    // refreshError runs.
    shortcuts::AppShortcutError shown = shortcuts::NoError;
    ui::controls::Tooltip hint;
    // Held while the field has the focus, empty otherwise.
    std::shared_ptr<shortcuts::IAppShortcutDisabler> disabler;
    ui::common::ColorTable backgroundTable;
    ui::common::ColorTable borderTable{QColor(Qt::transparent)};
    ui::helpers::animation::Color background;
    ui::helpers::animation::Color border;
    HotkeyWarning* const warning;
};

ShortcutField::ShortcutField(shortcuts::AppShortcutManager& manager, shortcuts::AppShortcut shortcut, EditMode mode,
                             QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, manager, shortcut, mode))
{}

ShortcutField::~ShortcutField() = default;

void ShortcutField::setAdditionalText(QString const& text)
{
    d->additionalText.setText(text);
    // The renderer does not belong to the widget system here, so the field asks for its own
    // repaint.
    update();
}

QString ShortcutField::sequenceText() const
{
    return d->sequenceText.text();
}

shortcuts::AppShortcutError ShortcutField::shownError() const
{
    return d->shown;
}

QString ShortcutField::hintText() const
{
    // The text is there whether or not the hint is visible at the moment.
    return d->hint.tooltip();
}

void ShortcutField::paintEvent(QPaintEvent*)
{
    d->paint();
}

void ShortcutField::focusInEvent(QFocusEvent* event)
{
    d->focusChanged();
    QWidget::focusInEvent(event);
}

void ShortcutField::focusOutEvent(QFocusEvent* event)
{
    d->focusChanged();
    QWidget::focusOutEvent(event);
}

void ShortcutField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
}

} // namespace ui::settings::view::hotkeys

#include "moc_shortcut_field.cpp"
