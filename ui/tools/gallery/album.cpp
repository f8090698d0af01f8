/*
 * Puts a title row with its buttons over a scrolling FilePreviewPanel and passes the user's
 * actions on. The page keeps no list of files: the add button and drops go to the media manager,
 * whose list the panel shows. The size buttons set the panel's size mode and are kept in opposite
 * states. A drag is judged when it enters, and its files are handed over on the drop, both through
 * the same path helper.
 */
#include "ui/tools/gallery/album.h"

#include "ui/common/colors.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/fonts.h"
#include "ui/tools/gallery/file_preview_panel.h"
#include "ui/tools/gallery/media_manager.h"
#include "ui/tools/gallery/panel_icons.h"
#include "ui/tools/gallery/panel_rows.h"
#include "ui/tools/gallery/shared_preview_context.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPalette>
#include <QUrl>
#include <QVBoxLayout>

namespace ui::tools::gallery {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

namespace {

QStringList localPathsOfDrop(QMimeData const* data)
{
    QStringList paths;
    if (!data)
        return paths;
    for (QUrl const& url : data->urls()) {
        // Only files on this machine can go into an album: a remote address turns into no path at all.
        QString const path = url.toLocalFile();
        if (!path.isEmpty())
            paths.push_back(path);
    }
    return paths;
}

} // namespace

class Album::Impl : public QObject
{
public:
    Impl(Album* owner, MediaManager* manager)
        : owner(owner), manager(manager), context(manager), panel(new FilePreviewPanel(&context)),
          scroll(ui::containers::scrolling::ScrollArea::createDefault(owner)),
          title(new ui::controls::PlainText(owner)),
          largeIcons(new ui::controls::IconedButton(QStringLiteral(":images/gallery/large_icons"), owner)),
          smallIcons(new ui::controls::IconedButton(QStringLiteral(":images/gallery/small_icons"), owner)),
          addButton(new ui::controls::IconedButton(QStringLiteral(":images/gallery/add_button"), owner))
    {
        largeIcons->setObjectName(QStringLiteral("galleryLargeIconsButton"));
        smallIcons->setObjectName(QStringLiteral("gallerySmallIconsButton"));
        addButton->setObjectName(QStringLiteral("galleryAddFilesButton"));
        panel->setContentsMargins(DPIX(10), 0, DPIX(10), 0);
        scroll->setWidget(panel);
        title->setTextColor(ui::common::colors::widgetTitleColor());
        title->setFont(ui::fonts::widgetTitle(9));
        // An album's name may be of any length: the title is cut short with an ellipsis rather than widening the
        // page, and with it the whole panel, to the name's width.
        title->setElidedText(true);
        // A minimum above 0 replaces the label's own minimum size hint in the layout; with 0 the
        // hint would stay in force and could stop the title from shrinking.
        title->setMinimumWidth(1);

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, DPIY(10), 0, DPIY(18));
        layout->setSpacing(0);

        auto* const header = new QHBoxLayout();
        header->setContentsMargins(0, 0, DPIX(10), 0);
        header->setSpacing(DPIX(3));
        header->addLayout(
            makePanelRow(Qt::AlignLeft | Qt::AlignVCenter, QMargins(DPIX(14), DPIY(2), 0, 0), 0, {title}));
        header->addLayout(makePanelRow(Qt::AlignRight, QMargins(), DPIX(8), {addButton, largeIcons, smallIcons}));
        layout->addLayout(header);
        layout->addSpacing(DPIY(10));
        // The stretch gives the scroll area the height left under the header.
        layout->addWidget(scroll, 1);

        QPalette palette = owner->palette();
        palette.setColor(QPalette::All, QPalette::Window, Qt::white);
        owner->setPalette(palette);
        owner->setAutoFillBackground(true);
        // Without this Qt delivers neither the drag nor the drop event to the page.
        owner->setAcceptDrops(true);

        connect(largeIcons, &ui::controls::BaseButton::clicked, this, &Impl::activateLargeIconsSize);
        connect(smallIcons, &ui::controls::BaseButton::clicked, this, &Impl::activateSmallIconsSize);
        connect(addButton, &ui::controls::BaseButton::clicked, manager, &MediaManager::requestAddFiles);
        // Sets just the button states, since the panel already put itself into small icons in its
        // own constructor.
        smallIcons->activateState(1);
        largeIcons->activateState(0);
    }

    // State 1 marks the chosen size and state 0 the other, so both buttons have to be set in each
    // of these two methods.
    void activateLargeIconsSize()
    {
        largeIcons->activateState(1);
        smallIcons->activateState(0);
        panel->setSizeMode(SizeMode::LargeIcons);
    }

    void activateSmallIconsSize()
    {
        smallIcons->activateState(1);
        largeIcons->activateState(0);
        panel->setSizeMode(SizeMode::SmallIcons);
    }

    Album* const owner;
    MediaManager* const manager;
    // Members are initialised in the order they are declared: the context needs the manager, and
    // the panel takes the context's address. It must stay between the two.
    SharedPreviewContext context;
    FilePreviewPanel* const panel;
    ui::containers::scrolling::ScrollArea* const scroll;
    ui::controls::PlainText* const title;
    ui::controls::IconedButton* const largeIcons;
    ui::controls::IconedButton* const smallIcons;
    ui::controls::IconedButton* const addButton;
};

Album::Album(MediaManager* manager, QWidget* parent) : QWidget(parent)
{
    registerPanelIcons();
    d = std::make_unique<Impl>(this, manager);
}

// d is destroyed after this body but before QWidget's destructor deletes the children. Left to
// that destructor, the scroll area and its tiles would still exist after the context was gone.
// Deleting a child also takes it off its parent's list, so it is not deleted twice.
Album::~Album()
{
    // The panel's tiles hold the context, which is the Impl's: they go first.
    delete d->scroll;
}

void Album::setName(QString const& name)
{
    d->title->setText(name);
}

// The label is the one place where the page keeps its name.
QString Album::name() const
{
    return d->title->text();
}

void Album::setEnabledAddingButton(bool enabled)
{
    // Hides the button altogether; it is not greyed out.
    d->addButton->setVisible(enabled);
}

FilePreviewPanel* Album::panel() const
{
    return d->panel;
}

void Album::dragEnterEvent(QDragEnterEvent* event)
{
    // The source is null for a drag from another application and so matches no tile. Returning
    // without accepting means that no drop follows on this page.
    if (d->panel->dropSourceFromHere(event->source()))
        return;
    if (d->manager->listConsistMediaFiles(localPathsOfDrop(event->mimeData())))
        event->acceptProposedAction();
}

void Album::dropEvent(QDropEvent* event)
{
    // Qt sends a drop after an accepted drag, so the check is not repeated. The local paths are
    // passed on unfiltered, also when the drop mixes media with other files.
    d->manager->addMediaFiles(localPathsOfDrop(event->mimeData()));
    event->acceptProposedAction();
}

} // namespace ui::tools::gallery

#include "moc_album.cpp"
