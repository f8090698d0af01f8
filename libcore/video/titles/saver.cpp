#include "libcore/video/titles/saver.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/zip_writer.h"
#include "libcore/video/titles/names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryFile>

#include <cstdio>
#include <exception>
#include <memory>

namespace core::video::lower_third {

namespace {

constexpr vz::log::Channel saverLogModule = vz::log::Channel::Titles;

// The bytes a package holds for the picture: with its placeholders when it had any.
QByteArray const& storedBytes(SvgFile const& file)
{
    return file.sourceData.isEmpty() ? file.data : file.sourceData;
}

} // namespace

Saver::Saver() = default;

bool Saver::save(QString const& path, MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                 SvgFile const& generalSvgFile)
{
    QFileInfo const target(path);
    QString const folder = target.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        VZ_LOG(P7::Error, saverLogModule) << "Target directory is not exist. " << folder;
        return false;
    }
    // What is there is replaced only when the new package is whole, but a folder, or a file in a folder we may
    // not change, cannot be replaced at all.
    if (target.exists() && (target.isDir() || !QFileInfo(folder).isWritable())) {
        VZ_LOG(P7::Error, saverLogModule) << "Can not remove existing file, which should be replaced. " << path;
        return false;
    }
    QByteArray const metaInfoBytes = createMetaInfoBytes(metaInfo, animationFiles, generalSvgFile);
    if (metaInfoBytes.isEmpty())
        return false;
    return makeVzlt2File(path, metaInfoBytes, animationFiles, generalSvgFile);
}

QByteArray Saver::createMetaInfoBytes(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                      SvgFile const& generalSvgFile) const
{
    QJsonObject const object = createJsonObject(metaInfo, animationFiles, generalSvgFile);
    if (object.isEmpty())
        return {};
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

bool Saver::makeVzlt2File(QString const& path, QByteArray const& metaInfoBytes, AnimationFiles const& animationFiles,
                          SvgFile const& generalSvgFile) const
{
    // A name of our own beside the target, on the same file system, so that the rename below replaces at once.
    QString partial;
    {
        QTemporaryFile reserve(path + QStringLiteral(".XXXXXX.part"));
        reserve.setAutoRemove(false);
        if (!reserve.open()) {
            VZ_LOG(P7::Error, saverLogModule) << "Can not create the title package " << path;
            return false;
        }
        partial = reserve.fileName();
    }

    bool written = false;
    try {
        misc::ZipWriter writer(partial);
        if (writer.isOpen()) {
            writer.setCompressionEnabled(false);
            bool ok = writer.addEntry(QStringLiteral("meta-info.json"), metaInfoBytes) &&
                      writer.addEntry(generalSvgFile.name, storedBytes(generalSvgFile));
            for (auto frame = animationFiles.begin(); ok && frame != animationFiles.end(); ++frame)
                ok = writer.addEntry(frame->name, storedBytes(*frame));
            if (!ok)
                VZ_LOG(P7::Error, saverLogModule) << "Can not add an entry to the title package " << path;
            written = writer.closeZip() && ok;
        }
    } catch (std::exception const& e) {
        VZ_LOG(P7::Error, saverLogModule) << "Can not create the title package " << path << ": " << e.what();
        written = false;
    }

    // The temporary name came with the owner's permissions alone; a package is a document like any other.
    if (written)
        QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (written && std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0) {
        VZ_LOG(P7::Error, saverLogModule) << "Can not put the title package in place: " << path;
        written = false;
    }
    if (!written)
        QFile::remove(partial);
    return written;
}

QJsonObject Saver::createJsonObject(MetaInfo const& metaInfo, AnimationFiles const& animationFiles,
                                    SvgFile const& generalSvgFile) const
{
    QJsonObject object;
    QJsonArray frames;
    for (AnimationFile const& frame : animationFiles) {
        frames.append(
            QJsonObject{{QStringLiteral("svg-file"), frame.name}, {QStringLiteral("timestamp-ms"), frame.timestampMs}});
    }
    object.insert(QStringLiteral("animation-files"), frames);
    object.insert(QStringLiteral("svg-file"), generalSvgFile.name);
    object.insert(QStringLiteral("name"), metaInfo.name);
    insertRectPosition(object, metaInfo.rectPosition);
    insertAnimationType(object, metaInfo.animationType);
    insertTitle(object, QStringLiteral("title"), metaInfo.title);
    object.insert(QStringLiteral("show-subtitle"), metaInfo.showSubtitle);
    insertTitle(object, QStringLiteral("subtitle"), metaInfo.subtitle);
    insertTextScrolling(object, metaInfo.textScrolling);
    object.insert(QStringLiteral("auto-turn-off-after-sec"), metaInfo.autoTurnOffAfterSec);
    return object;
}

void Saver::insertRectPosition(QJsonObject& object, RectPosition const& rect) const
{
    object.insert(QStringLiteral("rect-position"), QJsonArray{rect.x, rect.y, rect.width, rect.height});
}

void Saver::insertAnimationType(QJsonObject& object, AnimationType type) const
{
    QString const name = animationTypeName(type);
    if (!name.isEmpty())
        object.insert(QStringLiteral("animation-type"), name);
}

void Saver::insertTitle(QJsonObject& object, QString const& key, Title const& title) const
{
    QJsonObject block;
    insertRectPosition(block, title.rectPosition);
    block.insert(QStringLiteral("text-color"), title.textColor.name());
    block.insert(QStringLiteral("text-opacity"), title.textColor.alphaF());
    block.insert(QStringLiteral("background-color"), title.backgroundColor.name());
    block.insert(QStringLiteral("background-opacity"), title.backgroundColor.alphaF());
    block.insert(QStringLiteral("font-family"), title.font.family());
    insertFontStyle(block, title.font.style());
    insertFontWeight(block, title.font.weight());
    insertTextAlign(block, title.align);
    block.insert(QStringLiteral("text"), title.text);
    object.insert(key, block);
}

void Saver::insertTextScrolling(QJsonObject& object, TextScrolling scrolling) const
{
    QString const name = textScrollingName(scrolling);
    if (!name.isEmpty())
        object.insert(QStringLiteral("text-scrolling"), name);
}

void Saver::insertFontStyle(QJsonObject& object, QFont::Style style) const
{
    QString const name = fontStyleName(style);
    if (!name.isEmpty())
        object.insert(QStringLiteral("font-style"), name);
}

void Saver::insertFontWeight(QJsonObject& object, int weight) const
{
    QString const name = fontWeightName(weight);
    if (!name.isEmpty())
        object.insert(QStringLiteral("font-weight"), name);
}

void Saver::insertTextAlign(QJsonObject& object, TextAlign align) const
{
    QString const name = textAlignName(align);
    if (!name.isEmpty())
        object.insert(QStringLiteral("align"), name);
}

} // namespace core::video::lower_third
