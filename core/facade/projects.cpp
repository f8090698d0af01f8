/*
 * Exports projects and scenes to package files and imports them in two stages. An export is an
 * engine task kept under a number, and its progress and end come back as signals with that number
 * until it is released. An import first reads a package, resolves its sources and lists the
 * missing ones; the caller may replace those by number, and importing then consumes the package.
 * Numbers start at 1, so 0 means failure. The missing sources are shared with the package's
 * descriptors, which is how a replacement reaches the import.
 */
#include "core/facade/projects.h"

#include "core/core/core.h"
#include "core/facade/lookup_p.h"
#include "libcore/data/export/export_manager.h"
#include "libcore/data/import/deserializer.h"
#include "libcore/data/import/import_manager.h"
#include "libcore/data/import/media_files_extractor.h"
#include "libcore/data/import/source_checks.h"
#include "libcore/data/tags.h"
#include "libcore/info/introspector.h"
#include "libcore/info/records.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/misc/zip_reader.h"
#include "libcore/video/box/count_sources.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/source/info/application_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/ndi_source_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/presentation_info.h"
#include "libcore/video/source/info/screen_info.h"

#include <QFileInfo>
#include <QPointer>

#include <exception>
#include <map>
#include <optional>

namespace core::facade {

namespace {

namespace src = core::video::source::info;

constexpr vz::log::Channel projectsLogModule = vz::log::Channel::Data;

// Passes on the choices that fit the kind of package: microphones and the playlist go with a
// project only, the template flag and its preview with a single scene only. With audioSettings set
// on a scene export, for example, both audio options still come out false.
core::data::ExportOptions engineOptions(PackageContents const& contents, bool project)
{
    core::data::ExportOptions options;
    options.exportMicrophones = project && contents.audioSettings;
    options.exportAudioPlaylist = project && contents.audioSettings;
    options.exportEffects = contents.activeEffects;
    options.asTemplate = !project && contents.asTemplate;
    options.templatePreviewPath = options.asTemplate ? contents.templatePreviewPath : QString();
    options.includeEffectFiles = contents.effectFiles;
    options.includeImageFiles = contents.imageFiles;
    options.includeMovieFiles = contents.movieFiles;
    options.includePdfFiles = contents.pdfFiles;
    options.includePresentationFiles = contents.presentationFiles;
    return options;
}

// Fills the one field that fits the source's class and leaves the others at their defaults. A
// source that matches none of the casts is described by its number, kind and name alone.
MissingSource describe(int id, src::Info const& info)
{
    MissingSource missing;
    missing.id = id;
    missing.kind = info.type();
    missing.name = info.name();
    if (auto const* image = qobject_cast<src::ImageInfo const*>(&info))
        missing.file = image->file();
    else if (auto const* movie = qobject_cast<src::MovieInfo const*>(&info))
        missing.file = movie->file();
    else if (auto const* presentation = qobject_cast<src::PresentationInfo const*>(&info))
        missing.file = presentation->path();
    else if (auto const* pdf = qobject_cast<src::PdfInfo const*>(&info))
        missing.file = pdf->path();
    else if (auto const* screen = qobject_cast<src::ScreenInfo const*>(&info))
        missing.monitor = screen->monitor();
    else if (auto const* window = qobject_cast<src::ApplicationInfo const*>(&info))
        missing.window = window->window();
    else if (auto const* ndi = qobject_cast<src::NDISourceInfo const*>(&info))
        missing.ndiName = ndi->ndiSourceName();
    return missing;
}

// Writes the new value into the source's record in place; when it returns false the record is
// unchanged. The type picks the case and the cast confirms the class, so a record whose type and
// class disagree is refused. Whether the named file or device exists is not checked here.
bool replace(src::Info& info, QVariant const& value)
{
    if (value.isNull())
        return false;
    QString const text = value.toString();
    switch (info.type()) {
    // Cameras need no cast, since the name they are replaced by belongs to the base record.
    case src::Type::Camera:
    case src::Type::IpCamera:
        info.setName(text);
        return true;
    case src::Type::Image:
        if (auto* image = qobject_cast<src::ImageInfo*>(&info)) {
            image->setFile(text);
            return true;
        }
        return false;
    case src::Type::Movie:
        if (auto* movie = qobject_cast<src::MovieInfo*>(&info)) {
            movie->setFile(text);
            return true;
        }
        return false;
    case src::Type::Presentation:
        if (auto* presentation = qobject_cast<src::PresentationInfo*>(&info)) {
            presentation->setPath(text);
            return true;
        }
        return false;
    case src::Type::Pdf:
        if (auto* pdf = qobject_cast<src::PdfInfo*>(&info)) {
            pdf->setPath(text);
            return true;
        }
        return false;
    case src::Type::Screen:
        if (auto* screen = qobject_cast<src::ScreenInfo*>(&info)) {
            screen->setMonitor(text);
            return true;
        }
        return false;
    case src::Type::Application:
        if (auto* window = qobject_cast<src::ApplicationInfo*>(&info)) {
            // The flag tells a failed conversion from a real 0: text such as "12ab" converts to 0
            // with ok false, and the record keeps its old window.
            bool ok = false;
            std::uint64_t const number = value.toULongLong(&ok);
            if (!ok)
                return false;
            window->setWindow(number);
            return true;
        }
        return false;
    case src::Type::NDI:
        if (auto* ndi = qobject_cast<src::NDISourceInfo*>(&info)) {
            ndi->setNdiSourceName(text);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Whether the entries a package's scenes are read from come out whole: the documents and the nested presets (and,
// inside those, each of their entries), every byte checked against the archive's checksums. The reader leaves out a
// nested preset it cannot read, as it does one a hand-written document names wrongly, so a damaged package would
// otherwise come in with scenes missing, replacing the scenes there are. The media are left to their extraction:
// they are the bulk of a package and each is checked as it is written out.
bool packageDocumentsIntact(QString const& path)
{
    QString const media = QString::fromStdString(core::data::tags::kMemberMediaFolder);
    auto const entriesIntact = [&media](core::misc::ZipReader const& archive, bool nestedPresets) {
        for (int k = 0; k < archive.fileCount(); ++k) {
            QString const name = archive.fileName(unsigned(k));
            if (name.startsWith(media) || name.endsWith(QLatin1Char('/')))
                continue;
            QByteArray const bytes = archive.unzipFile(unsigned(k));
            // An entry that unpacks to nothing is damaged only if the archive records a size for
            // it: 0 bytes out of a recorded 120 fails, 0 out of 0 is an entry that is really
            // empty.
            if (bytes.isEmpty() && archive.fileSize(unsigned(k)) != 0)
                return false;
            // Nested presets are opened one level deep, from the bytes just unpacked. Inside them
            // no entry is skipped, so media packed there are checked as well.
            if (nestedPresets && name.endsWith(QStringLiteral(".vzbox"), Qt::CaseInsensitive)) {
                core::misc::ZipReader const nested(bytes);
                for (int n = 0; n < nested.fileCount(); ++n) {
                    if (nested.unzipFile(unsigned(n)).isEmpty() && nested.fileSize(unsigned(n)) != 0)
                        return false;
                }
            }
        }
        return true;
    };
    // An exception from opening or reading the archive, nested ones included, counts as damage, so
    // the callers have a single false to handle.
    try {
        core::misc::ZipReader const package(path, core::misc::ZipArchiveKind::Project);
        return entriesIntact(package, true);
    } catch (std::exception const&) {
        return false;
    }
}

} // namespace

class Projects::Impl
{
public:
    struct Export
    {
        // This share keeps the task alive after its end, so its state and progress can be asked
        // until releaseExport().
        std::shared_ptr<core::data::ExportTask> task;
        // Set once the end has been announced; from then on neither progress nor a second end is
        // reported.
        bool finishReported = false;
    };

    // One package between its reading and its import: the record the descriptors belong to, its packed media
    // and the sources found missing, by their number.
    struct Package
    {
        // One of project and preset is set, never both: importPackage() tests project and
        // otherwise dereferences preset unchecked.
        std::shared_ptr<core::info::ProjectInfo> project;
        std::optional<core::info::PresetInfo> preset;
        core::data::MediaFilesExtractor extractor;
        std::map<int, QSharedPointer<src::Info>> missing;
        QList<MissingSource> described;
    };

    Impl(Projects* owner, core::Core& root) : owner(owner), root(root) {}

    // Returns the new export's number, or 0 when the engine gave no task. The entry is stored
    // before the connections are made, so a report that comes at once finds it. Numbers only count
    // up, so a late report for a released export cannot hit a newer one.
    int startExport(std::shared_ptr<core::data::ExportTask> task)
    {
        if (!task)
            return 0;
        int const id = ++lastExport;
        exports[id] = Export{task, false};
        core::data::ExportTask* const raw = task.get();
        QObject::connect(raw, &core::data::ExportTask::progressChanged, owner, [this, id] { reportProgress(id); });
        // Queued, so the end is delivered from the event loop, by which time the caller already
        // holds the number that the signal carries.
        QObject::connect(
            raw, &core::data::ExportTask::finished, owner, [this, id] { reportFinished(id); }, Qt::QueuedConnection);
        // A task may end before the connections above were made: its end is told from the event loop all the same.
        if (raw->isFinished())
            QMetaObject::invokeMethod(
                owner, [this, id] { reportFinished(id); }, Qt::QueuedConnection);
        return id;
    }

    // Drops a report for a released export and one that arrives after the end was announced, so no
    // progress follows exportFinished.
    void reportProgress(int id)
    {
        auto const found = exports.find(id);
        if (found == exports.end() || found->second.finishReported)
            return;
        emit owner->exportProgressChanged(id, found->second.task->progress());
    }

    void reportFinished(int id)
    {
        auto const found = exports.find(id);
        // The connection and the extra call in startExport() can both queue a report of the same
        // end; the flag lets just the first one through.
        if (found == exports.end() || found->second.finishReported || !found->second.task->isFinished())
            return;
        // The flag is set and the state read before any receiver runs. A receiver may call
        // releaseExport(), which erases this entry, so nothing touches it after the emit.
        found->second.finishReported = true;
        emit owner->exportFinished(id, int(found->second.task->state()));
    }

    // Records each source the validator rejects twice under one number: the shared record for
    // replaceSource() and a plain description for the caller.
    void collectMissing(Package& package, core::info::PresetInfo const& preset)
    {
        core::data::SourceValidator validator;
        core::data::MediaFilesExtractor const& extractor = package.extractor;
        // A file counts as present when the package carries it under its original path or when it
        // exists on this machine; an empty path meets neither condition. Both callers open the
        // extractor beforehand, so that packed media are not taken for missing.
        validator.setFileChecker([&extractor](QString const& path) {
            return (!path.isEmpty() && extractor.findByOriginalPath(path) != nullptr) || QFileInfo::exists(path);
        });
        for (auto const& layer : preset.layers) {
            for (auto const& source : layer.sources) {
                if (!source.info || validator.isSourceValid(source))
                    continue;
                // The numbering runs on over all presets of a project, because they share one map:
                // after two missing sources in the first preset, the next one found gets 3.
                // Entries are not removed, so no number comes up twice.
                int const id = int(package.missing.size()) + 1;
                package.missing.emplace(id, source.info);
                package.described << describe(id, *source.info);
            }
        }
    }

    int keep(std::unique_ptr<Package> package)
    {
        int const id = ++lastPackage;
        packages.emplace(id, std::move(package));
        return id;
    }

    // The pointer is borrowed from the map and is valid until the package is imported or closed;
    // an unknown number gives null.
    Package* package(int id) const
    {
        auto const found = packages.find(id);
        return found == packages.end() ? nullptr : found->second.get();
    }

    Projects* const owner;
    core::Core& root;
    std::map<int, Export> exports;
    int lastExport = 0;
    std::map<int, std::unique_ptr<Package>> packages;
    int lastPackage = 0;
};

Projects::Projects(core::Core& root, QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this, root)) {}

// The connected lambdas hold the Impl, which is destroyed before the QObject base would drop its
// connections, while a task may live on in other hands. The connections are therefore cut here,
// while the Impl still exists. Nothing here cancels a running export.
Projects::~Projects()
{
    for (auto& [id, entry] : d->exports)
        QObject::disconnect(entry.task.get(), nullptr, this, nullptr);
}

int Projects::exportProject(QString const& path, PackageContents const& contents)
{
    core::info::Introspector* const introspector = d->root.introspector();
    core::data::ExportManager* const exporter = d->root.exportManager();
    if (!introspector || !exporter || path.isEmpty())
        return 0;
    return d->startExport(exporter->exportProject(introspector->projectInfo(), path, engineOptions(contents, true)));
}

int Projects::exportPreset(int sceneId, QString const& path, PackageContents const& contents)
{
    core::info::Introspector* const introspector = d->root.introspector();
    core::data::ExportManager* const exporter = d->root.exportManager();
    if (!introspector || !exporter || path.isEmpty() || !detail::sceneOf(d->root, sceneId))
        return 0;
    core::info::PresetInfo const preset = introspector->presetInfo(sceneId);
    if (preset.index == -2)
        return 0;
    return d->startExport(exporter->exportPreset(preset, path, engineOptions(contents, false)));
}

// A number that is unknown or already released reads as cancelled. Otherwise this is the task's
// own state as an integer, the same value that exportFinished carries.
int Projects::exportState(int exportId) const
{
    auto const found = d->exports.find(exportId);
    return found == d->exports.end() ? ExportCancelled : int(found->second.task->state());
}

double Projects::exportProgress(int exportId) const
{
    auto const found = d->exports.find(exportId);
    return found == d->exports.end() ? 0.0 : found->second.task->progress();
}

// The entry stays in the map after cancelling, so its state can still be asked and releaseExport()
// is still needed to drop it.
void Projects::cancelExport(int exportId)
{
    auto const found = d->exports.find(exportId);
    if (found != d->exports.end())
        found->second.task->cancel();
}

void Projects::releaseExport(int exportId)
{
    auto const found = d->exports.find(exportId);
    if (found == d->exports.end())
        return;
    // Disconnecting stops new reports but does not withdraw one already queued; that one finds no
    // entry under its number and is dropped.
    QObject::disconnect(found->second.task.get(), nullptr, this, nullptr);
    d->exports.erase(found);
}

int Projects::openProject(QString const& path)
{
    auto package = std::make_unique<Impl::Package>();
    package->project = std::make_shared<core::info::ProjectInfo>();
    if (!core::data::loadProject(path, *package->project) || !packageDocumentsIntact(path))
        return 0;
    // Sources are resolved before collectMissing() judges them, and in the same descriptors that
    // the import will later use.
    core::data::SourceResolver().resolveProject(*package->project);
    // A package without a media list carries no media: every file then has to be on this machine.
    package->extractor.open(path);
    for (auto const& [index, preset] : package->project->presets)
        d->collectMissing(*package, preset);
    return d->keep(std::move(package));
}

int Projects::openPreset(QString const& path, int slot)
{
    auto package = std::make_unique<Impl::Package>();
    core::info::PresetInfo preset;
    if (!core::data::loadPreset(path, preset) || !packageDocumentsIntact(path))
        return 0;
    core::data::SourceResolver().resolvePreset(preset);
    // storedSlot keeps the index read from the package. Any other slot replaces it: given 3, the
    // preset goes on with index 3 whatever the file held.
    if (slot != storedSlot)
        preset.index = slot;
    package->preset = std::move(preset);
    package->extractor.open(path);
    // Works on the preset inside the package, since the local one has been moved from by now.
    d->collectMissing(*package, *package->preset);
    return d->keep(std::move(package));
}

// Only a preset package has a name here; a project package and an unknown number both give an
// empty string.
QString Projects::packageName(int packageId) const
{
    Impl::Package const* const package = d->package(packageId);
    return package && package->preset ? package->preset->name : QString();
}

// The list is the one made when the package was opened: replacing a source neither shortens nor
// updates it.
QList<MissingSource> Projects::missingSources(int packageId) const
{
    Impl::Package const* const package = d->package(packageId);
    return package ? package->described : QList<MissingSource>();
}

// Changes the record that the package's descriptors share, so the import sees the new value. The
// entry stays in the map, so the same source can be replaced again under its number.
bool Projects::replaceSource(int packageId, int sourceId, QVariant const& value)
{
    Impl::Package* const package = d->package(packageId);
    if (!package)
        return false;
    auto const found = package->missing.find(sourceId);
    if (found == package->missing.end() || !found->second)
        return false;
    return replace(*found->second, value);
}

// Uses the package up whatever the outcome: after a false result, even for want of an import
// manager, the number is gone and the file has to be opened again.
bool Projects::importPackage(int packageId)
{
    auto const found = d->packages.find(packageId);
    if (found == d->packages.end())
        return false;
    // Out of the map first: the import runs the event loop, in which another call may close or open packages.
    std::unique_ptr<Impl::Package> const package = std::move(found->second);
    d->packages.erase(found);
    core::data::ImportManager* const importer = d->root.importManager();
    if (!importer)
        return false;
    // The importer works on the descriptor and the extractor in place, so the local pointer has to
    // keep the package alive until this returns.
    bool const imported = package->project ? importer->importProject(*package->project, &package->extractor)
                                           : importer->importPreset(*package->preset, &package->extractor);
    if (!imported)
        VZ_LOG(P7::Warning, projectsLogModule) << "The engine did not import the package";
    return imported;
}

void Projects::closePackage(int packageId)
{
    // Erasing an unknown number has no effect, so closing a package after its import is allowed.
    d->packages.erase(packageId);
}

// Empties and removes the scenes one by one, deleting each one's objects through its object list
// before the scene itself is cleared and taken out of the collection.
void Projects::cleanProject()
{
    core::video::box::ICollection* const collection = detail::collectionOf(d->root);
    if (!collection)
        return;
    for (int const id : collection->allBoxIDs()) {
        core::video::box::IBox* const box = collection->boxByID(id);
        // Each ID is looked up again when its turn comes, and one that no longer has a scene is
        // passed over.
        if (!box)
            continue;
        if (std::shared_ptr<core::video::ObjectList> const list = box->objectList()) {
            for (auto const& object : box->objects())
                list->deleteObject(object);
        }
        box->clear();
        collection->removeBoxByID(id);
    }
    // The global box is emptied but, unlike the scenes, stays in the collection.
    if (core::video::box::IBox* const global = collection->globalBox())
        global->clear();
}

int Projects::sourceCount() const
{
    core::video::ICore* const video = d->root.videoCore();
    return video ? core::video::box::countSources(video) : 0;
}

} // namespace core::facade

#include "moc_projects.cpp"
