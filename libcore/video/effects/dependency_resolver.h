#pragma once

#include "libcore/network/network_files_downloader.h"
#include "libcore/settings/types/effect_hash.h"
#include "libcore/settings/types/effect_info.h"

#include <QObject>
#include <QString>
#include <QSurfaceFormat>

#include <memory>

namespace core::video::effects {

class Explorer;

// Tells, before an effect is applied, whether something it needs is missing, and prepares the download of the
// landmark model. Face-modification effects need OpenGL 3.3 (or OpenGL ES) and the model; groups need what their
// members need.
//
// Threads and locks: the constructor probes OpenGL once, on a thread that may create OpenGL contexts (the main
// thread); afterwards the resolver only reads that format, the catalogue and the file system, so its checks take
// no lock of their own and may be called from any thread the catalogue may be called from. setSystemModelPath is
// for start-up and tests, before checks run elsewhere.
class DepedencyResolver : public QObject
{
    Q_OBJECT

public:
    static constexpr int nothingMissing = 0;
    static constexpr int modelMissing = 1; // it can be downloaded
    static constexpr int openGlTooOld = 3; // the effect cannot run here
    // The disk space counted for the model of each face-modification effect.
    static constexpr qint64 modelDiskSpace = qint64(100) << 20;

    DepedencyResolver(Explorer* explorer, QObject* parent = nullptr);
    ~DepedencyResolver() override;

    int checkDependecies(QString const& path) const;
    int checkDependecies(EffectHash const& hash) const;

    // Idle, without parent; the model's archive queued (unpacked into the effect folder) when the effect needs the
    // model. The caller moves it to the heap, connects its signals and starts it.
    network::NetworkFilesDownloader downloader(Info const& info) const;
    network::NetworkFilesDownloader downloader(EffectHash const& hash) const;

    // Whether the storage of the effect folder has more free bytes than the effect's model takes.
    bool hasEnoughDiskSpace(Info const& info) const;
    bool hasEnoughDiskSpace(EffectHash const& hash) const;

    // The model file the download installs: "shape_predictor.dat" in the effect folder.
    QString getShapePredictorPath() const;
    // The model the system's dlib data package installs; the face tracker uses it when the effect folder has none.
    QString systemModelPath() const;
    void setSystemModelPath(QString const& path);

    // What the probe context was granted; a default format when none could be made.
    QSurfaceFormat openGlFormat() const;

private:
    int check(QString const& path, int depth) const;
    int faceCheck() const;

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::effects
