/*
 * Carries out the uninstall: removeVezmora takes Vezmora's run guard, runs the administrator
 * script when root owns a program that is to go, then lets a Removal work through the chosen
 * parts. A refusal in the first two steps ends the run before the user's files are touched; after
 * them a failure only adds a line to the report and the next item has its turn. The order matters:
 * content goes before its folder, and the data folder is tested for being a link before anything
 * in it is removed.
 */
#include "uninstaller/remover.h"

#include "uninstaller/system_log.h"

#include "platform/machine/login_items.h"
#include "platform/sysext/extension_manager.h"
#include "ui/helpers/run_guard.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace uninstaller {

namespace {

// The main program's run guard, as it names it: held while Vezmora runs.
QString const kVezmoraGuardKey = QStringLiteral("VezmoraGuard");
// What the administrator script may write to the log.
int const kMaxLoggedOutput = 4096;
// How many of the names left in the data folder the report lists.
int const kMaxListedNames = 8;

// Takes the error as a value, because later calls may change errno. The system's text comes in the
// locale's encoding.
QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Keeps the first failure only, since later ones often follow from it: a file that cannot be
// unlinked makes the removal of its folder fail too.
void noteFailure(QString* failure, std::string const& path, int error)
{
    if (failure->isEmpty())
        *failure = QString::fromStdString(path) + QStringLiteral(": ") + errnoText(error);
}

// Removes what the open folder holds, never following a link; goes on past a failure, the first of which it keeps.
void removeFolderContent(int folder, std::string const& path, QString* failure)
{
    // fdopendir takes over the descriptor it is given and closedir closes it, so the listing works
    // on a duplicate and the caller's descriptor stays open for the calls below.
    int const listingFd = ::dup(folder);
    if (listingFd < 0) {
        noteFailure(failure, path, errno);
        return;
    }
    DIR* const listing = ::fdopendir(listingFd);
    if (!listing) {
        noteFailure(failure, path, errno);
        ::close(listingFd);
        return;
    }
    // Read whole before anything is removed: a folder listed while it changes may skip entries.
    std::vector<std::pair<std::string, unsigned char>> entries;
    while (dirent const* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            entries.emplace_back(entry->d_name, entry->d_type);
    }
    ::closedir(listing);
    for (auto const& [name, type] : entries) {
        std::string const childPath = path + "/" + name;
        bool folderEntry = type == DT_DIR;
        // Some file systems do not tell the type while listing. Then the entry itself is looked
        // at, without following a link, and a failed look counts as not a folder.
        if (type == DT_UNKNOWN) {
            struct stat info = {};
            folderEntry = ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
        }
        if (!folderEntry) {
            if (::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT)
                continue;
            // EISDIR means that the name is a folder after all, so it goes on to the folder steps
            // below; another error is noted and the next entry follows.
            if (errno != EISDIR) {
                noteFailure(failure, childPath, errno);
                continue;
            }
        }
        // The flags make this fail if the name has become a link or a file since it was listed.
        // The child is then worked on through its descriptor, so renaming a folder on the path
        // does not lead the removal elsewhere.
        int const child = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) {
            if (errno != ENOENT)
                noteFailure(failure, childPath, errno);
            continue;
        }
        removeFolderContent(child, childPath, failure);
        ::close(child);
        // Works only on an empty folder. If something inside stayed, this fails as well, but the
        // cause noted further down is the one kept.
        if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            noteFailure(failure, childPath, errno);
    }
}

// Removes the item: a file or a link is unlinked (a link's target stays as it is), a folder goes with all it holds.
// True when nothing is left under the name; otherwise why in why.
bool removeItem(QString const& path, QString* why)
{
    std::string const native = QFile::encodeName(path).toStdString();
    struct stat info = {};
    // lstat looks at the name itself, so a link to a folder takes the unlink branch below. A name
    // that is not there counts as removed.
    if (::lstat(native.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return true;
        *why = errnoText(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        if (::unlink(native.c_str()) == 0 || errno == ENOENT)
            return true;
        *why = errnoText(errno);
        return false;
    }
    int const fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *why = errnoText(errno);
        return false;
    }
    QString failure;
    removeFolderContent(fd, native, &failure);
    ::close(fd);
    // rmdir has the last word: if it succeeds, failures noted on the way no longer matter. If it
    // fails, the first of them tells more than rmdir's own error, which serves when none was
    // noted.
    if (::rmdir(native.c_str()) == 0 || errno == ENOENT)
        return true;
    *why = failure.isEmpty() ? errnoText(errno) : failure;
    return false;
}

// Looks at the name itself, so a dangling link exists. When lstat fails, for whatever cause, the
// path counts as absent.
bool exists(QString const& path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// For a link this is the owner of the link, not of its target. A missing path gives false.
bool ownedByRoot(QString const& path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && info.st_uid == 0;
}

// Each prefix of the absolute path, from "/" to the whole, must be root's and writable by nobody else; the last one
// must be a regular file.
bool isRootOnlyChain(std::string const& path, QString* why)
{
    // Cutting at the slashes turns "/opt/v/uninstall.sh" into "/", "/opt", "/opt/v" and the whole
    // path. The comparison with the last prefix keeps a path of just "/" from entering twice.
    std::vector<std::string> prefixes{"/"};
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string const prefix = path.substr(0, slash);
        if (!prefix.empty() && prefix != prefixes.back())
            prefixes.push_back(prefix);
        if (slash == std::string::npos)
            break;
    }
    // The folders count as much as the script: whoever can write to a folder can put another file
    // in place of one it holds.
    for (std::size_t i = 0; i < prefixes.size(); ++i) {
        std::string const& prefix = prefixes[i];
        bool const last = i + 1 == prefixes.size();
        struct stat info = {};
        if (::lstat(prefix.c_str(), &info) != 0) {
            *why = QString::fromStdString(prefix) + QStringLiteral(": ") + errnoText(errno);
            return false;
        }
        QString const name = QString::fromStdString(prefix);
        if (info.st_uid != 0) {
            *why = name + QStringLiteral(" does not belong to root");
            return false;
        }
        // A link on the way has passed the owner test above, but its mode bits say nothing of its
        // target. The target's folders get their turn when isRootOnlyScript runs this check again
        // on the resolved path.
        if (S_ISLNK(info.st_mode)) {
            if (last) {
                *why = name + QStringLiteral(" is a link");
                return false;
            }
            continue;
        }
        if (last ? !S_ISREG(info.st_mode) : !S_ISDIR(info.st_mode)) {
            *why = name + (last ? QStringLiteral(" is not a regular file") : QStringLiteral(" is not a folder"));
            return false;
        }
        // Mode 0775 has the group's write bit and is refused. Mode 1777 passes for a folder on the
        // way because of its sticky bit, but the last item gets no such exception.
        bool const othersWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        // A sticky folder open to all (/tmp) lets nobody but root rename or remove root's entries in it.
        if (othersWrite && (last || (info.st_mode & S_ISVTX) == 0)) {
            *why = name + QStringLiteral(" can be changed by other users");
            return false;
        }
    }
    return true;
}

// Runs the installation's uninstall script as root through pkexec and waits for it. Empty when it succeeded,
// otherwise why it did not.
QString runAdministratorScript(QString const& script)
{
    // The script is to run with root's rights, so this check comes before anything is started.
    QString why;
    if (!isRootOnlyScript(script, &why)) {
        systemLog(LOG_ERR,
                  QStringLiteral("runScriptAsAdmin failed: %1 is not run as administrator: %2").arg(script, why));
        return QStringLiteral("The uninstall script %1 is not run as administrator: %2.").arg(script, why);
    }
    QString const pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (pkexec.isEmpty()) {
        systemLog(LOG_ERR, QStringLiteral("runScriptAsAdmin failed: pkexec is not installed"));
        return QStringLiteral("pkexec is not installed, so the programs that belong to root cannot be removed.");
    }
    // Error output joins standard output, so that the one read at the end gets both.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    QObject::connect(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop, &QEventLoop::quit);
    // The shell receives the script as an argument, so the file needs no execute permission and a
    // path with spaces needs no quoting.
    process.start(pkexec, {QStringLiteral("/bin/sh"), script});
    if (!process.waitForStarted(-1)) {
        systemLog(LOG_ERR, QStringLiteral("runScriptAsAdmin failed: %1").arg(process.errorString()));
        return QStringLiteral("pkexec could not be started: %1.").arg(process.errorString());
    }
    // The loop keeps the application's events going while the password dialog and the script run.
    // A process that has already ended can no longer quit it, hence the test of the state first.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    QByteArray const output = process.readAll();
    systemLog(LOG_INFO, QStringLiteral("Script output %1").arg(QString::fromUtf8(output.left(kMaxLoggedOutput))));
    // The exit code means something only after a normal exit, so that is tested first. pkexec
    // itself answers 126 when the password dialog is dismissed and 127 when the rights are not
    // granted or it fails; another code is the script's, so 3 gives "failed with exit status 3".
    if (process.exitStatus() != QProcess::NormalExit)
        why = QStringLiteral("The uninstall script ended abnormally.");
    else if (process.exitCode() == 126)
        why = QStringLiteral("The administrator password is required to do this.");
    else if (process.exitCode() == 127)
        why = QStringLiteral("The administrator rights were refused, or pkexec could not run the uninstall script.");
    else if (process.exitCode() != 0)
        why = QStringLiteral("The uninstall script failed with exit status %1.").arg(process.exitCode());
    if (!why.isEmpty())
        systemLog(LOG_ERR, QStringLiteral("runScriptAsAdmin failed: %1").arg(why));
    return why;
}

// Waits for the camera extension's stop, as "vezmora --deactivateCamExt" stops it.
class ExtensionStop : public platform::sysext::IRequestDelegate
{
public:
    QEventLoop loop;
    // Tells components() that the answer came before it entered the loop; quitting a loop that
    // does not run yet has no effect.
    bool answered = false;
    bool failed = false;
    platform::sysext::Error error;

    platform::sysext::ReplacementAction
    actionForReplacingExtension(platform::sysext::ExtensionProperties const&,
                                platform::sysext::ExtensionProperties const&) override
    {
        return platform::sysext::ReplacementAction::Cancel;
    }
    // Needs no reaction: the wait simply goes on until the request finishes or fails.
    void requestNeedsUserApproval() override {}
    // The result itself is dropped, because components() looks afterwards at what is still there.
    void requestDidFinishWithResult(platform::sysext::RequestResult) override { answer(); }
    void requestDidFailWithError(platform::sysext::Error const& failure) override
    {
        failed = true;
        error = failure;
        answer();
    }
    void requestFoundProperties(std::vector<platform::sysext::ExtensionProperties> const&) override {}

private:
    // Both final callbacks end here. The failure fields are set before this call, so they are
    // complete when the waiting code reads them.
    void answer()
    {
        answered = true;
        loop.quit();
    }
};

// The steps of one run. It holds the locations and the report by reference, so both must outlive
// it, and its methods return no failure: whatever could not go ends up in the report through
// stayed().
class Removal
{
public:
    Removal(Locations const& where, Report* report) : where_(where), report_(*report) {}

    void remove(QString const& path)
    {
        QString why;
        if (!removeItem(path, &why))
            stayed(path, why);
    }

    void stayed(QString const& item, QString const& why)
    {
        report_.stayed << item + QStringLiteral(": ") + why;
        systemLog(LOG_WARNING, QStringLiteral("Not removed: %1: %2").arg(item, why));
    }

    // The entries of the folder that start the main program.
    void removeEntriesOfMainProgram(QString const& folder, QString const& what)
    {
        // An empty folder means that the environment did not tell where it is, so the reason is
        // reported instead of searching.
        if (folder.isEmpty()) {
            stayed(what, where_.userFilesProblem);
            return;
        }
        std::string const program = QFile::encodeName(where_.mainProgram).toStdString();
        for (std::string const& entry :
             platform::machine::loginItemsOf(QFile::encodeName(folder).toStdString(), program))
            remove(QFile::decodeName(entry.c_str()));
    }

    void application(bool administratorRan)
    {
        for (QString const& program : {where_.mainProgram, where_.extensionProgram}) {
            if (!exists(program))
                continue;
            // A program of root's is left to the administrator script, so finding one here means
            // that it stayed.
            if (ownedByRoot(program)) {
                stayed(program, administratorRan ? QStringLiteral("still there after the uninstall script")
                                                 : QStringLiteral("it belongs to root"));
            } else if (where_.applicationsFolder.isEmpty()) {
                // An empty applicationsFolder means that no data root was found, and the user's
                // Trash lies under that same root.
                stayed(program, QStringLiteral("the Trash cannot be found: ") + where_.userFilesProblem);
            } else if (QFile::moveToTrash(program)) {
                systemLog(LOG_INFO, QStringLiteral("Moved to the Trash: %1").arg(program));
            } else {
                stayed(program, QStringLiteral("it could not be moved to the Trash"));
            }
        }
        removeEntriesOfMainProgram(where_.autostartFolder, QStringLiteral("The autostart entries of Vezmora"));
        removeEntriesOfMainProgram(where_.applicationsFolder, QStringLiteral("The desktop entry of Vezmora"));
    }

    void components()
    {
        std::string const id = where_.extensionId.toStdString();
        // Shared, because the request holds the delegate while this method still reads the answer
        // from it after the submit.
        auto stop = std::make_shared<ExtensionStop>();
        platform::sysext::Request request;
        request.kind = platform::sysext::RequestKind::Deactivation;
        request.identifier = id;
        request.delegate = stop;
        platform::sysext::submitRequest(std::move(request));
        // The answer may come during the submit itself; entering the loop then would wait for a
        // quit that has already passed.
        if (!stop->answered)
            stop->loop.exec();
        // An extension that is not found is no failure, since there is nothing to stop.
        if (stop->failed && stop->error.code != platform::sysext::ExtensionNotFoundError)
            stayed(QStringLiteral("The camera extension"),
                   QString::fromStdString(stop->error.localizedDescription + " " + stop->error.localizedFailureReason)
                       .trimmed());
        // Asked whatever the answer was, so a request that finished while the process lives on is
        // still reported. Zero means that no process runs.
        if (int const pid = platform::sysext::runningExtensionProcess(id))
            stayed(QStringLiteral("The camera extension"), QStringLiteral("it still runs as process %1").arg(pid));
        QString const entry = QString::fromStdString(platform::sysext::autostartEntry(id));
        if (!entry.isEmpty() && exists(entry))
            stayed(entry, QStringLiteral("it could not be removed"));
        else if (entry.isEmpty() && !where_.userFilesProblem.isEmpty())
            stayed(QStringLiteral("The autostart entry of the camera extension"), where_.userFilesProblem);
    }

    // False when the data folder is a link, which went instead of what it holds.
    bool dataFolderIsReal()
    {
        QString const folder = where_.dataFolder;
        if (!QFileInfo(folder).isSymLink())
            return true;
        // Read before the link is removed, since afterwards nothing tells where it led. On success
        // the target is reported as staying, because the user's files are still in it.
        QString const target = QFileInfo(folder).symLinkTarget();
        QString why;
        if (removeItem(folder, &why))
            stayed(target, QStringLiteral("the data folder was a link to it; only the link was removed"));
        else
            stayed(folder, why);
        return false;
    }

    void effects()
    {
        // The items are removed by name and not with the whole folder, so that files unknown to
        // this list survive; alwaysRemoved() then reports them.
        QString const data = where_.dataFolder;
        for (char const* name : {"effects", "state_storage", "stamps", "Logs"})
            remove(data + QLatin1Char('/') + QLatin1String(name));
        // The settings store: the folder of the settings and the metrics databases, with the files SQLite keeps
        // beside them.
        remove(data + QStringLiteral("/Vezmora"));
        if (where_.settingsFile.isEmpty()) {
            stayed(QStringLiteral("The settings file of Vezmora"), where_.userFilesProblem);
            return;
        }
        remove(where_.settingsFile);
        // QSettings locks its file through a lock file of this name beside it, which may be left
        // behind.
        remove(where_.settingsFile + QStringLiteral(".lock"));
        // Removes the folder only when it is empty. The result is ignored, so a folder that holds
        // other files stays without a line in the report.
        QDir().rmdir(QFileInfo(where_.settingsFile).path());
    }

    void alwaysRemoved()
    {
        QString const data = where_.dataFolder;
        remove(data + QStringLiteral("/lowers"));
        remove(data + QStringLiteral("/cache"));
        // Done if the folder is missing or was empty. When the effects were not chosen, their
        // folders typically keep it from going, and the report names them.
        if (!exists(data) || QDir().rmdir(data))
            return;
        // Hidden and system entries are asked for as well, since a dot file, a socket or a
        // dangling link also keeps the folder from being empty.
        QStringList names =
            QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        if (names.size() > kMaxListedNames) {
            // Counted before the list is cut: 11 names become the first 8 followed by "3 more".
            int const more = names.size() - kMaxListedNames;
            names = names.mid(0, kMaxListedNames) << QStringLiteral("%1 more").arg(more);
        }
        stayed(data, names.isEmpty() ? QStringLiteral("it could not be removed")
                                     : QStringLiteral("it still holds ") + names.join(QStringLiteral(", ")));
    }

private:
    Locations const& where_;
    Report& report_;
};

} // namespace

bool isRootOnlyScript(QString const& script, QString* why)
{
    if (!QDir::isAbsolutePath(script)) {
        *why = QStringLiteral("not an absolute path");
        return false;
    }
    // The path is checked twice, as given and with its links resolved. The first pass covers the
    // folders that hold the links, the second those that hold the real file; either alone would
    // leave some unchecked.
    std::string const given = QFile::encodeName(QDir::cleanPath(script)).toStdString();
    if (!isRootOnlyChain(given, why))
        return false;
    char resolved[PATH_MAX];
    if (!::realpath(given.c_str(), resolved)) {
        *why = errnoText(errno);
        return false;
    }
    return isRootOnlyChain(resolved, why);
}

Report removeVezmora(Locations const& where, Choice const& choice)
{
    Report report;
    // Tested before the guard is made, because the guard lives in this folder: under a relative
    // path it could be taken while Vezmora holds its own elsewhere.
    QString const runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && !QDir::isAbsolutePath(runtime)) {
        report.outcome = Report::Outcome::RefusedWhileRunning;
        report.why = QStringLiteral("XDG_RUNTIME_DIR is not an absolute folder, so whether Vezmora runs cannot be "
                                    "told. Nothing was removed.");
        return report;
    }
    // Held to the end, so that Vezmora cannot start while its files go.
    ui::helpers::RunGuard guard(kVezmoraGuardKey);
    if (!guard.acquare()) {
        report.outcome = Report::Outcome::RefusedWhileRunning;
        report.why = guard.heldByAnotherCopy()
                         ? QStringLiteral("Vezmora is running. Quit it, then press Retry. Nothing was removed.")
                         : QStringLiteral("Whether Vezmora runs cannot be told (%1). Nothing was removed.")
                               .arg(guard.errorString());
        systemLog(LOG_WARNING, QStringLiteral("Refused: %1").arg(report.why));
        return report;
    }

    bool administratorRan = false;
    // One program of root's is enough to need the script. It runs ahead of the other removals, so
    // that a dismissed password dialog leaves the user's files as they were.
    if (choice.application && (ownedByRoot(where.mainProgram) || ownedByRoot(where.extensionProgram))) {
        QString const failure = runAdministratorScript(where.adminScript);
        if (!failure.isEmpty()) {
            report.outcome = Report::Outcome::AdministratorStepFailed;
            report.why = failure + QStringLiteral(" Nothing was removed.");
            return report;
        }
        administratorRan = true;
    }

    Removal removal(where, &report);
    if (choice.application)
        removal.application(administratorRan);
    if (choice.components)
        removal.components();
    if (where.dataFolder.isEmpty()) {
        removal.stayed(QStringLiteral("The data folder of Vezmora"), where.userFilesProblem);
    } else if (removal.dataFolderIsReal()) {
        // The effects must go first: alwaysRemoved() ends by removing the data folder, which works
        // only once it is empty.
        if (choice.effects)
            removal.effects();
        removal.alwaysRemoved();
    } else if (choice.effects && !where.settingsFile.isEmpty()) {
        // The settings file has its own place outside the data folder, so it still goes when the
        // data folder was only a link.
        removal.remove(where.settingsFile);
        QDir().rmdir(QFileInfo(where.settingsFile).path());
    }
    systemLog(LOG_INFO, QStringLiteral("Uninstall finished; %1 item(s) stayed").arg(report.stayed.size()));
    return report;
}

} // namespace uninstaller
