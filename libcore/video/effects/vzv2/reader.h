#pragma once

#include "libcore/video/effects/engine_type.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <QtGlobal>

#include <memory>

class QRegExp;

namespace core::video::effects::vzv2 {

// The most a package may inflate to as a whole. The largest packages carry an animation or the sprite sheets of a
// face mask, some tens of MB; the archive reader also holds each member to its ratio.
constexpr qint64 maxPackageInflated = qint64(256) << 20;
// A package file holds at most what it inflates to, stored, with the archive's headers: a larger file is no
// package, and is not read into memory.
constexpr qint64 maxPackageFileSize = maxPackageInflated + (qint64(16) << 20);
// Previews are 320 by 240 pixels; one that claims more than this on either side is taken as not decoding.
constexpr int maxPreviewSide = 4096;

// Member access to one vzv2 package (a plain ZIP archive). Every failure, the archive's own included, is a
// std::runtime_error; a missing member is an error, never an empty result. A member that is damaged or beyond the
// archive reader's limits reads as empty. Used by one thread at a time.
class Reader
{
public:
    explicit Reader(QString const& path);
    explicit Reader(QByteArray const& data);
    ~Reader();

    Reader(Reader const&) = delete;
    Reader& operator=(Reader const&) = delete;

    int fileCount() const;
    QString fileName(unsigned index) const;
    // The members whose whole name the pattern matches, in archive order.
    QStringList fileNames(QRegExp const& pattern) const;
    bool isFileContains(QString const& name) const;

    QByteArray readFileData(unsigned index) const;
    QByteArray readFileData(QString const& name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The package's preview: "large.jpg", else "small.jpg" of "images/thumbnail/". The format is found from the bytes
// (the writer stores PNG data under those names); bytes that do not decode give a null image.
QImage readThumbnail(Reader const& reader);

// The kind named by the "type" text of "effect.json"; exact comparison.
EngineType vzv2TypeFromString(QString const& text);

} // namespace core::video::effects::vzv2
