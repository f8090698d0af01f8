/*
 * Builds the album list panel and keeps three things in step: the vector of tiles, the layout that
 * flows them and the size mode of the context they share. The Impl creates the tiles, switches
 * modes and turns tile signals into the list's own signals. A click goes from the tile to the
 * Impl, which checks the sender, and leaves the list with the album's name. The scroll area owns
 * the tiles while the Impl owns their context, so destruction has to start with the scroll area.
 */
#include "ui/tools/gallery/media_preview_list.h"

#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/fonts.h"
#include "ui/layouts/preview_layout.h"
#include "ui/tools/gallery/media_preview.h"
#include "ui/tools/gallery/panel_icons.h"
#include "ui/tools/gallery/panel_rows.h"
#include "ui/tools/gallery/shared_preview_context.h"

#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>

namespace ui::tools::gallery {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

// A QObject so that its slots can ask for sender() and its connections end with it. Connections by
// member pointer need no slot declarations, so it does without Q_OBJECT.
class MediaPreviewList::Impl : public QObject
{
public:
    Impl(MediaPreviewList* owner, MediaManager* manager)
        : owner(owner), context(manager), title(new ui::controls::PlainText(owner)),
          largeIcons(new ui::controls::IconedButton(QStringLiteral(":images/gallery/large_icons"), owner)),
          smallIcons(new ui::controls::IconedButton(QStringLiteral(":images/gallery/small_icons"), owner)),
          addButton(new ui::controls::IconedButton(QStringLiteral(":images/gallery/add_button"), owner)),
          scroll(ui::containers::scrolling::ScrollArea::createDefault(owner)),
          tiles(new ui::controls::layouts::PreviewLayout())
    {
        largeIcons->setObjectName(QStringLiteral("galleryLargeIconsButton"));
        smallIcons->setObjectName(QStringLiteral("gallerySmallIconsButton"));
        addButton->setObjectName(QStringLiteral("galleryNewAlbumButton"));
        title->setTextColor(QColor(QStringLiteral("#667A83")));
        title->setFont(ui::fonts::mediumPx(DPIY(12)));
        for (ui::controls::IconedButton* const button : {largeIcons, smallIcons, addButton})
            button->setFixedSize(DPIX(18), DPIY(18));
        connect(largeIcons, &ui::controls::BaseButton::clicked, this, &Impl::largeIconButtonClicked);
        connect(smallIcons, &ui::controls::BaseButton::clicked, this, &Impl::smallIconButtonClicked);
        connect(addButton, &ui::controls::BaseButton::clicked, owner, [owner] { emit owner->albumRequestCreating(); });
        // The buttons are set by hand here: setMode(SmallIcons) would return early, since mode
        // already has that value, and leave both untouched.
        smallIcons->activateState(1);
        largeIcons->activateState(0);

        tiles->setContentsMargins(DPIX(10), 0, DPIX(10), 0);
        tiles->setHorizontalSpacing(DPIX(4));
        tiles->setVerticalSpacing(DPIY(12));
        // Two small tiles or one large tile fill the same width in design points: 10 + 88 + 4 + 88
        // + 10 = 200 and 10 + 180 + 10 = 200, with the thumbnail widths of the shared context.
        tiles->setItemsPerLine(2);
        auto* const content = new QWidget();
        content->setLayout(tiles);
        scroll->setWidget(content);

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, DPIY(22));
        layout->setSpacing(0);
        auto* const header = new QHBoxLayout();
        header->setContentsMargins(DPIX(14), DPIY(10), DPIX(10), DPIY(10));
        header->setSpacing(DPIX(3));
        header->addLayout(makePanelRow(Qt::AlignLeft | Qt::AlignVCenter, QMargins(0, DPIY(2), 0, 0), 0, {title}));
        header->addLayout(makePanelRow(Qt::AlignRight, QMargins(), DPIX(8), {addButton, largeIcons, smallIcons}));
        layout->addLayout(header);
        // The stretch of 1 gives the scroll area the height that the header leaves.
        layout->addWidget(scroll, 1);

        QPalette palette = owner->palette();
        palette.setColor(QPalette::All, QPalette::Window, Qt::white);
        owner->setPalette(palette);
        // For a child widget, Qt paints the palette's Window colour only with this on.
        owner->setAutoFillBackground(true);
    }

    void setMode(SizeMode value)
    {
        if (mode == value)
            return;
        mode = value;
        bool const large = value == SizeMode::LargeIcons;
        largeIcons->activateState(large ? 1 : 0);
        smallIcons->activateState(large ? 0 : 1);
        // The context changes before the tiles announce new geometry, so that a size hint read
        // from it is already that of the new mode. The context sends no signal, so the tiles have
        // to be told one by one below.
        context.setSizeMode(value);
        tiles->setItemsPerLine(large ? 1 : 2);
        for (MediaPreview* const preview : previews)
            preview->updateGeometry();
    }

    void largeIconButtonClicked() { setMode(SizeMode::LargeIcons); }
    void smallIconButtonClicked() { setMode(SizeMode::SmallIcons); }

    // Adds the tile to the layout and to previews together; removeAlbumPreview() has to take it
    // out of both.
    void addPreview(QString const& albumName, AlbumAccessType access)
    {
        // The scrolled content is the parent, so the tile is destroyed along with the scroll area.
        auto* const preview = new MediaPreview(&context, albumName, access, scroll->widget());
        tiles->addWidget(preview);
        previews.push_back(preview);
        connect(preview, &MediaPreview::clicked, this, &Impl::previewClicked);
        connect(preview, &MediaPreview::deleteButtonClicked, this, &Impl::previewRequestDeleting);
        // A child added to a parent that is already visible stays hidden until it is shown itself.
        preview->show();
    }

    // The album tile that sent the signal; null for any other sender.
    MediaPreview* albumTileOf(QObject* sender) const
    {
        auto* const preview = qobject_cast<MediaPreview*>(sender);
        // The search in previews turns away a removed tile that still waits for its deletion, so a
        // late signal from it reports nothing.
        return preview && preview->isAlbum() && previews.contains(preview) ? preview : nullptr;
    }

    // Meant to be reached through a signal: outside one, sender() is null and nothing is emitted.
    void previewClicked()
    {
        if (MediaPreview* const preview = albumTileOf(sender()))
            emit owner->albumClicked(preview->albumName());
    }

    void previewRequestDeleting()
    {
        if (MediaPreview* const preview = albumTileOf(sender()))
            emit owner->albumRequestDeleting(preview->albumName());
    }

    MediaPreviewList* const owner;
    SharedPreviewContext context;
    ui::controls::PlainText* const title;
    ui::controls::IconedButton* const largeIcons;
    ui::controls::IconedButton* const smallIcons;
    ui::controls::IconedButton* const addButton;
    ui::containers::scrolling::ScrollArea* const scroll;
    ui::controls::layouts::PreviewLayout* const tiles;
    // The tiles belong to the content widget; this vector serves lookups by name, and a name may
    // occur in it twice.
    QVector<MediaPreview*> previews;
    // Has to match the mode the context starts in and the two tiles a line set in the constructor.
    SizeMode mode = SizeMode::SmallIcons;
};

MediaPreviewList::MediaPreviewList(MediaManager* manager, QWidget* parent) : QWidget(parent)
{
    // The Impl's buttons name pictures under :images/gallery, so the resources are registered
    // before it is built.
    registerPanelIcons();
    d = std::make_unique<Impl>(this, manager);
}

// The title and the buttons need no such order: they are children of this widget and go with the
// QWidget base.
MediaPreviewList::~MediaPreviewList()
{
    // The tiles hold the context, which is the Impl's: they go first.
    delete d->scroll;
}

void MediaPreviewList::setTitle(QString const& title)
{
    d->title->setText(title);
}

void MediaPreviewList::addAlbumPreview(QString const& albumName)
{
    d->addPreview(albumName, AlbumAccessType::UserAlbum);
}

void MediaPreviewList::addSystemAlbumPreview(QString const& albumName)
{
    d->addPreview(albumName, AlbumAccessType::SystemAlbum);
}

void MediaPreviewList::removeAlbumPreview(QString const& albumName)
{
    for (int i = 0; i < d->previews.size(); ++i) {
        MediaPreview* const preview = d->previews[i];
        if (preview->albumName() != albumName)
            continue;
        d->tiles->removeWidget(preview);
        d->previews.remove(i);
        // A tile that has since been given a parent outside the list is not the list's to destroy.
        if (isAncestorOf(preview)) {
            // Out of sight at once; it goes with the next turn of the event loop.
            preview->hide();
            // Deleting at once could destroy the tile while its own deleteButtonClicked signal is
            // still being handled.
            preview->deleteLater();
        }
        // The removal shifted the later tiles down by one, so the loop stops here; a second tile
        // of the same name stays.
        return;
    }
}

void MediaPreviewList::renameAlbum(QString const& oldName, QString const& newName)
{
    for (MediaPreview* const preview : d->previews) {
        if (preview->albumName() == oldName) {
            preview->setAlbumName(newName);
            return;
        }
    }
}

// The vector is a copy, but its pointers are to the list's own tiles. A removed tile dies in a
// later turn of the event loop, so callers should not keep them.
QVector<MediaPreview*> MediaPreviewList::previews() const
{
    return d->previews;
}

// Has to give the same numbers that setMode() passes to the layout.
int MediaPreviewList::itemsPerLine() const
{
    return d->mode == SizeMode::LargeIcons ? 1 : 2;
}

} // namespace ui::tools::gallery

#include "moc_media_preview_list.cpp"
