#include "libcore/data/export/export_manager.h"

#include "libcore/data/export/preset_serializer.h"
#include "libcore/data/tags.h"
#include "libcore/info/media_files.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/misc/file_kinds.h"
#include "libcore/misc/tsan_annotations.h"
#include "libcore/misc/zip_reader.h"
#include "libcore/misc/zip_writer.h"

#include <json/value.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <vector>

namespace core::data {

ExportTask::ExportTask() = default;
ExportTask::~ExportTask() = default;

namespace {

namespace tags = core::data::tags;

constexpr vz::log::Channel logModule = vz::log::Channel::Data;

// Only their addresses are used: the happens-before edges from starting a job to running it, an export's own and
// a nested package's.
char const jobHandOver = 0;
char const packHandOver = 0;

QString name(std::string const& tag)
{
    return QString::fromStdString(tag);
}

QByteArray styled(Json::Value const& document)
{
    return QByteArray::fromStdString(document.toStyledString());
}

class RawDataSerializer final : public IRawDataSerializer
{
public:
    explicit RawDataSerializer(core::misc::ZipWriter& writer) : m_writer(writer) {}

    Json::Value storeBytes(QByteArray const& bytes) override
    {
        QString const entry = name(tags::kMemberFilesFolder) + QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (!m_writer.addEntry(entry, bytes))
            return Json::Value();
        return Json::Value(entry.toStdString());
    }

    Json::Value storeImage(QImage const& image) override
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return Json::Value();
        buffer.close();
        return storeBytes(bytes);
    }

private:
    core::misc::ZipWriter& m_writer;
};

class MediaPacker
{
public:
    explicit MediaPacker(core::misc::ZipWriter& writer) : m_writer(writer) {}

    bool addFile(QString const& path)
    {
        QString const fileName = QFileInfo(path).fileName();
        QString const archivePath =
            name(tags::kMemberMediaFolder) + QString::number(m_entries.size()) + QLatin1Char('_') + fileName;
        bool added = false;
        if (path.startsWith(QLatin1Char(':'))) {
            // The writer reads files given by path itself at close, outside Qt: a resource goes in through Qt.
            QFile resource(path);
            added = m_writer.addEntry(archivePath, &resource);
        } else {
            // Read in chunks when the archive is closed, not held in memory.
            added = m_writer.addEntry(archivePath, path);
        }
        if (added)
            m_entries.push_back({fileName, path, archivePath});
        return added;
    }

    bool writeMediaList()
    {
        Json::Value list(Json::arrayValue);
        for (auto const& entry : m_entries) {
            Json::Value item(Json::objectValue);
            item[tags::kName] = entry.fileName.toStdString();
            item[tags::kArchivePath] = entry.archivePath.toStdString();
            item[tags::kOrginalPath] = entry.path.toStdString();
            list.append(item);
        }
        Json::Value document(Json::objectValue);
        document[tags::kFileList] = list;
        return m_writer.addEntry(name(tags::kMemberMediaFolder) + name(tags::kMemberMediaJson), styled(document));
    }

private:
    struct Entry
    {
        QString fileName;
        QString path;
        QString archivePath;
    };

    core::misc::ZipWriter& m_writer;
    std::vector<Entry> m_entries;
};

// The first kind test that matches decides; an empty path matches none.
bool isSelected(QString const& path, ExportOptions const& options)
{
    if (core::misc::isImage(path))
        return options.includeImageFiles;
    if (core::misc::isMovie(path))
        return options.includeMovieFiles;
    if (core::misc::isPdf(path))
        return options.includePdfFiles;
    if (core::misc::isPresentation(path))
        return options.includePresentationFiles;
    if (core::misc::isVideoEffectFile(path))
        return options.includeEffectFiles;
    return false;
}

QStringList selectMedia(QSet<QString> const& paths, ExportOptions const& options)
{
    QStringList selected;
    for (auto const& path : paths) {
        if (!path.isEmpty() && isSelected(path, options))
            selected.append(path);
    }
    return selected;
}

class ExportTaskBase : public ExportTask
{
public:
    State state() const override
    {
        std::lock_guard lock(m_mutex);
        if (!m_finished)
            return State::Running;
        if (m_succeeded)
            return State::Succeeded;
        return m_cancelled ? State::Cancelled : State::Failed;
    }

    bool isFinished() const override
    {
        std::lock_guard lock(m_mutex);
        return m_finished;
    }

    double progress() const override
    {
        std::lock_guard lock(m_mutex);
        return m_progress;
    }

    void wait() override { m_future.wait(); }

    void cancel() override
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_cancelled)
                return;
            m_cancelled = true;
            if (m_started)
                return;
            m_finished = true;
            m_promise.set_value();
        }
        emit finished();
    }

    // The pool's job.
    void execute()
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_cancelled)
                return;
            m_started = true;
        }
        bool succeeded = false;
        try {
            succeeded = run();
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, logModule) << "The package " << m_path << " was not written: " << error.what();
        } catch (...) {
            VZ_LOG(P7::Error, logModule) << "The package " << m_path << " was not written";
        }
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
            m_succeeded = succeeded;
            m_promise.set_value();
        }
        emit finished();
    }

protected:
    explicit ExportTaskBase(QString const& path, ExportOptions const& options, LiveSourceState live)
        : m_path(path), m_options(options), m_live(std::move(live)), m_future(m_promise.get_future().share())
    {}

    virtual bool run() = 0;

    bool isCancelled() const
    {
        std::lock_guard lock(m_mutex);
        return m_cancelled;
    }

    void setProgress(double value)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_progress == value)
                return;
            m_progress = value;
        }
        emit progressChanged();
    }

    SerializeOptions serializeOptions() const { return {m_options.exportEffects, m_options.asTemplate}; }

    // Packs the selected media, writes the media list and closes the package; a failure on the way, a cancel
    // request seen before a file, or media beyond what the package reader takes delete the package. The writer
    // takes the ZIP64 form where media need it.
    bool packMediaAndClose(core::misc::ZipWriter& writer, QSet<QString> const& paths)
    {
        QStringList const selected = selectMedia(paths, m_options);
        bool ok = true;
        if (!selected.isEmpty()) {
            qint64 total = 0;
            for (auto const& path : selected) {
                if (!path.startsWith(QLatin1Char(':')))
                    total += QFileInfo(path).size();
            }
            // A package is only worth writing when it can be read back.
            if (total >= core::misc::maxProjectInflated) {
                VZ_LOG(P7::Error, logModule)
                    << "The package " << m_path << " is not written: its media add up to " << total
                    << " bytes, more than the " << core::misc::maxProjectInflated << " a package may hold";
                ok = false;
            }
            MediaPacker packer(writer);
            for (int k = 0; ok && k < selected.size(); ++k) {
                if (isCancelled()) {
                    ok = false;
                    break;
                }
                QString const& path = selected[k];
                if (!packer.addFile(path) && !path.startsWith(QLatin1Char(':')) &&
                    !core::misc::isVideoEffectFile(path)) {
                    VZ_LOG(P7::Error, logModule) << "The package " << m_path << " is not written: the media file "
                                                 << path << " could not be packed";
                    ok = false;
                    break;
                }
                setProgress(double(k + 1) / double(selected.size()));
            }
            if (ok && !packer.writeMediaList())
                ok = false;
        }
        return closeOrDelete(writer, ok);
    }

    bool closeOrDelete(core::misc::ZipWriter& writer, bool ok)
    {
        if (ok && writer.closeZip()) {
            setProgress(1.0);
            return true;
        }
        writer.closeZip();
        QFile::remove(m_path);
        return false;
    }

    QString const m_path;
    ExportOptions const m_options;
    LiveSourceState const m_live;

private:
    mutable std::mutex m_mutex;
    bool m_cancelled = false;
    bool m_started = false;
    bool m_finished = false;
    bool m_succeeded = false;
    double m_progress = 0.0;
    std::promise<void> m_promise;
    std::shared_future<void> m_future;
};

// Opens the package, or says why not; an existing file at the path is left as it was when it cannot be created.
std::unique_ptr<core::misc::ZipWriter> openPackage(QString const& path)
{
    try {
        auto writer = std::make_unique<core::misc::ZipWriter>(path);
        if (writer->isOpen())
            return writer;
    } catch (std::exception const& error) {
        VZ_LOG(P7::Error, logModule) << "The package " << path << " cannot be created: " << error.what();
        return nullptr;
    }
    VZ_LOG(P7::Error, logModule) << "The package " << path << " cannot be created";
    return nullptr;
}

// Deletes the package when an exception leaves the run before it closed it.
class PackageGuard
{
public:
    PackageGuard(core::misc::ZipWriter& writer, QString path) : m_writer(writer), m_path(std::move(path)) {}
    ~PackageGuard()
    {
        if (m_armed) {
            m_writer.closeZip();
            QFile::remove(m_path);
        }
    }
    void release() { m_armed = false; }

private:
    core::misc::ZipWriter& m_writer;
    QString m_path;
    bool m_armed = true;
};

class ExportPreset final : public ExportTaskBase
{
public:
    ExportPreset(core::info::PresetInfo preset, QString const& path, ExportOptions const& options, LiveSourceState live)
        : ExportTaskBase(path, options, std::move(live)), m_preset(std::move(preset))
    {}

private:
    bool run() override
    {
        auto writer = openPackage(m_path);
        if (!writer)
            return false;
        PackageGuard guard(*writer, m_path);
        writer->setCompressionEnabled(false);

        RawDataSerializer payloads(*writer);
        Json::Value const document = serializePresetToJson(m_preset, serializeOptions(), &payloads, m_live);
        if (!writer->addEntry(name(tags::kMemberPresetJson), styled(document))) {
            VZ_LOG(P7::Error, logModule) << "The package " << m_path << " is not written: no preset document";
            guard.release();
            return closeOrDelete(*writer, false);
        }

        QString const preview = name(tags::kMemberPreviewPng);
        bool previewAdded = false;
        if (m_options.asTemplate && !m_options.templatePreviewPath.isEmpty()) {
            // Read now: the file is the user's and may change before the package is closed.
            QFile file(m_options.templatePreviewPath);
            if (file.open(QIODevice::ReadOnly))
                previewAdded = writer->addEntry(preview, file.readAll());
        }
        if (!previewAdded && !m_preset.preview.isNull()) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            if (m_preset.preview.save(&buffer, "PNG"))
                writer->addEntry(preview, bytes);
        }

        guard.release();
        return packMediaAndClose(*writer, core::info::collectPresetMediaFiles(m_preset));
    }

    core::info::PresetInfo const m_preset;
};

class ExportProject final : public ExportTaskBase
{
public:
    ExportProject(core::info::ProjectInfo project, QString const& path, ExportOptions const& options,
                  LiveSourceState live, QThreadPool& packers)
        : ExportTaskBase(path, options, std::move(live)), m_project(std::move(project)), m_packers(packers)
    {}

private:
    // The nested package's bytes, written in a private folder of its own that goes with this call, whatever
    // happens; empty when it could not be written. Reads only the preset and what the task holds, so that several
    // are made at once.
    QByteArray nestedPreset(core::info::PresetInfo const& preset) const
    {
        QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("vezmora-export-XXXXXX")));
        if (!folder.isValid())
            return {};
        QString const file = folder.filePath(name(tags::kMemberPresetStem) + name(tags::kMemberPresetExtension));
        {
            core::misc::ZipWriter nested(file);
            RawDataSerializer payloads(nested);
            Json::Value const document = serializePresetToJson(preset, serializeOptions(), &payloads, m_live);
            if (!nested.addEntry(name(tags::kMemberPresetJson), styled(document)) || !nested.closeZip())
                return {};
        }
        // Taken whole: the folder goes before the package is closed, and a preset package is small (its
        // document and payloads are in memory anyway).
        QFile written(file);
        if (!written.open(QIODevice::ReadOnly))
            return {};
        return written.readAll();
    }

    // Every nested package, in the order given, each made by a job of the packers' pool (a few threads at once):
    // their pictures' PNG encoding is most of an export's work besides the media, and one preset does not wait for
    // another. An entry that could not be made, or that a cancel request came before, is empty.
    std::vector<QByteArray> nestedPresets(std::vector<core::info::PresetInfo const*> const& presets) const
    {
        std::vector<QByteArray> packed(presets.size());
        std::mutex lock;
        std::condition_variable ended;
        std::size_t running = 0;
        auto const pack = [&](std::size_t k) {
            if (isCancelled())
                return QByteArray();
            try {
                return nestedPreset(*presets[k]);
            } catch (std::exception const& error) {
                VZ_LOG(P7::Error, logModule)
                    << "A preset of the package " << m_path << " could not be written: " << error.what();
            } catch (...) {
                VZ_LOG(P7::Error, logModule) << "A preset of the package " << m_path << " could not be written";
            }
            return QByteArray();
        };
        std::size_t started = 0;
        try {
            for (; started < presets.size(); ++started) {
                std::function<void()> job = [&, k = started] {
                    core::misc::tsan::acquire(&packHandOver);
                    QByteArray bytes = pack(k);
                    // Told under the lock: the waiting caller may leave, and take the lock and the condition with
                    // it, as soon as it sees the count fall.
                    std::lock_guard const held(lock);
                    packed[k] = std::move(bytes);
                    --running;
                    ended.notify_all();
                };
                {
                    std::lock_guard const held(lock);
                    ++running;
                }
                // The pool's queue hands the job over under Qt's lock, which ThreadSanitizer does not see.
                core::misc::tsan::release(&packHandOver);
                try {
                    m_packers.start(std::move(job));
                } catch (...) {
                    std::lock_guard const held(lock);
                    --running;
                    throw;
                }
            }
        } catch (...) {
            // No job more (out of memory): this thread makes the rest itself.
            for (std::size_t k = started; k < presets.size(); ++k) {
                QByteArray bytes = pack(k);
                std::lock_guard const held(lock);
                packed[k] = std::move(bytes);
            }
        }
        std::unique_lock waiting(lock);
        ended.wait(waiting, [&] { return running == 0; });
        return packed;
    }

    bool run() override
    {
        auto writer = openPackage(m_path);
        if (!writer)
            return false;
        PackageGuard guard(*writer, m_path);
        writer->setCompressionEnabled(false);

        std::vector<core::info::PresetInfo const*> ordered;
        ordered.reserve(m_project.presets.size());
        for (auto const& entry : m_project.presets)
            ordered.push_back(&entry.second);
        std::vector<QByteArray> const packed = nestedPresets(ordered);
        if (isCancelled()) {
            guard.release();
            return closeOrDelete(*writer, false);
        }

        Json::Value document(Json::objectValue);
        Json::Value presets(Json::arrayValue);
        std::size_t position = 0;
        for (auto const& [key, preset] : m_project.presets) {
            (void)preset;
            QString const entry = name(tags::kMemberPresetStem) + QLatin1Char('_') + QString::number(key) +
                                  name(tags::kMemberPresetExtension);
            Json::Value item(Json::objectValue);
            item[tags::kIndex] = key;
            item[tags::kPath] = entry.toStdString();
            presets.append(item);
            QByteArray const& bytes = packed[position++];
            if (bytes.isEmpty() || !writer->addEntry(entry, bytes)) {
                VZ_LOG(P7::Error, logModule)
                    << "The package " << m_path << " is not written: the preset " << key << " could not be added";
                guard.release();
                return closeOrDelete(*writer, false);
            }
        }
        if (!presets.empty())
            document[tags::kPresets] = presets;
        if (m_options.exportMicrophones)
            document[tags::kMicrophones] = serializeMicrophonesToJson(m_project.microphones);
        if (m_options.exportAudioPlaylist)
            document[tags::kAudioPlaylist] = serializeAudioPlaylistToJson(m_project.audioPlaylist);
        if (!writer->addEntry(name(tags::kMemberProjectJson), styled(document))) {
            VZ_LOG(P7::Error, logModule) << "The package " << m_path << " is not written: no project document";
            guard.release();
            return closeOrDelete(*writer, false);
        }

        QSet<QString> media;
        for (auto const& [key, preset] : m_project.presets)
            media.unite(core::info::collectPresetMediaFiles(preset));
        guard.release();
        return packMediaAndClose(*writer, media);
    }

    core::info::ProjectInfo const m_project;
    QThreadPool& m_packers;
};

} // namespace

struct ExportManager::Impl
{
    // The nested packages of the running project export; declared first, so that it goes last.
    QThreadPool packers;
    // The exports, one at a time.
    QThreadPool pool;

    Impl()
    {
        pool.setMaxThreadCount(1);
        packers.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
    }
    ~Impl()
    {
        pool.waitForDone(-1);
        packers.waitForDone(-1);
    }

    std::shared_ptr<ExportTask> start(ExportTaskBase* task)
    {
        std::shared_ptr<ExportTaskBase> shared;
        try {
            shared = std::shared_ptr<ExportTaskBase>(task, [](ExportTaskBase* object) { object->deleteLater(); });
        } catch (...) {
            task->deleteLater();
            throw;
        }
        std::function<void()> job = [shared] {
            core::misc::tsan::acquire(&jobHandOver);
            shared->execute();
        };
        // The pool's queue hands the job over under Qt's lock, which ThreadSanitizer does not see.
        core::misc::tsan::release(&jobHandOver);
        pool.start(std::move(job));
        return shared;
    }
};

ExportManager::ExportManager() : d(std::make_unique<Impl>()) {}

ExportManager::~ExportManager() = default;

std::shared_ptr<ExportTask> ExportManager::exportPreset(core::info::PresetInfo const& preset, QString const& path,
                                                        ExportOptions const& options)
{
    return d->start(new ExportPreset(preset, path, options, captureLiveSourceState(preset)));
}

std::shared_ptr<ExportTask> ExportManager::exportProject(core::info::ProjectInfo const& project, QString const& path,
                                                         ExportOptions const& options)
{
    return d->start(new ExportProject(project, path, options, captureLiveSourceState(project), d->packers));
}

} // namespace core::data

#include "moc_export_manager.cpp"
