/*
 * Builds the snapshot settings page: a files section on top, then a separator and a list of
 * shutter delays. A chosen delay goes from the list item's data straight into the settings, and
 * the list is selected from the settings again whenever it is refilled. Texts and theme are each
 * applied by one method that runs once during construction and again on a language or theme
 * change, and both pass the call on to the files section.
 */
#include "ui/settings/view/snapshots_view.h"

#include "core/facade/settings.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/settings/tab_bar/tab_bar_header.h"
#include "ui/settings/view/common/output_files_section.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

namespace ui::settings::view {

namespace {

// One entry of the delay list. The text is the untranslated source string; it is translated only
// when the list is filled, so the table can be constant and still follow a language change.
struct DelayChoice
{
    int milliseconds;
    char const* text;
};

// The translation context here has to match the one retranslate() looks the texts up in, or they
// would stay untranslated.
DelayChoice const kDelayChoices[] = {
    {0, QT_TRANSLATE_NOOP("SettingsDialog", "Immediate")},
    {3000, QT_TRANSLATE_NOOP("SettingsDialog", "3 seconds")},
    {5000, QT_TRANSLATE_NOOP("SettingsDialog", "5 seconds")},
};

} // namespace

class Snapshots::Impl : public QObject
{
public:
    // Both header and settings are used unchecked, so neither may be null.
    Impl(Snapshots* owner, ui::settings::tab_bar::Header* header, core::facade::Settings* settings)
        : header(header), settings(settings),
          files(new common::OutputFilesSection(owner, settings, core::facade::Settings::OutputFiles::Snapshots, {})),
          delayLabel(new ui::controls::PlainText()), delays(new ui::controls::ComboBox(false, owner)),
          separator(new ui::controls::Separator(owner))
    {
        delays->setObjectName(QStringLiteral("shutterDelay"));
        delays->setFixedHeight(30_dpy);
        separator->setFixedHeight(1_dpy);

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(16_dpx, 10_dpy, 16_dpx, 16_dpy);
        layout->setSpacing(0);
        files->addTo(layout);
        layout->addSpacing(16_dpy);
        layout->addWidget(separator);
        layout->addSpacing(16_dpy);
        layout->addWidget(delayLabel, 0, Qt::AlignLeft);
        layout->addSpacing(4_dpy);
        layout->addWidget(delays);
        layout->addStretch(1);

        // Fills the list before activated is connected, so the first fill cannot write a delay to
        // the settings.
        retranslate();
        connect(delays, &ui::controls::ComboBox::activated, this,
                [this](int index) { this->settings->setSnapshotDelay(delays->itemData(index).toInt()); });
        header->addBackButton();
        connect(header, &ui::settings::tab_bar::Header::backClicked, owner, &Snapshots::backRequested);
        if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { onThemeChanged(); });
        // The signal reports later changes only, so the current theme is applied once by hand.
        onThemeChanged();
    }

    void retranslate()
    {
        header->setText(QCoreApplication::translate("SettingsDialog", "Snapshot Settings"));
        // Refilling drops the selection, so it is looked up again from the stored delay below.
        delays->clear();
        for (DelayChoice const& choice : kDelayChoices)
            delays->addItem(QCoreApplication::translate("SettingsDialog", choice.text), choice.milliseconds);
        // For a stored 5000, findData() gives 2 and "5 seconds" is selected. A value outside the
        // table, such as 4000, gives -1, which is raised to 0, so "Immediate" is shown while the
        // stored value stays as it was.
        delays->setCurrentIndex(std::max(0, delays->findData(settings->snapshotDelay())));
        delayLabel->setText(QCoreApplication::translate("SettingsDialog", "Shutter Delay and Sound"));
        files->retranslate();
    }

    void onThemeChanged()
    {
        // Done before the theme check, so the files section is told even when there is no current
        // theme.
        files->onThemeChanged();
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        // Works on a copy of the theme's font, so the size and weight set here stay with this
        // label.
        QFont font = theme->titleFont();
        font.setPixelSize(12_dpy);
        font.setWeight(QFont::Medium);
        delayLabel->setFont(font);
        delayLabel->setTextColor(theme->text().color(ui::common::State(0, ui::common::VisualState::pressed)));
        separator->setFillColor(theme->backgroundDark());
        separator->setBackgroundColor(theme->backgroundDark());
    }

    ui::settings::tab_bar::Header* const header;
    core::facade::Settings* const settings;
    common::OutputFilesSection* const files;
    ui::controls::PlainText* const delayLabel;
    ui::controls::ComboBox* const delays;
    ui::controls::Separator* const separator;
};

Snapshots::Snapshots(ui::settings::tab_bar::Header* header, core::facade::Settings* settings, QWidget* parent)
    : ui::settings::ViewWidget(parent), d(std::make_unique<Impl>(this, header, settings))
{}

Snapshots::~Snapshots() = default;

common::OutputFilesSection* Snapshots::filesSection() const
{
    return d->files;
}

ui::controls::ComboBox* Snapshots::delayList() const
{
    return d->delays;
}

void Snapshots::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    QWidget::changeEvent(event);
}

} // namespace ui::settings::view

#include "moc_snapshots_view.cpp"
