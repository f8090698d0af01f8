/*
 * Shows one found video: setInfo stores the Info and spreads it over the thumbnail and two text
 * labels, and info() hands back a copy of what is stored. The one field changed from within the
 * page is the quality; the thumbnail's qualityChanged writes it into the stored Info, so nothing
 * has to be collected when info() is called.
 */
#include "ui/dialogs/youtube/info_widget.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/youtube/thumbnail.h"

#include <QHBoxLayout>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::dialogs::youtube {

class InfoWidget::Impl : public QObject
{
public:
    void updateTheme()
    {
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        QColor const color = theme->text().color(ui::common::State(0, ui::common::VisualState::normal));
        QFont titleFont = theme->titleFont();
        titleFont.setPixelSize(13_dpy);
        titleFont.setWeight(QFont::Medium);
        title->setFont(titleFont);
        QFont textFont = theme->textFont();
        textFont.setPixelSize(12_dpy);
        description->setFont(textFont);
        title->setTextColor(color);
        description->setTextColor(color);
    }

    Info info;
    Thumbnail* thumbnail = nullptr;
    ui::controls::PlainText* title = nullptr;
    ui::controls::PlainText* description = nullptr;
};

InfoWidget::InfoWidget(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    d->thumbnail = new Thumbnail(this);
    d->thumbnail->setFixedSize(139_dpx, 97_dpy);
    d->title = new ui::controls::PlainText(this);
    d->title->setWordWrap(true);
    d->description = new ui::controls::PlainText(this);
    d->description->setWordWrap(true);

    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(30_dpx, 30_dpx, 30_dpx, 30_dpx);
    layout->setSpacing(0);
    layout->addWidget(d->thumbnail, 0, Qt::AlignTop);
    layout->addSpacing(20_dpx);
    auto* const texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    texts->addWidget(d->title);
    texts->addSpacing(8_dpx);
    texts->addWidget(d->description);
    texts->addStretch();
    layout->addLayout(texts);

    connect(d->thumbnail, &Thumbnail::qualityChanged, d.get(), [this] { d->info.quality = d->thumbnail->quality(); });
    if (auto* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, d.get(), [this] { d->updateTheme(); });
    d->updateTheme();
}

InfoWidget::~InfoWidget() = default;

void InfoWidget::setInfo(Info const& info)
{
    // Stored before the thumbnail is touched: should a setter below raise qualityChanged, the
    // handler writes into the new info instead of one about to be replaced.
    d->info = info;
    setTitle(info.title);
    setDescription(info.description);
    d->thumbnail->setThumbnail(info.thumbnail);
    // A negative duration is shown as 0; cast straight to a 32-bit unsigned, -1 would become
    // 4294967295.
    d->thumbnail->setDuration(unsigned(std::max(0, info.duration)));
    d->thumbnail->setQuality(info.quality);
}

Info InfoWidget::info() const
{
    return d->info;
}

// Changes the label and its tooltip, not the stored info: after a direct call info() still gives
// the title from the last setInfo.
void InfoWidget::setTitle(QString const& title)
{
    d->title->setText(title);
    d->title->setToolTip(title);
}

void InfoWidget::setDescription(QString const& html)
{
    // A throwaway document does the parsing: Tom &amp; Jerry comes out as Tom & Jerry. The stored
    // info keeps the HTML as it came.
    QTextDocument document;
    document.setHtml(html);
    d->description->setText(document.toPlainText());
}

Thumbnail* InfoWidget::thumbnail() const
{
    return d->thumbnail;
}

} // namespace ui::dialogs::youtube

#include "moc_info_widget.cpp"
