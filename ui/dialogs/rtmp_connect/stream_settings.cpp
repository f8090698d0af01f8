/*
 * Wraps the encoder's settings form in a page that stays empty until load() builds the form.
 * Saving works only after that, and both saving and cancelling report through completed(), leaving
 * it to the listener to change the page.
 */
#include "ui/dialogs/rtmp_connect/stream_settings.h"

#include "ui/common/types/dpi.h"
#include "ui/settings/view/codec/settings_widget.h"

#include <QVBoxLayout>

namespace ui::dialogs::rtmp_connect {

class StreamSettings::Impl : public QObject
{
public:
    Impl(StreamSettings* page, core::facade::Encoder* encoder)
        : page(page), encoder(encoder), layout(new QVBoxLayout(page))
    {
        layout->setContentsMargins(16_dpx, 10_dpy, 16_dpx, 6_dpy);
    }

    StreamSettings* const page;
    core::facade::Encoder* const encoder;
    QVBoxLayout* const layout;
    ui::settings::view::codec::SettingsWidget* form = nullptr;
};

StreamSettings::StreamSettings(core::facade::Encoder* encoder)
    : QWidget(nullptr), d(std::make_unique<Impl>(this, encoder))
{}

StreamSettings::~StreamSettings() = default;

void StreamSettings::load()
{
    // Returning early on a second call keeps what was typed. With a null encoder the form stays
    // null, so applyChanges() gives false.
    if (d->form || !d->encoder)
        return;
    // The form shows the values it was made with and stores them only when the page is saved.
    d->form = new ui::settings::view::codec::SettingsWidget(d->encoder, false, true, 15_dpy);
    d->form->setObjectName(QStringLiteral("streamEncoderForm"));
    d->layout->addWidget(d->form);
    // Takes up the spare height, so the form stays at the top.
    d->layout->addStretch(1);
}

bool StreamSettings::applyChanges()
{
    if (!d->form || !d->form->applyAllSettings())
        return false;
    // Emitted only after the values were stored.
    emit completed();
    return true;
}

void StreamSettings::cancel()
{
    emit completed();
}

ui::settings::view::codec::SettingsWidget* StreamSettings::form() const
{
    return d->form;
}

} // namespace ui::dialogs::rtmp_connect

#include "moc_stream_settings.cpp"
