/*
 * Shows one of two contents in a tile: a button with the name, or a frame with a progress icon.
 * setDownloading is the switch: it clears the present content and builds the other from the name
 * or progress kept in Impl. Because those values live apart from the widgets, the setters work in
 * either look and forward a value just when the widget for it exists. Clicks in both looks leave
 * through the same queued activated signal.
 */
#include "ui/tools/effects/download_item_view.h"

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/frame_button.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/tools/common/download_state_icon.h"
#include "ui/tools/effects/effect_thumbnail_size.h"

#include <QVBoxLayout>

namespace ui::tools::effects {

using ui::controls::FlatButton;
using ui::controls::FrameButton;
using ui::tools::common::DownloadStateIcon;

class DownloadItemView::Impl : public ui::WidgetImplBase
{
public:
    explicit Impl(DownloadItemView* owner) : owner(owner)
    {
        layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->setAlignment(Qt::AlignTop);
        // Needs the layout made above, since buildIdle adds its button to it.
        buildIdle();
    }

    // Expects no content in place: it runs from the constructor or after clear(). The same holds
    // for buildDownloading, so one of idleButton and frame is set and the other is null.
    void buildIdle()
    {
        idleButton = new FlatButton(QStringLiteral("tools/effects/download"), 2_dpy, name, owner, FlatButton::Custom);
        idleButton->setObjectName(QStringLiteral("downloadItemButton"));
        idleButton->setOrientation(Qt::Vertical);
        connect(idleButton, &FlatButton::clicked, owner, &DownloadItemView::activated, Qt::QueuedConnection);
        layout->addWidget(idleButton);
        idleButton->setFixedSize(effectThumbnailSize());
        // A tile on screen shows its new content at once, not a turn later as the layout would.
        idleButton->show();
        updateTheme();
    }

    void buildDownloading()
    {
        // Made without a parent; adding it to the layout below gives it to the tile. show() has to
        // come after that, because a parentless widget would open as a window of its own.
        frame = new FrameButton();
        frame->setObjectName(QStringLiteral("downloadItemFrame"));
        stateIcon = new DownloadStateIcon(frame);
        stateIcon->setObjectName(QStringLiteral("downloadItemProgress"));
        // The kept value goes in before the frame is shown: after setProgress(0.4) on an idle
        // tile, setDownloading(true) starts the ring at 0.4, not at 0.
        stateIcon->setProgress(progress);
        stateIcon->setCancelable(false);
        stateIcon->setDownloading(true);
        auto* const inner = new QVBoxLayout(frame);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(0);
        inner->addWidget(stateIcon);
        connect(frame, &FrameButton::clicked, owner, &DownloadItemView::activated, Qt::QueuedConnection);
        layout->addWidget(frame);
        frame->setFixedSize(effectThumbnailSize());
        frame->show();
        updateTheme();
    }

    // The old content goes at the next turn of the event loop (a click on it may still be on its way), out of
    // sight and out of the layout at once.
    void clear()
    {
        // One of the two is null on each call, hence the check in the loop.
        for (QWidget* const widget : {static_cast<QWidget*>(idleButton), static_cast<QWidget*>(frame)}) {
            if (!widget)
                continue;
            layout->removeWidget(widget);
            widget->hide();
            widget->deleteLater();
        }
        // Set to null at once, although the widgets live until the deferred delete: the setters
        // and updateTheme test these pointers, which would dangle afterwards. stateIcon is a child
        // of frame and goes with it.
        idleButton = nullptr;
        frame = nullptr;
        stateIcon = nullptr;
    }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        // Both looks share this ground, so the tile's background stays the same when the content
        // switches.
        ui::common::ColorTable const ground(theme->controls().normal(0));
        if (idleButton) {
            idleButton->setEnabledBorder(false);
            idleButton->setRoundingType(FlatButton::All);
            idleButton->setRoundedRadius(6_dpx, FlatButton::All);
            idleButton->setTextColors(theme->text());
            idleButton->setFont(theme->textFont());
            idleButton->setBackgroundColors(ground);
            idleButton->update();
        }
        if (frame) {
            frame->setBackgroundColors(ground);
            frame->setEnabledBorder(false);
            frame->setCornerRadius(6_dpx, FrameButton::All);
            frame->update();
        }
    }

    DownloadItemView* const owner;
    bool downloading = false;
    QString name;
    double progress = 0.0;
    // Set just while downloading, as frame is.
    DownloadStateIcon* stateIcon = nullptr;
    FlatButton* idleButton = nullptr;
    FrameButton* frame = nullptr;
    QVBoxLayout* layout = nullptr;
};

DownloadItemView::DownloadItemView() : d(std::make_unique<Impl>(this)) {}

DownloadItemView::~DownloadItemView() = default;

void DownloadItemView::setName(QString const& name)
{
    d->name = name;
    if (d->idleButton)
        d->idleButton->setText(name);
}

QString DownloadItemView::name() const
{
    return d->name;
}

void DownloadItemView::setDownloading(bool downloading)
{
    // Without this check a repeated call would tear down and rebuild the content the user is
    // looking at.
    if (downloading == d->downloading)
        return;
    d->downloading = downloading;
    d->clear();
    if (downloading)
        d->buildDownloading();
    else
        d->buildIdle();
}

bool DownloadItemView::isDownloading() const
{
    return d->downloading;
}

void DownloadItemView::setProgress(double progress)
{
    // Stored and passed on as given, without clamping; keeping it within 0 to 1 is up to the
    // caller.
    d->progress = progress;
    if (d->stateIcon)
        d->stateIcon->setProgress(progress);
}

double DownloadItemView::progress() const
{
    return d->progress;
}

void DownloadItemView::updateTheme()
{
    d->updateTheme();
}

} // namespace ui::tools::effects

#include "moc_download_item_view.cpp"
