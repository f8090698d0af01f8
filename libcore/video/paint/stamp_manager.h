#pragma once

#include "libcore/video/paint/stamp_settings.h"

#include <QObject>
#include <QString>
#include <QVector>

namespace core::video {

// The stamp library: the stamp files of the user's stamp folder (core::misc::stampPath()). A stamp is a plain
// ".svg" file (its only picture) or an ".mbr" package, a ZIP archive of pictures with a preview and an XML settings
// document that gives the ranges. Nothing is kept in memory: every listing reads the folder again and every stamp
// is read from its file when asked for. Suffixes are compared case-sensitively.
//
// Stamp files come from anywhere, so reading is bounded: only regular files of at most maxStampFileSize are read,
// and a package may inflate to at most maxStampInflated in all. A file that fails is left out of the listing.
//
// Threads: the UI thread only; loading reads whole files synchronously. No locks.
class StampManager : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 maxStampFileSize = qint64(32) << 20;
    static constexpr qint64 maxStampInflated = qint64(64) << 20;

    // Made on first use, destroyed at program exit.
    static StampManager& instance();

    // Reads one stamp file into settings. A package that fails part-way (a broken settings document) leaves what
    // was read before in settings; a file of another suffix leaves settings untouched. Every picture and preview is
    // kept in its guarded form (misc::safeSvgData), which names no other file; a picture the guard refuses is left
    // out, and a ".svg" file whose picture is refused does not load.
    static bool loadStamp(QString const& path, paint::StampSettings& settings);

    paint::StampSettings stamp(QString const& path) const;
    // Every stamp of the folder and its sub-folders that loads, sorted by name within each folder.
    QVector<paint::StampSettings> allStampSettings() const;
    // Copies a user's ".svg" or ".mbr" file into the folder (made when missing) under its own name, or with "_1",
    // "_2" ... before the suffix when that name is taken. The content is not examined.
    bool copyStamp(QString const& path);

    QString stampFolder() const;

signals:
    void stampAdd(QString const& path);

private:
    StampManager() = default;
    ~StampManager() override = default;
};

} // namespace core::video
