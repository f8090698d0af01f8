/*
 * Lays out one shortcut's row and links its controls to the shortcut manager. The reset button and
 * the global box write to the manager. The box is set again from globalChanged, while the field
 * listens to the manager by itself and needs no word from the row. Title, additional widget and
 * additional text come from the caller through the setters.
 */
#include "ui/settings/hotkeys/shortcut_edit_widget.h"

#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/check_box.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/settings/hotkeys/shortcut_field.h"
#include "ui/shortcuts/shortcut.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui::settings::view::hotkeys {

class ShortcutEditWidget::Impl : public WidgetImplBase
{
public:
    // The list of tied keys picks the field's mode once, for the row's whole life. A shortcut with
    // none gets a field for full combinations; one tied to the digits, say, gets a field that
    // takes modifiers alone.
    Impl(ShortcutEditWidget* owner, shortcuts::AppShortcutManager& manager, shortcuts::AppShortcut shortcut)
        : owner(owner), manager(manager), shortcut(shortcut), title(new ui::controls::PlainText(owner)),
          reset(new ui::controls::IconedButton(QStringLiteral("common_reset"), owner)),
          global(new ui::controls::CheckBox(nullptr, false, ui::controls::CheckBox::SwitcherStyle)),
          globalCarrier(new QWidget(owner)),
          field(new ShortcutField(
              manager, shortcut,
              shortcuts::tiedKeysTo(shortcut).empty() ? EditMode::Combination : EditMode::ModifiersOnly, owner)),
          additionalLayout(new QHBoxLayout)
    {
        owner->setObjectName(shortcuts::programNameOfShortcut(shortcut));
        field->setObjectName(QStringLiteral("field"));
        reset->setObjectName(QStringLiteral("reset"));
        global->setObjectName(QStringLiteral("global"));
        reset->setCursor(Qt::PointingHandCursor);
        // A click on the button leaves the keyboard focus where it is, so a field being edited
        // stays in editing.
        reset->setFocusPolicy(Qt::NoFocus);
        QSizePolicy keep = reset->sizePolicy();
        // The hidden button keeps its place; without this the row's contents would shift each time
        // the pointer came or went.
        keep.setRetainSizeWhenHidden(true);
        reset->setSizePolicy(keep);
        reset->hide();
        global->setChecked(manager.isGlobal(shortcut));
        auto* const carrierLayout = new QHBoxLayout(globalCarrier);
        carrierLayout->setContentsMargins(0, 0, 0, 0);
        carrierLayout->setSpacing(8_dpx);
        // The box was made without a parent and gets the carrier as its parent here.
        carrierLayout->addWidget(global);

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(title, 0, Qt::AlignLeft);
        layout->addSpacing(4_dpy);
        auto* const row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(field);
        // Empty until setAdditionalWidget fills it, which keeps the place between field and reset
        // button ready.
        additionalLayout->setContentsMargins(0, 0, 0, 0);
        row->addLayout(additionalLayout);
        row->addSpacing(8_dpx);
        row->addWidget(reset);
        // Takes up the spare width and so pushes the global box to the right edge.
        row->addStretch(1);
        row->addWidget(globalCarrier);
        layout->addLayout(row);

        // Members are reached through this-> in these handlers because the constructor's
        // parameters have the same names and are not captured.
        connect(reset, &ui::controls::IconedButton::clicked, this,
                [this] { this->manager.setDefaultSequenceFor(this->shortcut); });
        // The click has already changed the box, so a refusal has to undo it: if setGlobal answers
        // EmptyGlobalSequence, for instance, the box goes back to unchecked.
        connect(global, &ui::controls::CheckBox::clicked, this, [this] {
            if (this->manager.setGlobal(this->shortcut, global->isChecked()) != shortcuts::NoError)
                global->setChecked(false);
        });
        // The signal names the shortcut that changed, and each row picks out its own. This also
        // carries over changes made elsewhere, such as by the page's "Set all to Global" box.
        connect(&manager, &shortcuts::AppShortcutManager::globalChanged, this, [this](shortcuts::AppShortcut changed) {
            if (changed == this->shortcut)
                global->setChecked(this->manager.isGlobal(changed));
        });
        retranslateUI();
        updateTheme();
    }

    void retranslateUI() override
    {
        reset->setToolTip(QCoreApplication::translate("Mix", "Reset"));
        globalCarrier->setToolTip(
            QCoreApplication::translate("HotkeySettingsPage", "Enable/disable hotkeys system-wide"));
    }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        QFont font = theme->titleFont();
        font.setPixelSize(12_dpy);
        font.setWeight(57);
        title->setFont(font);
        title->setTextColor(theme->text().pressed(0));
    }

    ShortcutEditWidget* const owner;
    // Must outlive the row: the field is a child widget, destroyed after this Impl, and its
    // destructor still calls the manager.
    shortcuts::AppShortcutManager& manager;
    shortcuts::AppShortcut const shortcut;
    ui::controls::PlainText* const title;
    ui::controls::IconedButton* const reset;
    ui::controls::CheckBox* const global;
    QWidget* const globalCarrier;
    ShortcutField* const field;
    // Null while there is none. setAdditionalWidget deletes it, so callers must not delete it
    // themselves.
    QWidget* additional = nullptr;
    QHBoxLayout* const additionalLayout;
};

ShortcutEditWidget::ShortcutEditWidget(shortcuts::AppShortcutManager& manager, shortcuts::AppShortcut shortcut,
                                       QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, manager, shortcut))
{}

ShortcutEditWidget::~ShortcutEditWidget() = default;

shortcuts::AppShortcut ShortcutEditWidget::shortcut() const
{
    return d->shortcut;
}

void ShortcutEditWidget::setTitle(QString const& title)
{
    d->title->setText(title);
}

QString ShortcutEditWidget::title() const
{
    return d->title->text();
}

void ShortcutEditWidget::setAdditionalWidget(QWidget* widget)
{
    // The old widget goes before the argument is looked at, so passing null simply clears the
    // place.
    if (d->additional) {
        d->additionalLayout->removeWidget(d->additional);
        delete d->additional;
        d->additional = nullptr;
    }
    if (!widget)
        return;
    d->additional = widget;
    // The layout also makes the widget a child of the row, which from then on owns it.
    d->additionalLayout->addWidget(widget);
}

QWidget* ShortcutEditWidget::additionalWidget() const
{
    return d->additional;
}

void ShortcutEditWidget::setAdditionalText(QString const& text)
{
    // Drawn inside the field, unlike the additional widget, which stands beside it.
    d->field->setAdditionalText(text);
}

ShortcutField* ShortcutEditWidget::field() const
{
    return d->field;
}

void ShortcutEditWidget::enterEvent(QEvent* event)
{
    // Qt sends the row no leave event when the pointer moves on to one of its children, so the
    // button stays visible while the pointer travels to it.
    d->reset->show();
    QWidget::enterEvent(event);
}

void ShortcutEditWidget::leaveEvent(QEvent* event)
{
    d->reset->hide();
    QWidget::leaveEvent(event);
}

void ShortcutEditWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
}

} // namespace ui::settings::view::hotkeys

#include "moc_shortcut_edit_widget.cpp"
