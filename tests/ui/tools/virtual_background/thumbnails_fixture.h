/*
 * Supplies tests with list entries, pictures and a controller, plus a fixture that drives real
 * widgets with them. The factory functions fill an entry and its background or download record by
 * plain assignment. A test hands the entries to a view and later changes them through the methods
 * that emit the interfaces' signals. Clicks enter at the window, and the calls that reach the
 * controller are kept in order for the test to read. The shown tear-down needs the theme alive
 * until deferred deletions have run.
 */
#pragma once

// The background lists' thumbnails and grid on the offscreen screen with the interface's theme, over entries that
// are plain data holders and a controller that records what it is asked. At 72 DPI a design point is a pixel.

#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"
#include "ui/tools/virtual_background/backgrounds/i_background_info.h"
#include "ui/tools/virtual_background/backgrounds/i_download_info.h"
#include "ui/tools/virtual_background/backgrounds/i_list_controller.h"
#include "ui/tools/virtual_background/backgrounds/i_list_item.h"

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace vb_thumbnails {

using ui::common::State;
using ui::common::VisualState;
using ui::tools::virtual_background::backgrounds::BackgroundKind;
using ui::tools::virtual_background::backgrounds::IBackgroundInfo;
using ui::tools::virtual_background::backgrounds::IDownloadInfo;
using ui::tools::virtual_background::backgrounds::IListController;
using ui::tools::virtual_background::backgrounds::IListItem;
using ui::tools::virtual_background::backgrounds::ItemType;
using ui::tools::virtual_background::backgrounds::ListItems;
using ui::tools::virtual_background::backgrounds::MediaType;

// The getters read public fields, so a test can set up any combination, even one that contradicts
// itself, such as a favourite that cannot be marked. Writing a field directly emits nothing; a
// view that is already connected learns of a change only through a signal.
class BackgroundRecord : public IBackgroundInfo
{
public:
    QString id() const override { return identifier; }
    BackgroundKind kind() const override { return backgroundKind; }
    bool isRemovable() const override { return removable; }
    QString name() const override { return title; }
    bool canBeFavourite() const override { return favourable; }
    bool isFavourite() const override { return favourite; }
    QString filePath() const override { return path; }
    MediaType mediaType() const override { return media; }

    // Stores the value before emitting, so a slot that reads isFavourite() sees the new state. The
    // signal goes out even when the value is unchanged, and canBeFavourite() is not consulted.
    void switchFavourite(bool on)
    {
        favourite = on;
        emit favouriteChanged();
    }

    QString identifier;
    BackgroundKind backgroundKind = BackgroundKind::File;
    bool removable = false;
    QString title;
    bool favourable = false;
    bool favourite = false;
    QString path;
    MediaType media = MediaType::Image;
};

// Flag and progress are independent: setting one leaves the other as it was, and each setter emits
// its own signal. Ending a download with setDownloading(false) therefore keeps the last progress
// value.
class DownloadRecord : public IDownloadInfo
{
public:
    QString id() const override { return identifier; }
    QString name() const override { return title; }
    MediaType mediaType() const override { return media; }
    bool isDownloading() const override { return downloading; }
    double progress() const override { return share; }

    void setDownloading(bool on)
    {
        downloading = on;
        emit downloadingChanged();
    }

    // The value is neither clamped nor checked. The callers here use fractions, such as 0.35 for
    // about a third.
    void setProgress(double value)
    {
        share = value;
        emit progressChanged();
    }

    QString identifier;
    QString title;
    MediaType media = MediaType::Image;
    bool downloading = false;
    double share = 0.0;
};

// The factories fill just one of the two info pointers, matching itemType, and leave the other
// null. Code that takes an entry should look at type() before it follows either pointer.
class Entry : public IListItem
{
public:
    ItemType type() const override { return itemType; }
    std::shared_ptr<IBackgroundInfo> backgroundInfo() const override { return background; }
    std::shared_ptr<IDownloadInfo> downloadInfo() const override { return download; }
    QString name() const override { return title; }
    QPixmap thumbnail() const override { return picture; }
    bool isSelected() const override { return selected; }
    void setSelected(bool on) override
    {
        selected = on;
        emit selectionChanged();
    }

    // Emits for a null pixmap too, which makes this the way to take a picture away from an entry
    // that is already shown.
    void setThumbnail(QPixmap const& pixmap)
    {
        picture = pixmap;
        emit thumbnailChanged();
    }

    ItemType itemType = ItemType::Background;
    // Held as the concrete record, not the interface, so that a test can reach the fields and
    // setters; the getters convert it to the interface pointer and share ownership.
    std::shared_ptr<BackgroundRecord> background;
    std::shared_ptr<DownloadRecord> download;
    QString title;
    QPixmap picture;
    bool selected = false;
};

// What the thumbnails asked of the controller, in order.
class RecordingController : public IListController
{
public:
    enum class Call
    {
        clicked,
        switchFavourite,
        remove,
    };

    // The shared pointer keeps the entry alive after its list has dropped it, and lets a test
    // compare by identity which entry was meant.
    struct Record
    {
        Call call;
        std::shared_ptr<IListItem> item;
    };

    void clicked(std::shared_ptr<IListItem> const& item) override { calls.push_back({Call::clicked, item}); }
    // Recording is all that happens: the entry's favourite flag stays as it was. A test that wants
    // the view to follow must call the record's own switchFavourite().
    void switchFavourite(std::shared_ptr<IListItem> const& item) override
    {
        calls.push_back({Call::switchFavourite, item});
    }
    void remove(std::shared_ptr<IListItem> const& item) override { calls.push_back({Call::remove, item}); }

    std::vector<Record> calls;
};

// A picture at the thumbnail's size: a diagonal gradient between two colours with a lighter disc, so that a person
// can tell the entries apart and a test can read the picture's colour in its corner.
inline QPixmap picture(QColor const& from, QColor const& to)
{
    QPixmap pixmap(QSize(130_dpx, 80_dpy));
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, pixmap.width(), pixmap.height());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(pixmap.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 90));
    // At 72 DPI the centre is (84.5, 36) and the radius 22.4, so the disc covers roughly x 62 to
    // 107 and y 14 to 58. All four corners stay pure gradient, with the first colour at the top
    // left and the second at the bottom right.
    painter.drawEllipse(QPointF(pixmap.width() * 0.65, pixmap.height() * 0.45), pixmap.height() * 0.28,
                        pixmap.height() * 0.28);
    return pixmap;
}

// The checkerboard that stands for a transparent background.
inline QPixmap checkerboard()
{
    QPixmap pixmap(QSize(130_dpx, 80_dpy));
    QPainter painter(&pixmap);
    int const cell = 8_dpx;
    // The parity of column plus row picks the colour: (0, 0) gives 0, white; (8, 0) gives 1, grey;
    // (8, 8) gives 2, white again. With 130 pixels and cells of 8, the seventeenth column is cut
    // to 2 pixels by the pixmap's edge.
    for (int y = 0; y < pixmap.height(); y += cell)
        for (int x = 0; x < pixmap.width(); x += cell)
            painter.fillRect(x, y, cell, cell, ((x + y) / cell) % 2 ? QColor(204, 204, 204) : Qt::white);
    return pixmap;
}

// Callers fill this by position, so the order of the fields matters: a third value of true means
// removable, a fifth means favourite. Reordering the two neighbouring flags would compile and
// silently change the entries.
struct BackgroundSpec
{
    QString name;
    MediaType media = MediaType::Image;
    bool removable = false;
    // True here, unlike in BackgroundRecord, so an entry made from just a name can be marked.
    bool favourable = true;
    bool favourite = false;
    BackgroundKind kind = BackgroundKind::File;
};

inline std::shared_ptr<Entry> background(BackgroundSpec const& spec, QPixmap const& pixmap = QPixmap())
{
    auto entry = std::make_shared<Entry>();
    entry->itemType = ItemType::Background;
    entry->title = spec.name;
    // A null pixmap selects the default blue to green picture. An entry without a thumbnail
    // therefore has to be emptied after it is made.
    entry->picture = pixmap.isNull() ? picture(QColor(40, 90, 160), QColor(20, 160, 120)) : pixmap;
    entry->background = std::make_shared<BackgroundRecord>();
    entry->background->title = spec.name;
    // Only file backgrounds get an identifier, and it is the name, so two of them with the same
    // name share an id. Other kinds have an empty one.
    entry->background->identifier = spec.kind == BackgroundKind::File ? spec.name : QString();
    entry->background->backgroundKind = spec.kind;
    entry->background->media = spec.media;
    entry->background->removable = spec.removable;
    entry->background->favourable = spec.favourable;
    entry->background->favourite = spec.favourite;
    return entry;
}

// One of the two entries every list starts with: no file, nothing to mark or remove.
inline std::shared_ptr<Entry> fixedEntry(BackgroundKind kind)
{
    BackgroundSpec spec;
    spec.name = kind == BackgroundKind::Transparent ? QStringLiteral("Transparent") : QStringLiteral("No Background");
    spec.kind = kind;
    spec.media = MediaType::None;
    spec.favourable = false;
    return background(spec, kind == BackgroundKind::Transparent ? checkerboard()
                                                                : picture(QColor(70, 70, 78), QColor(120, 120, 130)));
}

inline std::shared_ptr<Entry> download(QString const& name, MediaType media = MediaType::Image,
                                       bool downloading = false, double progress = 0.0,
                                       QPixmap const& pixmap = QPixmap())
{
    auto entry = std::make_shared<Entry>();
    entry->itemType = ItemType::Download;
    entry->title = name;
    // The default runs from red-brown to yellow, so that a download differs at sight from a
    // background's default picture.
    entry->picture = pixmap.isNull() ? picture(QColor(150, 60, 40), QColor(220, 170, 60)) : pixmap;
    entry->download = std::make_shared<DownloadRecord>();
    entry->download->identifier = name;
    entry->download->title = name;
    entry->download->media = media;
    entry->download->downloading = downloading;
    entry->download->share = progress;
    return entry;
}

class ThumbnailsTest : public test_support::ThemedWidgets
{
protected:
    void TearDown() override
    {
        // clickThrough() leaves the pointer over the widget it clicked, so it is moved off before
        // the widgets go.
        test_support::moveCursorAway();
        // Widgets a presenter or a view let go of are deleted while the theme they were made with still exists.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ThemedWidgets::TearDown();
    }

    // Asked anew on each call, so colours read after loadTheme() come from the theme then in
    // force; a pointer kept from before would still describe the old one.
    std::shared_ptr<ui::common::theme::Theme> theme() const { return application->themeManager()->currentTheme(); }

    QColor accent() const { return theme()->accent().color(State(0, VisualState::normal)); }

    // The parameter hides the theme() method inside this body.
    void loadTheme(test_support::StandardThemeCase const& theme)
    {
        application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
        settle();
    }

    // Each channel is compared by itself and the limit is inclusive: with 16, red 100 matches 116
    // but not 117. Alpha is ignored.
    static bool near(QColor const& a, QColor const& b, int tolerance = 16)
    {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
               std::abs(a.blue() - b.blue()) <= tolerance;
    }

    // A click as the window system delivers it: to whatever lies deepest at that point of the widget.
    static void clickThrough(QWidget* widget, QPoint position = QPoint())
    {
        // QPoint(0, 0) counts as null, so asking for the exact top left corner clicks the centre
        // instead; use (1, 1) for the corner.
        QPoint const local = position.isNull() ? widget->rect().center() : position;
        QWidget* const window = widget->window();
        test_support::moveCursorTo(widget, local);
        // The event goes to the native window, so the position is mapped to window coordinates,
        // and the widget's window must have been shown for a handle to exist.
        test_support::pointerClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                   widget->mapTo(window, local));
    }

    // Created with the fixture object, so its record starts empty; views made in a test share this
    // one controller.
    std::shared_ptr<RecordingController> controller = std::make_shared<RecordingController>();
};

} // namespace vb_thumbnails
