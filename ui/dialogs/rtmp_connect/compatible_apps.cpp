/*
 * Shows a page browser that is built only when the widget is first shown, and keeps the caption of
 * a borrowed title bar translated. The constructor prepares an empty layout and the caption; the
 * first show event creates the browser and puts it into that layout.
 */
#include "ui/dialogs/rtmp_connect/compatible_apps.h"

#include "libcore/log/log_wrapper.h"
#include "ui/common/types/dpi.h"
#include "ui/connect_tab/webkit_browser.h"
#include "ui/dialogs/header.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace ui::dialogs::rtmp_connect {

struct CompatibleApps::Private
{
    CompatibleApps* tab = nullptr;
    // Guarded, because the title bar may be destroyed before this tab; it then reads as null and
    // retranslate() skips it.
    QPointer<ui::dialogs::Header> header;
    ui::connect_tab::WebkitBrowser* browser = nullptr;
    QVBoxLayout* layout = nullptr;

    void retranslate()
    {
        if (header)
            header->setText(QCoreApplication::translate("Mix", "Compatible Apps and Websites"));
    }
};

CompatibleApps::CompatibleApps(ui::dialogs::Header* header) : QWidget(nullptr), d(std::make_unique<Private>())
{
    d->tab = this;
    d->header = header;
    d->layout = new QVBoxLayout(this);
    d->layout->setContentsMargins(16_dpx, 0, 16_dpx, 0);
    d->layout->setSpacing(0);
    d->retranslate();
}

CompatibleApps::~CompatibleApps() = default;

void CompatibleApps::showEvent(QShowEvent* event)
{
    // Show events come again at later showings, so this check keeps the one browser.
    if (!d->browser) {
        VZ_LOG(P7::Info, vz::log::Channel::Ui) << "Compatible apps web kit initializing started";
        d->browser = new ui::connect_tab::WebkitBrowser(nullptr);
        // Adding it to the layout also makes the tab its parent and owner.
        d->layout->addWidget(d->browser, 1);
        VZ_LOG(P7::Info, vz::log::Channel::Ui) << "Compatible apps web kit initializing finished";
    }
    QWidget::showEvent(event);
}

void CompatibleApps::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    QWidget::changeEvent(event);
}

} // namespace ui::dialogs::rtmp_connect
