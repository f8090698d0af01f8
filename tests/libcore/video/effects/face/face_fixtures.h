#pragma once

// Face pictures for the face tracker's tests and bench: scikit-image's astronaut photograph (from the python3-skimage
// package, never downloaded), moving 1280x720 sequences made from it, the reference program's answers for them and
// a clock the tests turn by hand.

#include "libcore/video/effects/face/face_source.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSaveFile>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace face_fixtures {

inline QString const systemModel = QStringLiteral("/usr/share/dlib/shape_predictor_68_face_landmarks.dat");

// The reference program that calls dlib directly (face_landmarks_reference.cpp), as the build names it.
inline QString referenceProgram()
{
    return qEnvironmentVariable("VZ_FACE_REFERENCE");
}

// Asked of the system's python once per process, so that the picture of the installed package is the one used. The
// package is only located, not imported: importing scikit-image costs a python start ten times over.
inline QString astronautPath()
{
    static QString const path = [] {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-I"), QStringLiteral("-c"),
                      QStringLiteral("import importlib.util, os; package = importlib.util.find_spec('skimage'); "
                                     "print(os.path.join(package.submodule_search_locations[0], 'data', "
                                     "'astronaut.png'))")});
        if (!python.waitForFinished(20000) || python.exitCode() != 0)
            return QString();
        return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
    }();
    return path;
}

inline QImage astronaut()
{
    static QImage const picture = QImage(astronautPath()).convertToFormat(QImage::Format_ARGB32);
    return picture;
}

struct Motion
{
    double xPerFrame = 1;
    double yPerFrame = 0.5;
};

// Frame i of a 1280x720 sequence: the photograph, half as large again, on a grey ground, moved along the motion from
// (250, -40), whole pixels only so that every frame is an exact picture of the same face.
inline QImage movingFrame(int i, Motion motion = {})
{
    static QImage const large = astronaut()
                                    .scaled(768, 768, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    .convertToFormat(QImage::Format_ARGB32);
    QImage frame(1280, 720, QImage::Format_ARGB32);
    frame.fill(QColor(96, 96, 96));
    QPainter painter(&frame);
    painter.drawImage(QPoint(250 + int(motion.xPerFrame * i), -40 + int(motion.yPerFrame * i)), large);
    return frame;
}

inline QImage emptyFrame(int width = 1280, int height = 720)
{
    QImage frame(width, height, QImage::Format_ARGB32);
    frame.fill(QColor(96, 96, 96));
    return frame;
}

struct Landmarks
{
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    std::vector<std::pair<int, int>> points;
};

// Size and modification time of a file, for telling one version of it from another.
inline QByteArray fileStamp(QString const& path)
{
    QFileInfo const info(path);
    return QFile::encodeName(info.absoluteFilePath()) + ' ' + QByteArray::number(info.size()) + ' ' +
           QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + '\n';
}

// What the reference program's answer for a picture depends on besides the picture: the program, the model and
// the dlib library this process (and so the program, built against the same) is linked with.
inline QByteArray referenceStamp(QString const& program)
{
    QByteArray stamp = fileStamp(program) + fileStamp(systemModel);
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (maps.open(QIODevice::ReadOnly)) {
        for (QByteArray const& line : maps.readAll().split('\n')) {
            int const at = line.indexOf('/');
            if (at >= 0 && line.contains("libdlib")) {
                stamp += fileStamp(QFile::decodeName(line.mid(at)));
                break;
            }
        }
    }
    return stamp;
}

// The reference program's output lines for the pictures, in order; empty when the program failed.
inline QStringList referenceLines(QString const& program, QStringList const& pictures, int detectWidth)
{
    QStringList arguments{systemModel};
    if (detectWidth > 0)
        arguments << QStringLiteral("--detect-width") << QString::number(detectWidth);
    arguments << pictures;
    QProcess reference;
    reference.start(program, arguments);
    if (!reference.waitForFinished(50000) || reference.exitStatus() != QProcess::NormalExit ||
        reference.exitCode() != 0)
        return {};
    return QString::fromUtf8(reference.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The reference program's answers for the pictures, in order; nullopt for a picture without a face. Empty when the
// program failed.
//
// With VZ_FACE_REFERENCE_ANSWERS naming a folder, each answer is kept there under a digest of the picture's colours,
// the detection width it was searched at and the stamp of the program, the model and dlib, and the program is run
// only for the pictures not answered yet: the test entries of a build share their pictures' answers (dlib's are
// the same every time), and the program's start alone, loading the model and decoding the detector, takes more
// processor time than most of the pictures.
inline std::vector<std::optional<Landmarks>> referenceLandmarks(QString const& program, QStringList const& pictures,
                                                                int detectWidth = 0)
{
    QString const folder = qEnvironmentVariable("VZ_FACE_REFERENCE_ANSWERS");
    QByteArray const stamp = folder.isEmpty() ? QByteArray() : referenceStamp(program);
    QStringList lines;
    QStringList kept;
    QStringList missing;
    std::vector<int> missingAt;
    for (int i = 0; i < pictures.size(); ++i) {
        lines << QString();
        kept << QString();
        if (!folder.isEmpty()) {
            // By the colours the program reads, whatever file they come in (a PNG and a BMP of the same picture
            // have the same answer).
            QImage const picture = QImage(pictures[i]).convertToFormat(QImage::Format_RGB888);
            if (!picture.isNull()) {
                // A picture no wider than the detection width is searched at its own size, as without one.
                int const searched = detectWidth > 0 && picture.width() > detectWidth ? detectWidth : 0;
                QCryptographicHash digest(QCryptographicHash::Sha1);
                digest.addData(stamp);
                digest.addData(QByteArray::number(searched) + ' ' + QByteArray::number(picture.width()) + ' ' +
                               QByteArray::number(picture.height()) + '\n');
                for (int y = 0; y < picture.height(); ++y)
                    digest.addData(reinterpret_cast<char const*>(picture.constScanLine(y)), picture.width() * 3);
                kept[i] = QDir(folder).filePath(QString::fromLatin1(digest.result().toHex()));
                QFile answer(kept[i]);
                if (answer.open(QIODevice::ReadOnly)) {
                    lines[i] = QString::fromUtf8(answer.readAll()).trimmed();
                    if (!lines[i].isEmpty())
                        continue;
                }
            }
        }
        missing << pictures[i];
        missingAt.push_back(i);
    }
    if (!missing.isEmpty()) {
        QStringList const found = referenceLines(program, missing, detectWidth);
        if (found.size() != missing.size())
            return {};
        if (!folder.isEmpty())
            QDir().mkpath(folder);
        for (int k = 0; k < missing.size(); ++k) {
            int const i = missingAt[std::size_t(k)];
            lines[i] = found[k];
            if (kept[i].isEmpty())
                continue;
            // Written whole or not at all, so that an entry beside this one never reads half an answer.
            QSaveFile answer(kept[i]);
            if (answer.open(QIODevice::WriteOnly)) {
                answer.write(found[k].toUtf8() + '\n');
                answer.commit();
            }
        }
    }

    std::vector<std::optional<Landmarks>> answers;
    for (QString const& line : lines) {
        QStringList const words = line.split(' ', Qt::SkipEmptyParts);
        if (words.value(0) != QLatin1String("rect") || words.size() < 6 + 2 * 68) {
            answers.emplace_back();
            continue;
        }
        Landmarks found;
        found.x1 = words[1].toInt();
        found.y1 = words[2].toInt();
        found.x2 = words[3].toInt();
        found.y2 = words[4].toInt();
        for (int i = 6; i + 1 < words.size(); i += 2)
            found.points.emplace_back(words[i].toInt(), words[i + 1].toInt());
        answers.push_back(found);
    }
    return answers;
}

// Microseconds that move only when the test says so; counts its readings (every tracking step that gets past the
// readiness checks reads it).
class ManualClock : public core::video::effects::face_modifications::FaceSource::Clock
{
public:
    std::uint64_t now() override
    {
        ++readings;
        return time;
    }
    std::uint64_t time = 1000000;
    int readings = 0;
};

} // namespace face_fixtures
