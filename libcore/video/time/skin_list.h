#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace core::video::time {

// The built-in clock skins, in the order the tool panel shows them, and a small thumbnail of each ("12:43" in the
// skin's showcase colour). Missing thumbnails are drawn one at a time on the global thread pool, starting in the
// constructor, and cached in the settings store under "video"/"time" as the records of "color_skin_list"; a path
// that has a cached thumbnail (even a null one from a broken skin) is never drawn again.
//
// Threads: the object, its map and its queue belong to the thread that made it (the UI thread); generation
// results come back to it through a future watcher. No lock is used. Destroying the list does not wait for a
// running generation; its result is dropped.
class SkinList : public QObject
{
    Q_OBJECT
public:
    explicit SkinList(QObject* parent = nullptr);
    ~SkinList() override;

    QStringList skins() const;
    // Null while none has been made for that path.
    QImage thumbnail(QString const& skin) const;

signals:
    void thumbnailChanged(QString const& skin);

public slots:
    void onThumbnailGenerated();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The thumbnail of one skin: 114 by 78 premultiplied ARGB, "12:43" centred and fitted keeping its proportions;
// a null image (and the reason on the standard log stream) when the skin cannot be built or drawn.
QImage makeSkinThumbnail(QString const& skin, QColor const& color);

} // namespace core::video::time
