#pragma once

// A reader of the virtual camera as any application would be one: gst-launch-1.0 with pipewiresrc on the camera's
// node, keeping its last frames as PNG files for the test to look at.

#include "tests/support/background_process.h"

#include <QDir>
#include <QImage>
#include <QString>
#include <QStringList>

#include <string>

namespace camera_reader {

// gst-launch-1.0 reading the camera's node at 1280 x 720, as a meeting program would open it, keeping its last
// frames as PNG files (two a second). The camera offers each size at 60 frames a second only, and tells the
// program so for every reader. The frames kept are picked before they are converted, so that only two a second are
// converted at all, and written at zlib's fastest level: a PNG is lossless at every level, and the default one
// took more processor time than the rest of the reader.
class CameraReader
{
public:
    CameraReader(std::string const& nodeName, QString const& folder) : m_folder(folder)
    {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        m_process.start({"gst-launch-1.0", "pipewiresrc", "target-object=" + nodeName, "!",
                         "video/x-raw,width=1280,height=720", "!", "videorate", "drop-only=true", "max-rate=2", "!",
                         "videoconvert", "!", "pngenc", "compression-level=1", "!", "multifilesink",
                         "location=" + folder.toStdString() + "/frame-%05d.png", "max-files=4"},
                        folder.toStdString() + ".log");
    }
    ~CameraReader() { m_process.stop(2000); }

    int pid() const { return int(m_process.pid()); }
    void kill() { m_process.stop(2000); }
    // How many frames it has kept so far.
    int frames() const
    {
        QStringList const files = QDir(m_folder).entryList({QStringLiteral("frame-*.png")}, QDir::Files, QDir::Name);
        return files.isEmpty() ? 0 : files.last().mid(6, 5).toInt() + 1;
    }
    // The newest frame that is written whole (the one before the newest).
    QImage latest() const
    {
        QStringList const files = QDir(m_folder).entryList({QStringLiteral("frame-*.png")}, QDir::Files, QDir::Name);
        if (files.size() < 2)
            return QImage();
        return QImage(m_folder + QLatin1Char('/') + files.at(files.size() - 2));
    }
    std::string log() const { return m_process.log(); }

private:
    QString m_folder;
    test_support::BackgroundProcess m_process;
};

} // namespace camera_reader
