#pragma once

#include "ui/controls/base_button.h"
#include "ui/controls/title_line_edit.h"
#include "ui/tools/gallery/shared_preview_context.h"

#include <QString>

#include <memory>

namespace ui::tools::gallery {

// The picture of a gallery tile. For a file: its thumbnail fading in as it arrives, a spinner while it loads or the
// "no image" picture, the snapshot or recording badge with a recording's length, a frame that follows hover and
// press, and a delete button that slides in under the pointer; a loaded file is dragged out as a local-file URL.
// For an album: the thumbnail of its last file, an icon of what it holds and the same frame; dragged out, it
// carries its last file.
//
// Interface thread only. The context outlives it.
class MediaPreviewThumbnail : public ui::controls::BaseButton
{
    Q_OBJECT

public:
    MediaPreviewThumbnail(SharedPreviewContext* context, QWidget* parent = nullptr);
    MediaPreviewThumbnail(SharedPreviewContext* context, QString const& albumName, AlbumAccessType access,
                          QWidget* parent = nullptr);
    ~MediaPreviewThumbnail() override;

    // The index of the shown file in the manager's current list.
    void setIndex(int index);
    int getIndex() const;
    bool isAlbum() const;
    QString albumName() const;
    void setAlbumName(QString const& name);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // A recording's length as the badge shows it: minutes (at least two digits, no hours) and seconds.
    static QString durationText(qint64 seconds);
    // The part of a picture that fills a thumbnail of the size without distortion: as wide or as high as the
    // picture, centred.
    static QRect cropFor(QSize const& source, QSize const& target);
    // The file a drag out of the thumbnail carries now: an album's last file, or a file whose thumbnail arrived;
    // empty when no drag would start.
    QString fileToDrag() const;

signals:
    void deleteButtonClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void onStateChanged(ui::common::State const& state) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// The title of a gallery tile, renamed in place. A file title shows the file's name with a dot while the file is
// new; an album title shows the album's name with a badge counting its new files, and refuses an empty name or
// one another album has (a built-in album's title is read-only).
//
// Interface thread only. The context outlives it.
class MediaPreviewTitle : public ui::controls::TitleLineEdit
{
    Q_OBJECT

public:
    MediaPreviewTitle(SharedPreviewContext* context, QWidget* parent = nullptr);
    MediaPreviewTitle(SharedPreviewContext* context, QString const& albumName, AlbumAccessType access,
                      QWidget* parent = nullptr);
    ~MediaPreviewTitle() override;

    void setIndex(int index);
    int getIndex() const;

signals:
    void albumTitleTextChanged(QString const& newText);
    void fileTitleTextChanged(QString const& newText);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// One gallery tile: a thumbnail over an editable title, for one file of the manager's current list (shown only
// while its index names a file) or for one album. A renamed title goes to the manager.
//
// Interface thread only. The context outlives it.
class MediaPreview : public ui::controls::BaseButton
{
    Q_OBJECT

public:
    MediaPreview(SharedPreviewContext* context, QWidget* parent = nullptr);
    MediaPreview(SharedPreviewContext* context, QString const& albumName, AlbumAccessType access,
                 QWidget* parent = nullptr);
    ~MediaPreview() override;

    void setIndex(int index);
    int getIndex() const;
    QString albumName() const;
    void setAlbumName(QString const& name);
    bool isAlbum() const;

    MediaPreviewThumbnail* thumbnail() const;
    MediaPreviewTitle* title() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void deleteButtonClicked();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::gallery
