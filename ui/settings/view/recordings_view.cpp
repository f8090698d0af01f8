#include "ui/settings/view/recordings_view.h"

#include "core/facade/settings.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/settings/tab_bar/tab_bar_header.h"
#include "ui/settings/view/codec/settings_widget.h"
#include "ui/settings/view/common/output_files_section.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

namespace ui::settings::view {

using Format = core::facade::Settings::RecordingFormat;

class Recordings::Impl : public QObject
{
public:
    Impl(Recordings* owner, ui::settings::tab_bar::Header* header, core::facade::Settings* settings)
        : header(header), settings(settings),
          files(new common::OutputFilesSection(owner, settings, core::facade::Settings::OutputFiles::Recordings,
                                               {true, 17, 5, 4})),
          formatLabel(new ui::controls::PlainText()), formats(new ui::controls::ComboBox(false, owner)),
          separator(new ui::controls::Separator(owner)),
          encoder(new codec::SettingsWidget(&settings->recordingEncoder(), true, false, 16_dpy))
    {
        encoder->setObjectName(QStringLiteral("recordingEncoder"));
        formats->setObjectName(QStringLiteral("recordingFormat"));
        formats->setFixedHeight(30_dpy);
        separator->setFixedHeight(1_dpy);

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(16_dpx, 10_dpy, 16_dpx, 16_dpy);
        layout->setSpacing(0);
        files->addTo(layout);
        layout->addSpacing(16_dpy);
        layout->addWidget(separator);
        layout->addSpacing(16_dpy);
        formatBlock = new QVBoxLayout;
        formatBlock->setSpacing(0);
        formatBlock->setContentsMargins(0, 0, 0, 0);
        formatBlock->setAlignment(Qt::AlignTop);
        formatBlock->addWidget(formatLabel, 0, Qt::AlignLeft);
        formatBlock->addSpacing(5_dpy);
        formatBlock->addWidget(formats);
        formatBlock->addSpacing(16_dpy);
        formatBlock->addWidget(encoder);
        layout->addLayout(formatBlock);
        layout->addStretch(1);

        retranslate();
        connect(formats, &ui::controls::ComboBox::activated, this, [this](int index) {
            Format const format = static_cast<Format>(formats->itemData(index).toInt());
            enableEncoder(format);
            this->settings->setRecordingFormat(format);
        });
        header->addBackButton();
        connect(header, &ui::settings::tab_bar::Header::backClicked, owner, &Recordings::backRequested);
        if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { onThemeChanged(); });
        onThemeChanged();
    }

    // A GIF has no bitrates: the encoder block is off while it is chosen.
    void enableEncoder(Format format) { encoder->setEnabled(format != Format::Gif); }

    void retranslate()
    {
        header->setText(QCoreApplication::translate("SettingsDialog", "Recording Settings"));
        formatLabel->setText(QCoreApplication::translate("SettingsDialog", "Recording Format"));
        files->retranslate();
        formats->clear();
        formats->addItem(QCoreApplication::translate("SettingsDialog", "MP4"), int(Format::Mp4));
        formats->addItem(QCoreApplication::translate("SettingsDialog", "GIF"), int(Format::Gif));
        Format const stored = settings->recordingFormat();
        formats->setCurrentIndex(std::max(0, formats->findData(int(stored))));
        enableEncoder(stored);
    }

    void onThemeChanged()
    {
        files->onThemeChanged();
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        QFont font = theme->titleFont();
        font.setPixelSize(12_dpy);
        font.setWeight(QFont::Medium);
        formatLabel->setFont(font);
        formatLabel->setTextColor(theme->text().color(ui::common::State(0, ui::common::VisualState::pressed)));
        separator->setFillColor(theme->backgroundDark());
        separator->setBackgroundColor(theme->backgroundDark());
    }

    ui::settings::tab_bar::Header* const header;
    core::facade::Settings* const settings;
    common::OutputFilesSection* const files;
    ui::controls::PlainText* const formatLabel;
    ui::controls::ComboBox* const formats;
    ui::controls::Separator* const separator;
    // The encoder's bitrates, under the format list; stored at once, without the sound quality of VBR.
    codec::SettingsWidget* const encoder;
    QVBoxLayout* formatBlock = nullptr;
};

Recordings::Recordings(ui::settings::tab_bar::Header* header, core::facade::Settings* settings, QWidget* parent)
    : ui::settings::ViewWidget(parent), d(std::make_unique<Impl>(this, header, settings))
{}

Recordings::~Recordings() = default;

common::OutputFilesSection* Recordings::filesSection() const
{
    return d->files;
}

ui::controls::ComboBox* Recordings::formatList() const
{
    return d->formats;
}

QWidget* Recordings::encoderBlock() const
{
    return d->encoder;
}

void Recordings::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    QWidget::changeEvent(event);
}

} // namespace ui::settings::view

#include "moc_recordings_view.cpp"
