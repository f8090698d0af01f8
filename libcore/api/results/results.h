/*
 * Holds what a successful command produced until it is read back. Each constructor moves the
 * payload in, and const getters hand out copies; there are no setters. The base carries no kind
 * field, so code holding a GeneralResult has to find the derived type by a cast before it can
 * reach the payload.
 */
#pragma once

#include "libcore/api/results/general_result.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/video/pip/type.h"

#include <QRect>
#include <QStringList>
#include <QVector>

#include <cstdint>

namespace core::video::source::info {
// A declaration is enough here: QSharedPointer remembers its deleter from creation, so the lists
// below can be copied and destroyed without the full type.
class Info;
}

// The results with a payload. Each is a success: made from the command and its payload, with an empty error.
namespace core::api::results {

class AuthorizationState : public GeneralResult
{
public:
    // The web client's status: 0 signed in, 1 signed out, 2 a sign-in waiting.
    AuthorizationState(QSharedPointer<core::api::commands::BaseCommand> command, int status)
        : GeneralResult(std::move(command), QString()), m_status(status)
    {}
    int status() const { return m_status; }

private:
    int m_status;
};

// An empty list still counts as a success, since isOk looks only at the error text.
class ApplicationSources : public GeneralResult
{
public:
    ApplicationSources(QSharedPointer<core::api::commands::BaseCommand> command, QVector<QString> names)
        : GeneralResult(std::move(command), QString()), m_names(std::move(names))
    {}
    // Returns a copy, so keep it in a variable before iterating: begin() and end() taken from two
    // calls can belong to different vectors.
    QVector<QString> getApplicationSources() const { return m_names; }

private:
    QVector<QString> m_names;
};

class AvailableWebcams : public GeneralResult
{
public:
    AvailableWebcams(QSharedPointer<core::api::commands::BaseCommand> command, QStringList names)
        : GeneralResult(std::move(command), QString()), m_names(std::move(names))
    {}
    QStringList getAvailableCameras() const { return m_names; }

private:
    QStringList m_names;
};

class CurrentResolution : public GeneralResult
{
public:
    CurrentResolution(QSharedPointer<core::api::commands::BaseCommand> command, core::video::resolution::Type type)
        : GeneralResult(std::move(command), QString()), m_type(type)
    {}
    core::video::resolution::Type getCurrentResolution() const { return m_type; }

private:
    core::video::resolution::Type m_type;
};

class LivePreset : public GeneralResult
{
public:
    // Unsigned, unlike the index in PresetState: a -1 passed here would read back as the largest
    // unsigned long.
    LivePreset(QSharedPointer<core::api::commands::BaseCommand> command, unsigned long index)
        : GeneralResult(std::move(command), QString()), m_index(index)
    {}
    unsigned long livePreset() const { return m_index; }

private:
    unsigned long m_index;
};

class PresetState : public GeneralResult
{
public:
    struct LayerInfo
    {
        std::int32_t number = 0;
        // In pixels of the output frame.
        QRect geometry;
        // Copying a LayerInfo copies the pointers, not the objects: every copy of the result
        // refers to the same Info instances.
        QVector<QSharedPointer<core::video::source::info::Info>> sources;
    };

    PresetState(QSharedPointer<core::api::commands::BaseCommand> command, std::int32_t index, QString name, bool live,
                core::video::pip::Type pipType, QVector<LayerInfo> layerInfos)
        : GeneralResult(std::move(command), QString()), m_index(index), m_name(std::move(name)), m_live(live),
          m_pipType(pipType), m_layerInfos(std::move(layerInfos))
    {}
    // Signed like the index of the box lookup, where 0 to 199 are slots and -1 is the global box.
    std::int32_t index() const { return m_index; }
    QString name() const { return m_name; }
    bool isLive() const { return m_live; }
    core::video::pip::Type pipType() const { return m_pipType; }
    // Changing the returned vector leaves the result as it was, but a change made through a source
    // pointer is seen by all holders.
    QVector<LayerInfo> layerInfos() const { return m_layerInfos; }

private:
    std::int32_t m_index;
    QString m_name;
    bool m_live;
    core::video::pip::Type m_pipType;
    QVector<LayerInfo> m_layerInfos;
};

// A save that fails is not reported with this type: failures are plain GeneralResults, for which
// the protocol has "can't save image".
class SavedImage : public GeneralResult
{
public:
    SavedImage(QSharedPointer<core::api::commands::BaseCommand> command, std::int32_t index, QString path)
        : GeneralResult(std::move(command), QString()), m_index(index), m_path(std::move(path))
    {}
    std::int32_t index() const { return m_index; }
    QString path() const { return m_path; }

private:
    std::int32_t m_index;
    QString m_path;
};

class UiState : public GeneralResult
{
public:
    UiState(QSharedPointer<core::api::commands::BaseCommand> command, bool hidden)
        : GeneralResult(std::move(command), QString()), m_hidden(hidden)
    {}
    bool isHidden() const { return m_hidden; }

private:
    bool m_hidden;
};

// The list keeps the order it was given in; nothing here sorts it or drops duplicates.
class VideoResolutions : public GeneralResult
{
public:
    VideoResolutions(QSharedPointer<core::api::commands::BaseCommand> command,
                     QVector<core::video::resolution::Type> types)
        : GeneralResult(std::move(command), QString()), m_types(std::move(types))
    {}
    QVector<core::video::resolution::Type> resolutions() const { return m_types; }

private:
    QVector<core::video::resolution::Type> m_types;
};

} // namespace core::api::results
