/*
 * Builds the strip's link, label and check box and ties them to the shortcut manager. Clicks go
 * into the manager, and the box's state comes back from it: it is worked out again after a click
 * on the box and whenever globalChanged arrives. No global flag is stored here. The public class
 * creates Impl and passes language changes on to it.
 */
#include "ui/settings/hotkeys/bottom_hotkey_page_panel.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/shortcuts/app_shortcut.h"
#include "ui/shortcuts/shortcut.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::settings::view::hotkeys {

class BottomHotkeyPagePanel::Impl : public WidgetImplBase
{
public:
    // The child widgets are made without a parent and get one when their layouts join the owner's
    // layout. The owner then deletes them, which is why plain pointers are enough here.
    Impl(BottomHotkeyPagePanel* owner, shortcuts::AppShortcutManager& manager)
        : manager(manager), separator(new controls::Separator),
          resetLink(controls::createLinkButton(QStringLiteral("common_reset_accent"), 4_dpx, QString())),
          globalLabel(new controls::PlainText),
          globalBox(new controls::CheckBox(nullptr, false, controls::CheckBox::SwitcherStyle))
    {
        owner->setFixedHeight(46_dpy);
        separator->setFixedHeight(1_dpy);
        resetLink->setObjectName(QStringLiteral("resetToDefault"));
        globalLabel->setObjectName(QStringLiteral("setAllToGlobalLabel"));
        globalBox->setObjectName(QStringLiteral("setAllToGlobal"));
        connect(resetLink, &controls::FlatButton::clicked, this, &Impl::resetButtonClicked);
        connect(globalBox, &controls::CheckBox::clicked, this, &Impl::globalCheckboxClicked);

        auto* const left = new QHBoxLayout;
        left->setContentsMargins(0, 0, 0, 0);
        left->setSpacing(30_dpx);
        left->addWidget(resetLink, 0, Qt::AlignLeft);
        auto* const right = new QHBoxLayout;
        right->setContentsMargins(0, 0, 0, 0);
        right->setSpacing(8_dpx);
        right->addWidget(globalLabel, 0, Qt::AlignRight | Qt::AlignVCenter);
        right->addWidget(globalBox, 0, Qt::AlignRight | Qt::AlignVCenter);
        auto* const row = new QHBoxLayout;
        row->setContentsMargins(16_dpx, 0, 16_dpx, 0);
        row->setSpacing(0);
        row->addLayout(left);
        row->setAlignment(left, Qt::AlignLeft);
        row->addLayout(right);
        row->setAlignment(right, Qt::AlignRight);

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(separator);
        // Stretch 1 gives the row all the height the separator leaves: 46 - 1 = 45 units at a
        // scale of one.
        layout->addLayout(row, 1);
        retranslateUI();

        connect(&manager, &shortcuts::AppShortcutManager::globalChanged, this, &Impl::updateCheckboxChecked);
        // The signal tells of changes only, so the starting state has to be read once by hand.
        updateCheckboxChecked();
        updateTheme();
    }

    void retranslateUI() override
    {
        resetLink->setText(QCoreApplication::translate("HotkeySettingsPage", "Reset to default"));
        globalLabel->setText(QCoreApplication::translate("HotkeySettingsPage", "Set all to Global"));
    }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        QFont font = theme->textFont();
        font.setPixelSize(12_dpy);
        globalLabel->setFont(font);
        globalLabel->setTextColor(theme->text().color(common::State(0, common::VisualState::pressed)));
        separator->setFillColor(theme->backgroundMiddle());
    }

    // Leaves the box alone; if the reset changes a global flag, the box follows through
    // globalChanged.
    void resetButtonClicked() { manager.resetAllShortcuts(); }

    void globalCheckboxClicked()
    {
        // Read once, before the loop. A globalChanged sent during the loop runs
        // updateCheckboxChecked, which may flip the box: with two shortcuts going from off to on,
        // the box would read unchecked after the first, and the second would then be given false.
        bool const global = globalBox->isChecked();
        for (shortcuts::AppShortcut const shortcut : shortcuts::allAppShortcuts())
            manager.setGlobal(shortcut, global);
        // setGlobal can refuse a shortcut. The box is then unchecked again, while the shortcuts
        // that were accepted stay global.
        updateCheckboxChecked();
    }

    void updateCheckboxChecked()
    {
        auto const& all = shortcuts::allAppShortcuts();
        // One shortcut that is not global is enough to uncheck the box; an empty list would count
        // as all global.
        globalBox->setChecked(std::all_of(
            all.begin(), all.end(), [this](shortcuts::AppShortcut shortcut) { return manager.isGlobal(shortcut); }));
    }

    shortcuts::AppShortcutManager& manager;
    controls::Separator* const separator;
    controls::FlatButton* const resetLink;
    controls::PlainText* const globalLabel;
    controls::CheckBox* const globalBox;
};

BottomHotkeyPagePanel::BottomHotkeyPagePanel(shortcuts::AppShortcutManager& manager, QWidget* parent)
    : SimpleColoredWidget(parent), d(std::make_unique<Impl>(this, manager))
{}

BottomHotkeyPagePanel::~BottomHotkeyPagePanel() = default;

void BottomHotkeyPagePanel::changeEvent(QEvent* event)
{
    // The texts are set from code, so a new language shows only once they are translated again.
    if (event->type() == QEvent::LanguageChange)
        d->retranslateUI();
    SimpleColoredWidget::changeEvent(event);
}

} // namespace ui::settings::view::hotkeys

#include "moc_bottom_hotkey_page_panel.cpp"
