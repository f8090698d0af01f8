/*
 * Shows an icon over a caption for the current selection type and turns a left press and its
 * release into clicked(). The setters store the type or the state in Impl and then call
 * updateContent(), the one place where caption and icon are derived from them. Retranslation goes
 * through the same method, so the caption is looked up again in the new language.
 */
#include "ui/dialogs/video_overlay/view_type/preset_selection_button.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/helpers/widget_impl_base.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace ui::dialogs::video_overlay::view_type {

class PresetSelectionButton::Impl : public ui::WidgetImplBase
{
public:
    explicit Impl(PresetSelectionButton* owner)
        : owner(owner), icon(new ui::controls::SvgIconWidget(owner)), text(new ui::controls::PlainText(owner))
    {
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addStretch();
        layout->addSpacing(6_dpy);
        layout->addWidget(icon, 0, Qt::AlignHCenter);
        layout->addSpacing(8_dpy);
        layout->addWidget(text, 0, Qt::AlignHCenter);
        layout->addStretch();
        // Needed here because setSelectionType() ignores a type equal to the initial Live, so
        // nothing else would fill in the first caption and icon.
        updateContent();
        updateTheme();
    }

    // Brings caption, icon and icon state in line with the fields; it may be called at any time
    // and as often as wanted.
    void updateContent()
    {
        switch (type) {
        case SelectionType::Live:
            caption = QCoreApplication::translate("PresetsTab", "Live");
            key = QStringLiteral("dialogs/video_overlay/cam");
            break;
        case SelectionType::Webcam:
            caption = QCoreApplication::translate("PresetsTab", "Webcam");
            key = QStringLiteral("dialogs/video_overlay/cam");
            break;
        case SelectionType::Presets:
            caption = QCoreApplication::translate("SettingsDialog", "Presets");
            key = QStringLiteral("dialogs/video_overlay/presets_small");
            break;
        // A value outside the enumeration leaves both caption and icon key empty.
        default:
            caption.clear();
            key.clear();
            break;
        }
        text->setText(caption);
        // The icon path is set only when it differs from the last one set. Going from Live to
        // Webcam changes the caption but keeps the same key, so setPath() is skipped; going on to
        // Presets calls it.
        if (key != shownKey) {
            icon->setPath(key);
            shownKey = key;
        }
        // Outside the check above, since activateState() changes the state while the key stays the
        // same.
        icon->setState(state);
    }

    void retranslateUI() override { updateContent(); }

    void updateTheme() override
    {
        std::shared_ptr<ui::common::theme::Theme> const theme = currentTheme();
        if (!theme)
            return;
        QFont font = theme->textFont();
        font.setPixelSize(12_dpy);
        text->setFont(font);
        text->setTextColor(theme->text().hover(0));
    }

    PresetSelectionButton* const owner;
    SelectionType type = SelectionType::Live;
    bool pressed = false;
    ui::common::State state{0, ui::common::VisualState::normal};
    ui::controls::SvgIconWidget* const icon;
    ui::controls::PlainText* const text;
    QString caption;
    QString key;
    // The key last given to the icon; empty at first, so the first update sets the path.
    QString shownKey;
};

PresetSelectionButton::PresetSelectionButton(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {}

PresetSelectionButton::~PresetSelectionButton() = default;

void PresetSelectionButton::setSelectionType(SelectionType type)
{
    if (type == d->type)
        return;
    d->type = type;
    d->updateContent();
}

SelectionType PresetSelectionButton::currentSelectionType() const
{
    return d->type;
}

void PresetSelectionButton::activateState(int id)
{
    // Replaces the id only and carries the visual state over.
    d->state = ui::common::State(id, d->state.visualState());
    d->updateContent();
}

int PresetSelectionButton::activatedStateId() const
{
    return d->state.id();
}

QString PresetSelectionButton::caption() const
{
    return d->caption;
}

QString PresetSelectionButton::iconKey() const
{
    return d->key;
}

void PresetSelectionButton::mousePressEvent(QMouseEvent* event)
{
    // Handled without the base class, which would ignore the event and let it travel on to the
    // parent. Other buttons do take that way.
    if (event->button() == Qt::LeftButton) {
        d->pressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PresetSelectionButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Wherever the release happens: the press chose the button.
    if (d->pressed) {
        // Cleared before the signal, so a slot that runs its own event loop does not find the
        // press still pending.
        d->pressed = false;
        event->accept();
        emit clicked();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace ui::dialogs::video_overlay::view_type

#include "moc_preset_selection_button.cpp"
