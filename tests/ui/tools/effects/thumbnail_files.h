#pragma once

// Effect thumbnails as real picture files in a folder of the test's own, and a reader that decodes them on the
// pool thread the way the catalogue does: by effect hash, null for a hash it does not know or a file that does
// not decode. It counts what it was asked, and can be held at its start so that a test decides when a load ends.

#include "libcore/settings/types/effect_hash.h"
#include "ui/tools/effects/thumbnail_dispenser.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QSemaphore>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace effect_thumbnails {

using core::video::effects::EffectHash;

inline EffectHash hashOf(int index)
{
    return core::video::effects::calculateHash(QByteArray("effect ") + QByteArray::number(index));
}

// A picture with a frame and a cross, so that a scaled one is not a plain fill.
inline QImage drawnPicture(QSize const& size, QColor const& colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRect(image.rect().adjusted(1, 1, -2, -2));
    painter.drawLine(image.rect().topLeft(), image.rect().bottomRight());
    return image;
}

// What the reader saw, shared with the loads, which may outlive the dispenser.
struct ReaderLog
{
    QMutex mutex;
    std::map<EffectHash, QString> files;
    std::vector<EffectHash> asked;
    std::atomic<bool> holding{false};
    // Released by the reader as each call starts and as it returns; the gate lets a held call go on.
    QSemaphore entered;
    QSemaphore gate;
    QSemaphore returned;

    int timesAsked(EffectHash const& hash)
    {
        QMutexLocker const lock(&mutex);
        return int(std::count(asked.begin(), asked.end(), hash));
    }

    int totalAsked()
    {
        QMutexLocker const lock(&mutex);
        return int(asked.size());
    }
};

class ThumbnailFiles
{
public:
    ThumbnailFiles() : log(std::make_shared<ReaderLog>()) {}

    // Writes the picture in the format the name's suffix gives and makes it the effect's thumbnail.
    void addPicture(EffectHash const& hash, QString const& name, QImage const& picture)
    {
        QString const path = folder.filePath(name);
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
        mapFile(hash, path);
    }

    // A file of these bytes as the effect's thumbnail.
    void addBytes(EffectHash const& hash, QString const& name, QByteArray const& bytes)
    {
        QString const path = folder.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        mapFile(hash, path);
    }

    void mapFile(EffectHash const& hash, QString const& path)
    {
        QMutexLocker const lock(&log->mutex);
        log->files[hash] = path;
    }

    void forget(EffectHash const& hash)
    {
        QMutexLocker const lock(&log->mutex);
        log->files.erase(hash);
    }

    ui::tools::effects::ThumbnailDispenser::Reader reader() const
    {
        return [log = log](EffectHash const& hash) {
            QString path;
            {
                QMutexLocker const lock(&log->mutex);
                log->asked.push_back(hash);
                auto const found = log->files.find(hash);
                if (found != log->files.end())
                    path = found->second;
            }
            log->entered.release();
            // A held call waits for the test, but never for ever: a dispenser that waited for it would end the
            // test with a failure, not a hang.
            if (log->holding)
                log->gate.tryAcquire(1, 20000);
            QImage const image = path.isEmpty() ? QImage() : QImage(path);
            log->returned.release();
            return image;
        };
    }

    QTemporaryDir folder;
    std::shared_ptr<ReaderLog> log;
};

} // namespace effect_thumbnails
