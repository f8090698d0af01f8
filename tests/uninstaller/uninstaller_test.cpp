/*
 * Runs the installed uninstaller as a process of its own on a home and an install folder made for
 * the case, presses its buttons and compares the disk before and after. What should remain is
 * worked out from the path lists below: the listing from before, less what the ticked options
 * take, plus what lands in the Trash. A press says nothing of the outcome, so the tests wait for a
 * text: finishedText when the removal went through, optionsNote when it was refused. Some cases
 * change owners, set file flags or switch to another user, which needs root.
 */
#include "libcore/feature/feature_manager.h"
#include "tests/uninstaller/uninstaller_fixture.h"
#include "ui/helpers/run_guard.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSet>

#include <csignal>

namespace uninstaller_test {

using namespace uninstaller_fixture;

// The tests compare this text as a whole. They expect it where nothing that was to go has stayed;
// where something stayed they look at finishedList instead.
QString const kFinishedText = QStringLiteral("Vezmora has been removed from your computer.");

// Signal 0 delivers nothing and just has the kernel check that the process exists and may be
// signalled. The test for pid > 0 matters because QProcess reports 0 for a process that is not
// running, and kill(0, 0) would address the caller's own process group and succeed.
bool processAlive(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// The listing once the named items (and all under them) are gone and the new ones are there.
QStringList without(QStringList listing, QStringList const& gone, QStringList const& added = {})
{
    // The listing is a copy, so the caller's list from before stays whole for later comparisons.
    listing.erase(std::remove_if(listing.begin(), listing.end(),
                                 [&](QString const& path) {
                                     // The slash keeps a neighbour with the same beginning: the
                                     // item "effects" takes "effects" and
                                     // "effects/Video/blur.vzfx", but would leave "effects2".
                                     for (QString const& item : gone)
                                         if (path == item || path.startsWith(item + "/"))
                                             return true;
                                     return false;
                                 }),
                  listing.end());
    // New paths go in at the end and the sort puts them in place, since the comparison with
    // homeListing() is by position. A path that is both kept and added would appear twice and fail
    // the comparison.
    listing << added;
    listing.sort();
    return listing;
}

// Relative to the home folder, like the other paths here, because they are matched against
// homeListing(). It has to be defined before the lists that are built from it, as these are
// initialised in the order they are written.
QString const kData = QStringLiteral(".local/share/Vezmora/Vezmora");
// All that appears in a home without a Trash when the user's own two programs are thrown away: the
// folders themselves, both files, and for each file the .trashinfo record the Trash keeps beside
// it.
QStringList const kTrashed = {".local/share/Trash",
                              ".local/share/Trash/files",
                              ".local/share/Trash/files/vezmora",
                              ".local/share/Trash/files/vezmora-camera-extension",
                              ".local/share/Trash/info",
                              ".local/share/Trash/info/vezmora-camera-extension.trashinfo",
                              ".local/share/Trash/info/vezmora.trashinfo"};
// What the effects box takes. The data folder itself is not in the list: the callers add kData
// where the folder is left empty and so goes too.
QStringList const kEffects = {kData + "/effects", kData + "/state_storage", kData + "/stamps",
                              kData + "/Logs",    kData + "/Vezmora",       ".config/Vezmora"};
// These go whatever is ticked, even with no box ticked at all.
QStringList const kAlways = {kData + "/lowers", kData + "/cache"};
// Both go with the application box, whoever owns the programs, because the entries lie in the
// user's home.
QString const kMainEntries[] = {".config/autostart/vezmora.desktop", ".local/share/applications/vezmora.desktop"};
// Goes with the components box, apart from the main program's own autostart entry.
QString const kExtensionEntry = ".config/autostart/" + kExtensionId + ".desktop";

// Runs the wizard through with the boxes left ticked or unticked; true once its finished page shows.
bool uninstall(Installation& setup, bool application, bool components, bool effects)
{
    // The boxes are on the page after the welcome page, so Continue comes before any untick.
    if (!setup.startUninstaller() || !setup.forward("Continue"))
        return false;
    // The boxes start ticked, so only a false argument needs a press.
    if (!application && !setup.untick("applicationCheck"))
        return false;
    if (!components && !setup.untick("componentsCheck"))
        return false;
    if (!effects && !setup.untick("effectsCheck"))
        return false;
    // A refusal writes to optionsNote and leaves finishedText empty, so it ends here as false
    // after 20 seconds. True means that the page is shown, not that everything went; the callers
    // check the list and the disk for that.
    return setup.forward("Uninstall") &&
           program_probe::waitUntil([&] { return !setup.shownText("finishedText").isEmpty(); }, 20000);
}

// Closes the finished page; true once the program has ended with 0.
bool closeFinished(Installation& setup)
{
    // The order matters: the exit code is set only once the process has ended, and it means
    // something only after a normal exit, not after a crash.
    return setup.forward("Close") && setup.uninstaller.waitForFinished(10000) &&
           setup.uninstaller.exitStatus() == QProcess::NormalExit && setup.uninstaller.exitCode() == 0;
}

// Each case works out its own expected listing from the boxes it ticks, so anything removed beyond
// them, or left in spite of them, shows up as a difference in the whole home.
TEST(UninstallerOptions, EachOptionRemovesWhatItSaysAndNothingElse)
{
    struct Case
    {
        char const* name;
        bool application;
        bool components;
        bool effects;
        // True keeps the owner the fixture gives the programs, and the removal then goes through
        // pkexec. False hands them to the user, and they go to the Trash without a password.
        bool programsOfRoot;
    };
    for (Case const& c :
         {Case{"all, the user's programs", true, true, true, false},
          Case{"all, root's programs", true, true, true, true}, Case{"effects only", false, false, true, false},
          Case{"nothing ticked", false, false, false, false},
          Case{"application only, root's programs", true, false, false, true},
          Case{"components only", false, true, false, false}}) {
        SCOPED_TRACE(c.name);
        Installation setup;
        if (!c.programsOfRoot)
            setup.programsOwnedByUser();
        // Started before the listing is taken, so that anything the extension writes in the home
        // counts as there from the beginning.
        ASSERT_TRUE(setup.startExtension());
        QStringList const before = setup.homeListing();
        ASSERT_TRUE(uninstall(setup, c.application, c.components, c.effects)) << setup.errors().toStdString();

        // For "effects only" this grows to kAlways, kEffects and kData with nothing added: the
        // entries stay and no Trash appears. For "nothing ticked" it stays at kAlways.
        QStringList gone = kAlways;
        QStringList added;
        if (c.effects)
            gone << kEffects << kData;
        if (c.application) {
            gone << kMainEntries[0] << kMainEntries[1];
            // Programs of root's are deleted by the script and leave nothing in the user's Trash.
            if (!c.programsOfRoot)
                added << kTrashed;
        }
        if (c.components)
            gone << kExtensionEntry;
        EXPECT_EQ(setup.homeListing(), without(before, gone, added));

        // Both programs go with the application box. Ticking the components alone stops the
        // extension and removes its entry, but leaves its program in the install folder.
        for (char const* program : {"/vezmora", "/vezmora-camera-extension"})
            EXPECT_EQ(QFileInfo::exists(setup.install + program), !c.application) << program;
        // With no administrator step there is no log: the open fails, readAll() gives nothing, and
        // that equals the empty text expected below.
        QFile record(setup.root + "/pkexec.log");
        record.open(QIODevice::ReadOnly);
        // The whole log is compared, so a second password request or another command line would
        // fail as well.
        EXPECT_EQ(QString::fromUtf8(record.readAll()),
                  c.application && c.programsOfRoot ? "/bin/sh " + setup.install + "/uninstall.sh\n" : QString());
        // With the components ticked the extension has up to 5 seconds to end. Otherwise the limit
        // of 0 just asks, without waiting, and the answer has to be that it still runs.
        EXPECT_EQ(setup.extension.waitForFinished(c.components ? 5000 : 0), c.components);

        // The finished page says what stayed: with the effects kept, the data folder that holds them.
        QString const listed = setup.shownText("finishedList");
        // With the effects gone the data folder is empty and goes too, so nothing is left to list,
        // even when other boxes were unticked: what the user chose to keep elsewhere is not
        // reported.
        if (c.effects) {
            EXPECT_EQ(setup.shownText("finishedText"), kFinishedText);
            EXPECT_EQ(listed, QString());
        } else {
            // The names are those of kEffects inside the data folder, capitals first. lowers and
            // cache are missing from the line because they have gone by then.
            EXPECT_TRUE(listed.contains(setup.home + "/" + kData +
                                        ": it still holds Logs, Vezmora, effects, stamps, "
                                        "state_storage"))
                << listed.toStdString();
        }
        EXPECT_TRUE(closeFinished(setup));
    }
}

// The programs stay root's here, so the administrator step is needed, and it has to come before
// the steps that delete the user's files or stop the extension.
TEST(UninstallerRefusals, NothingChangesUntilEveryStepThatMayRefuseHasPassed)
{
    struct Case
    {
        char const* name;
        // Spoils one thing in a fresh installation before the uninstaller starts.
        std::function<void(Installation&)> prepare;
        char const* note;
        // Whether the refusal comes from pkexec itself or from a check made before it is called;
        // the presence of pkexec.log tells the two apart.
        bool asksAdministrator;
    };
    // pkexec exits with 126 when the password dialog is dismissed and with 127 when the rights are
    // not granted, and each has its own note. The other two cases spoil the script's folder or its
    // owner: a script that someone other than root could change must not be run as root, so no
    // password is asked for.
    for (Case const& c : {Case{"password dismissed", [](Installation& s) { writeFile(s.root + "/pkexec.code", "126"); },
                               "The administrator password is required to do this. Nothing was removed.", true},
                          Case{"rights refused", [](Installation& s) { writeFile(s.root + "/pkexec.code", "127"); },
                               "The administrator rights were refused", true},
                          Case{"the script's folder open to the user",
                               [](Installation& s) { ::chmod(QFile::encodeName(s.install).constData(), 0777); },
                               " can be changed by other users.", false},
                          Case{"the script the user's",
                               [](Installation& s) {
                                   ::chown(QFile::encodeName(s.install + "/uninstall.sh").constData(), kUserId,
                                           kUserId);
                               },
                               "uninstall.sh does not belong to root.", false}}) {
        SCOPED_TRACE(c.name);
        Installation setup;
        c.prepare(setup);
        ASSERT_TRUE(setup.startExtension());
        QStringList const before = setup.homeListing();
        // The press on Uninstall succeeds even though the removal is then refused; the note
        // awaited below is what shows the refusal.
        ASSERT_TRUE(setup.startUninstaller() && setup.forward("Continue") && setup.forward("Uninstall"));
        ASSERT_TRUE(program_probe::waitUntil([&] { return !setup.shownText("optionsNote").isEmpty(); }, 20000));
        EXPECT_TRUE(setup.shownText("optionsNote").contains(c.note)) << setup.shownText("optionsNote").toStdString();
        // The boxes are all ticked, so any step taken too early would show in the home, in the
        // install folder or in the extension's state.
        EXPECT_EQ(setup.homeListing(), before);
        EXPECT_TRUE(QFileInfo::exists(setup.install + "/vezmora"));
        EXPECT_EQ(setup.extension.state(), QProcess::Running);
        EXPECT_EQ(QFileInfo::exists(setup.root + "/pkexec.log"), c.asksAdministrator);
        // The same line goes to the error output whichever way the step was refused.
        EXPECT_TRUE(setup.errors().contains("runScriptAsAdmin failed")) << setup.errors().toStdString();
        // Put right, the same button tries again.
        QFile::remove(setup.root + "/pkexec.code");
        ::chmod(QFile::encodeName(setup.install).constData(), 0755);
        ::chown(QFile::encodeName(setup.install + "/uninstall.sh").constData(), 0, 0);
        // The same process goes on, so the checks that refused before have to be made afresh and
        // not remembered.
        ASSERT_TRUE(setup.forward("Retry"));
        ASSERT_TRUE(program_probe::waitUntil([&] { return !setup.shownText("finishedText").isEmpty(); }, 20000));
        EXPECT_EQ(setup.shownText("finishedText"), kFinishedText) << setup.shownText("finishedList").toStdString();
        EXPECT_FALSE(QFileInfo::exists(setup.install + "/vezmora"));
    }
}

// The test itself plays the running program by holding its guard, so no real program is needed.
TEST(UninstallerRefusals, RefusesWhileVezmoraRunsAndRetryWorksOnceItQuit)
{
    Installation setup;
    setup.programsOwnedByUser();
    QStringList const before = setup.homeListing();
    // Set in this process before the guard is made, so that the guard and the uninstaller meet in
    // the fixture's runtime folder and not in the desktop's.
    qputenv("XDG_RUNTIME_DIR", (setup.root + "/runtime").toUtf8());
    // The guard under the name the main program gives it.
    auto vezmora = std::make_unique<ui::helpers::RunGuard>(
        QStringLiteral("%1Guard").arg(QString::fromStdWString(core::feature::manager()->appNameSystem())));
    ASSERT_TRUE(vezmora->acquare());
    ASSERT_TRUE(setup.startUninstaller() && setup.forward("Continue") && setup.forward("Uninstall"));
    ASSERT_TRUE(program_probe::waitUntil([&] { return !setup.shownText("optionsNote").isEmpty(); }, 20000));
    EXPECT_EQ(setup.shownText("optionsNote"), "Vezmora is running. Quit it, then press Retry. Nothing was removed.");
    // The refusal comes before anything is touched, although the programs are the user's and no
    // password stands in the way.
    EXPECT_EQ(setup.homeListing(), before);

    // A second uninstaller beside the first one ends at once, saying why.
    QProcess second;
    // The first uninstaller is still open on its refusal, and that is what the second one has to
    // run into.
    QProcessEnvironment secondEnvironment = setup.environment();
    // Its own probe would take the first one's socket name.
    secondEnvironment.remove("QT_QPA_GENERIC_PLUGINS");
    second.setProcessEnvironment(secondEnvironment);
    second.start(setup.install + "/vezmora-uninstaller", QStringList());
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains("Another Vezmora uninstaller is running"));

    // Nor does one whose runtime folder is a relative path, making nothing there.
    QProcess relative;
    QProcessEnvironment relativeEnvironment = secondEnvironment;
    // Together with the working folder set below, a program that took the path as it is would make
    // install/runtime, which is looked for afterwards.
    relativeEnvironment.insert("XDG_RUNTIME_DIR", "runtime");
    relative.setProcessEnvironment(relativeEnvironment);
    relative.setWorkingDirectory(setup.install);
    relative.start(setup.install + "/vezmora-uninstaller", QStringList());
    ASSERT_TRUE(relative.waitForFinished(10000));
    EXPECT_EQ(relative.exitCode(), 1);
    EXPECT_TRUE(relative.readAllStandardError().contains("XDG_RUNTIME_DIR is not an absolute folder"));
    EXPECT_FALSE(QFileInfo::exists(setup.install + "/runtime"));

    // Gives the guard up, as the main program does when it quits. The window has stayed open
    // meanwhile.
    vezmora.reset();
    ASSERT_TRUE(setup.forward("Retry"));
    ASSERT_TRUE(program_probe::waitUntil([&] { return !setup.shownText("finishedText").isEmpty(); }, 20000));
    EXPECT_EQ(setup.shownText("finishedText"), kFinishedText);
    // With every box ticked and the programs the user's, all the lists apply at once and both
    // programs are in the Trash.
    EXPECT_EQ(setup.homeListing(),
              without(before,
                      kAlways + kEffects + QStringList{kData, kMainEntries[0], kMainEntries[1], kExtensionEntry},
                      kTrashed));
    // The variable belongs to the whole test process, so it would otherwise carry over into the
    // tests that run after this one.
    qunsetenv("XDG_RUNTIME_DIR");
}

// None of these inputs stops the run: the uninstaller removes what it can, reaches the finished
// page and names what it left with the reason.
TEST(UninstallerBadInput, ListsWhatStayedAndWhyAndTouchesNothingItMustNot)
{
    struct Case
    {
        char const* name;
        // Runs before the uninstaller starts, because the environment has to be complete by then.
        std::function<void(Installation&)> prepare;
        // What the finished page lists, one part of a line each.
        QStringList listed;
        // What must still be there, relative to the fixture's folder.
        QStringList kept;
    };
    for (Case const& c : {
             Case{"HOME unset and XDG relative",
                  [](Installation& s) {
                      // A null value stands for a variable that is not set. Without a home or an
                      // absolute XDG folder neither the data folder nor the Trash can be located,
                      // so the effects, the programs and the entries stay. The relative names must
                      // not be resolved against the working folder.
                      s.extraEnvironment = {
                          {"HOME", QString()}, {"XDG_DATA_HOME", "share"}, {"XDG_CONFIG_HOME", "config"}};
                  },
                  {"The data folder of Vezmora: HOME is not set to an absolute folder",
                   "/install/vezmora: the Trash cannot be found"},
                  {"home/" + kData + "/effects", "install/vezmora", "home/" + kMainEntries[0]}},
             Case{"XDG folders unset",
                  [](Installation& s) {
                      // HOME is still there, so the usual .local/share and .config below it apply
                      // and all goes as normal. The outer Vezmora folder stays, since only the
                      // data folder inside it is removed.
                      s.extraEnvironment = {{"XDG_DATA_HOME", QString()}, {"XDG_CONFIG_HOME", QString()}};
                  },
                  {},
                  {"home/.local/share/Vezmora", "home/.local/share/Trash/files/vezmora"}},
             Case{"a relative data folder",
                  [](Installation& s) {
                      // A bad value is reported and not replaced by the usual place: the effects
                      // there stay untouched.
                      s.extraEnvironment = {{"VEZMORA_DATA_HOME", "data"}};
                  },
                  {"The data folder of Vezmora: VEZMORA_DATA_HOME is not an absolute folder"},
                  {"home/" + kData + "/effects"}},
             Case{"the data folder a link",
                  [](Installation& s) {
                      // The real folder moves aside and a link takes its place. Removal must not
                      // follow the link, so even lowers, which otherwise always goes, is still
                      // there behind it.
                      QDir().rename(s.data, s.root + "/elsewhere");
                      QFile::link(s.root + "/elsewhere", s.data);
                  },
                  {"/elsewhere: the data folder was a link to it; only the link was removed"},
                  {"elsewhere/effects/Video/blur.vzfx", "elsewhere/lowers/title.vzlt"}},
             Case{"an item that cannot be removed",
                  [](Installation& s) {
                      s.immutable << s.data + "/effects/Video/blur.vzfx";
                      // The immutable flag stops even root from deleting the file. Two lines are
                      // expected: one for the file with the system's reason, and one for the data
                      // folder that cannot go while effects is in it.
                      ASSERT_TRUE(run("chattr", {"+i", s.immutable.first()}));
                  },
                  {"/effects/Video/blur.vzfx: Operation not permitted", "it still holds effects"},
                  {"home/" + kData + "/effects/Video/blur.vzfx"}},
         }) {
        SCOPED_TRACE(c.name);
        Installation setup;
        setup.programsOwnedByUser();
        c.prepare(setup);
        ASSERT_TRUE(uninstall(setup, true, true, true)) << setup.errors().toStdString();
        QString const listed = setup.shownText("finishedList");
        // An empty list means that the case should end as a full removal.
        if (c.listed.isEmpty())
            EXPECT_EQ(setup.shownText("finishedText"), kFinishedText) << listed.toStdString();
        for (QString const& part : c.listed)
            EXPECT_TRUE(listed.contains(part)) << part.toStdString() << " not in " << listed.toStdString();
        for (QString const& path : c.kept)
            EXPECT_TRUE(QFileInfo(setup.root + "/" + path).exists()) << path.toStdString();
        // Items that stayed do not change the exit code: it is still 0.
        EXPECT_TRUE(closeFinished(setup));
    }
}

// A process of another user that serves the extension's socket is not signalled; the entry still goes.
TEST(UninstallerBadInput, LeavesAnotherUsersProcessOnTheExtensionsSocketAlone)
{
    Installation setup;
    setup.programsOwnedByUser();
    // The extension is not started in this test, so the folder for its socket has to be made here.
    QDir().mkpath(setup.root + "/runtime/" + kExtensionId);
    ::chmod(QFile::encodeName(setup.root + "/runtime/" + kExtensionId).constData(), 0700);
    QProcess stranger;
    // Bound as root, listening as another user: the socket's peer is that user.
    stranger.start("python3", {"-c", QStringLiteral("import os, socket, time\n"
                                                    "s = socket.socket(socket.AF_UNIX)\n"
                                                    "s.bind('%1')\n"
                                                    "os.setresgid(%2, %2, %2)\nos.setresuid(%2, %2, %2)\n"
                                                    "s.listen(4)\nprint('ready', flush=True)\n"
                                                    "while True:\n    c, _ = s.accept()\n    c.close()\n")
                                         .arg(setup.extensionSocket())
                                         .arg(kUserId)});
    ASSERT_TRUE(stranger.waitForReadyRead(10000));
    ASSERT_TRUE(uninstall(setup, true, true, true)) << setup.errors().toStdString();
    // The components box ends the process that serves this socket when it is the user's own; here
    // it has to leave it alone.
    EXPECT_TRUE(processAlive(stranger.processId()));
    EXPECT_FALSE(QFileInfo::exists(setup.home + "/" + kExtensionEntry));
    // The process left running is not counted as something that stayed.
    EXPECT_EQ(setup.shownText("finishedText"), kFinishedText) << setup.shownText("finishedList").toStdString();
    // The script loops for ever, so it has to be ended here, and waited for before its QProcess
    // goes out of scope.
    stranger.kill();
    stranger.waitForFinished(5000);
    EXPECT_TRUE(closeFinished(setup));
}

} // namespace uninstaller_test

namespace uninstaller_test {

// The real program in the same home: refused while it runs, then what it wrote goes as the options say.
TEST(UninstallerWithVezmora, RefusesWhileTheProgramRunsAndRemovesItsSettingsAndLogsOnceItQuit)
{
    Installation setup;
    setup.programsOwnedByUser();
    // The fixture's made-up files go first, so that the settings and logs found later can only
    // come from the real program.
    QDir(setup.data).removeRecursively();
    QDir(setup.home + "/.config/Vezmora").removeRecursively();
    QProcessEnvironment env = start_environment::startEnvironment(setup.root + "/vezmora", kExtensionId);
    // These replace the folders of the start environment, so that the program and the uninstaller
    // share one home, one data folder and one runtime folder. With different runtime folders the
    // uninstaller would not notice the running program.
    env.insert("HOME", setup.home);
    env.insert("XDG_CONFIG_HOME", setup.home + "/.config");
    env.insert("XDG_DATA_HOME", setup.home + "/.local/share");
    env.insert("XDG_RUNTIME_DIR", setup.root + "/runtime");
    env.insert("VEZMORA_DATA_HOME", setup.data);
    start_environment::ProgramRun vezmora(env, {});
    // The log line shows that the program is fully up, and so holds its guard, before the
    // uninstaller is started.
    ASSERT_TRUE(start_environment::waitForLog(setup.data, "The engine runs", 40000)) << vezmora.err().toStdString();
    // Without these two checks the test could pass with nothing there to remove.
    ASSERT_TRUE(QFileInfo::exists(setup.data + "/Vezmora/settings"));
    ASSERT_TRUE(QFileInfo::exists(setup.home + "/.config/Vezmora/Vezmora.conf"));

    ASSERT_TRUE(setup.startUninstaller() && setup.forward("Continue") && setup.forward("Uninstall"));
    ASSERT_TRUE(program_probe::waitUntil([&] { return !setup.shownText("optionsNote").isEmpty(); }, 20000));
    EXPECT_EQ(setup.shownText("optionsNote"), "Vezmora is running. Quit it, then press Retry. Nothing was removed.");
    EXPECT_TRUE(QFileInfo::exists(setup.data + "/Vezmora/settings"));
    EXPECT_TRUE(QFileInfo::exists(setup.install + "/vezmora"));

    // Waits for a proper end with code 0: Retry would be refused again while the program is still
    // closing.
    ASSERT_EQ(vezmora.terminate(), 0);
    ASSERT_TRUE(setup.forward("Retry"));
    ASSERT_TRUE(program_probe::waitUntil([&] { return !setup.shownText("finishedText").isEmpty(); }, 20000));
    for (char const* gone : {"/Vezmora", "/Logs", "/effects", "/lowers", "/cache"})
        EXPECT_FALSE(QFileInfo::exists(setup.data + gone)) << gone;
    EXPECT_FALSE(QFileInfo::exists(setup.home + "/.config/Vezmora"));
    EXPECT_TRUE(QFileInfo::exists(setup.home + "/.local/share/Trash/files/vezmora"));
    // The message history is none of the options' items: it stays, and the page says so.
    EXPECT_EQ(setup.shownText("finishedList"), "• " + setup.data + ": it still holds messages");
    EXPECT_TRUE(closeFinished(setup));
}

} // namespace uninstaller_test
