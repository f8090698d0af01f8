/*
 * Checks how the resolver decides whether an effect can run here: whether OpenGL is new enough,
 * whether the shape predictor model that face masks need is present, how it is fetched and whether
 * the disk has room for it. The base fixture writes packages and groups into the video folder,
 * starts the catalogue on them and makes a resolver that finds no model. Effects are then asked
 * about by path, by Info or by hash, and a hash is resolved through the catalogue. The download
 * fixture adds a local web server, and its tests fetch a real archive and ask the resolver again.
 * The static-files address is read from the environment, so it must be set before a downloader is
 * requested.
 */
#include "libcore/video/effects/dependency_resolver.h"

#include "libcore/misc/files.h"
#include "libcore/misc/storage_location.h"
#include "libcore/misc/urls.h"
#include "libcore/network/network_files_downloader.h"
#include "libcore/video/effects/group_effect_file.h"
#include "tests/libcore/video/effects/explorer/explorer_fixture.h"
#include "tests/support/background_process.h"
#include "tests/support/child_process.h"
#include "tests/support/http_servers.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QObject>
#include <QStorageInfo>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Probing OpenGL needs a GUI application; a core application cannot make a context.
VZ_USE_TEST_MAIN(gui_application);

namespace resolver_test {

using core::network::ArchiveType;
using core::network::NetworkFilesDownloader;
using core::video::effects::CategoryType;
using core::video::effects::DepedencyResolver;
using core::video::effects::EffectHash;
using core::video::effects::Explorer;
using core::video::effects::GroupEffectFile;
using core::video::effects::Info;
using explorer_test::fsPath;
using explorer_test::qs;

// Made once during static initialisation, before main runs. The bytes are PNG although the
// packages store them under a .jpg name.
QByteArray const thumbnail = effects_test::imageBytes(effects_test::filledImage(8, 6, Qt::red), "PNG");

// A vzv2 package of the given type word, made by python3's zipfile.
QByteArray package(std::filesystem::path const& scratch, std::string const& type, std::string const& salt)
{
    // The salt names the temporary file and also goes into effect.json, so two packages of one
    // type differ in bytes and therefore in hash. It is inserted as it stands and must be valid
    // both in a file name and inside a JSON string.
    auto const path = scratch / (salt + ".vzv");
    effects_test::makeZip(
        path, {{"effect.json", effects_test::effectJson({{"salt", "\"" + salt + "\""}}, "\"" + type + "\"")},
               {"images/thumbnail/small.jpg", thumbnail}});
    QByteArray bytes = QByteArray::fromStdString(test_support::fileBytes(path));
    std::filesystem::remove(path);
    return bytes;
}

// Effects in the video folder: an object, a face mask, groups of [object, face mask] and [object, object], and a
// text file named as a package; the catalogue is started on them.
class ResolverTest : public explorer_test::CatalogueTest
{
protected:
    // All files have to be in place before startSettled(), because the tests look them up in the
    // catalogue by hash.
    void SetUp() override
    {
        CatalogueTest::SetUp();
        QByteArray const object = package(scratch(), "object", "object");
        QByteArray const object2 = package(scratch(), "object", "object2");
        QByteArray const face = package(scratch(), "face_modifications", "face");
        objectPath = video() + "Objects/object.vzv";
        facePath = video() + "Masks/face.vzv";
        writeFile(objectPath, object);
        writeFile(video() + "Objects/object2.vzv", object2);
        writeFile(facePath, face);
        textPath = video() + "Objects/notes.vzv";
        writeFile(textPath, "just some words\n");
        objectHash = explorer_test::hashOf(object);
        faceHash = explorer_test::hashOf(face);

        QString const groups = video() + "Groups/";
        core::misc::createFolder(groups);
        QImage const picture = effects_test::filledImage(8, 8, Qt::blue);
        GroupEffectFile::CreationInfo const creation{QStringLiteral("g"), QStringLiteral("Jane"), QDate(2021, 7, 4)};
        faceGroupPath = groups + "with_face.vzv";
        plainGroupPath = groups + "plain.vzv";
        // The import writer takes the picture and the member hashes as given, so it can be used
        // here while the catalogue is not yet running. The face mask is the second member, so
        // looking at the first one alone would miss it.
        ASSERT_TRUE(GroupEffectFile::createEffectFileForImport({{objectHash, {}}, {faceHash, {}}}, creation,
                                                               faceGroupPath, picture));
        ASSERT_TRUE(GroupEffectFile::createEffectFileForImport({{objectHash, {}}, {explorer_test::hashOf(object2), {}}},
                                                               creation, plainGroupPath, picture));
        // The group's bytes come from the writer, so its hash can only be taken from the finished
        // file.
        faceGroupHash =
            explorer_test::hashOf(QByteArray::fromStdString(test_support::fileBytes(fsPath(faceGroupPath))));

        explorer = startSettled();
        // Without this check, a catalogue that missed the face mask would make the lookups by hash
        // report nothing missing for the wrong reason.
        ASSERT_EQ(explorer->effectPath(faceHash), facePath);
        resolver = std::make_unique<DepedencyResolver>(explorer);
        // Neither the effect folder nor the system's data package has the model.
        resolver->setSystemModelPath(qs(scratch() / "no_system_model.dat"));
        // The tests start from a missing model; one left in the effect folder would turn each
        // expected 1 into 0.
        ASSERT_FALSE(QFileInfo::exists(resolver->getShapePredictorPath()));
    }

    // The resolver was given the catalogue's pointer, so it is destroyed before the base class
    // tears the catalogue down.
    void TearDown() override
    {
        resolver.reset();
        CatalogueTest::TearDown();
    }

    // Whether the downloader holds the model's archive: a second push of the same address and folder is refused.
    static bool queuesModel(NetworkFilesDownloader& files)
    {
        // The question changes the downloader: if the model was not queued, this push queues it,
        // and a second call would return true. Ask once per downloader. The address, its parsing
        // mode and the folder must equal those the resolver used, so the site variable must not
        // change in between.
        return !files.PushToDownload(QUrl(core::misc::urls::shapePredictorZip(), QUrl::TolerantMode),
                                     core::misc::effectFolder(), ArchiveType::Zip);
    }

    // Sets only the two fields the resolver's decisions are tested on. The category matters
    // because it decides whether a ';' in the path separates members.
    Info infoOf(QString const& path, CategoryType category = core::video::effects::Objects)
    {
        Info info;
        info.path = path;
        info.category = category;
        return info;
    }

    // Not owned here; the catalogue's fixture manages its life.
    Explorer* explorer = nullptr;
    std::unique_ptr<DepedencyResolver> resolver;
    QString objectPath, facePath, textPath, faceGroupPath, plainGroupPath;
    EffectHash objectHash, faceHash, faceGroupHash;
};

// Mesa's llvmpipe under Xvfb grants OpenGL 3.3 core or newer, so face masks are not refused for their OpenGL.
TEST_F(ResolverTest, ProbeGrantsOpenGl33)
{
    QSurfaceFormat const format = resolver->openGlFormat();
    // Pairs compare the major version first, so 4.1 passes although its minor version is below 3.
    // OpenGL ES is accepted whatever its version.
    EXPECT_TRUE(format.renderableType() == QSurfaceFormat::OpenGLES ||
                std::make_pair(format.majorVersion(), format.minorVersion()) >= std::make_pair(3, 3))
        << format.majorVersion() << "." << format.minorVersion();
}

// Where no OpenGL context can be made (a platform without OpenGL), face masks are refused for their OpenGL, and
// other effects are not affected.
TEST(ResolverWithoutOpenGl, FaceMasksCannotRun)
{
    // Qt picks the platform plugin when the application is created, so the variable has to be set
    // for a new process and cannot be changed in this one.
    test_support::runChild("ResolverWithoutOpenGl", {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("minimal")}});
}

TEST(Child, DISABLED_ResolverWithoutOpenGl)
{
    test_support::TempFolder folder;
    std::filesystem::path const face = folder.path() / "face.vzv";
    std::filesystem::path const object = folder.path() / "object.vzv";
    // package() writes and removes a temporary file of this same name in the same folder. It has
    // finished before writeFile starts, so the file written here stays.
    test_support::writeFile(face, package(folder.path(), "face_modifications", "face").toStdString());
    test_support::writeFile(object, package(folder.path(), "object", "object").toStdString());
    // No catalogue is needed as long as effects are asked about by path.
    DepedencyResolver const resolver(nullptr);
    EXPECT_LT(resolver.openGlFormat().majorVersion(), 3);
    EXPECT_EQ(resolver.checkDependecies(qs(face)), DepedencyResolver::openGlTooOld);
    EXPECT_EQ(resolver.checkDependecies(qs(object)), DepedencyResolver::nothingMissing);
}

TEST_F(ResolverTest, CodesByKindWithAndWithoutTheModel)
{
    struct Case
    {
        char const* what;
        QString path;
        // The code expected while no model can be found: 1 when it is missing, 0 when nothing is
        // reported. Text, missing files and empty paths also give 0, so 0 does not prove that the
        // file is a usable effect.
        int withoutModel;
    };
    std::vector<Case> const cases = {
        {"object", objectPath, 0},
        {"face mask", facePath, 1},
        {"group with a face mask second", faceGroupPath, 1},
        {"group of objects", plainGroupPath, 0},
        {"text named as a package", textPath, 0},
        {"missing file", video() + "nothing.vzv", 0},
        {"empty path", QString(), 0},
    };
    for (auto const& c : cases)
        EXPECT_EQ(resolver->checkDependecies(c.path), c.withoutModel) << c.what;
    // A hash leads to the same answers as the path. The zero hash is not in the catalogue and
    // counts as needing nothing.
    EXPECT_EQ(resolver->checkDependecies(faceHash), 1);
    EXPECT_EQ(resolver->checkDependecies(faceGroupHash), 1);
    EXPECT_EQ(resolver->checkDependecies(objectHash), 0);
    EXPECT_EQ(resolver->checkDependecies(EffectHash()), 0) << "a hash the catalogue does not hold";

    // The system's model counts as present as well as the effect folder's own.
    std::filesystem::path const systemModel = scratch() / "system_model.dat";
    // Any file at the path counts as the model; these few bytes show that its content is not
    // examined.
    test_support::writeFile(systemModel, "model");
    resolver->setSystemModelPath(qs(systemModel));
    for (auto const& c : cases)
        EXPECT_EQ(resolver->checkDependecies(c.path), 0) << c.what << " with the system's model";

    // The system path is pointed at a missing file again, so the zeros below can come only from
    // the effect folder's model.
    resolver->setSystemModelPath(qs(scratch() / "no_system_model.dat"));
    writeFile(resolver->getShapePredictorPath(), "model");
    for (auto const& c : cases)
        EXPECT_EQ(resolver->checkDependecies(c.path), 0) << c.what << " with the effect folder's model";
}

TEST_F(ResolverTest, DownloaderQueuesTheModelOnlyForEffectsThatNeedIt)
{
    EXPECT_EQ(resolver->getShapePredictorPath(), core::misc::effectFolder() + "shape_predictor.dat");
    // A loopback address keeps the test off the network. The change has to outlive both the making
    // of each downloader and queuesModel(), because both form the model's address from it.
    test_support::EnvironmentChange site("VZ_STATIC_FILES_SITE", "http://127.0.0.1:9");
    struct Case
    {
        char const* what;
        Info info;
        bool queued;
    };
    std::vector<Case> const cases = {
        {"object", infoOf(objectPath), false},
        {"face mask", infoOf(facePath), true},
        {"text named as a package", infoOf(textPath), false},
        {"group of objects", infoOf(plainGroupPath, core::video::effects::Groups), false},
        // A group file asks for the model its face member needs, as its check reports it missing.
        {"group file with a face mask", infoOf(faceGroupPath, core::video::effects::Groups), true},
        {"members joined by ';', the face second", infoOf(objectPath + ";" + facePath, core::video::effects::Groups),
         true},
        {"members joined by ';' outside the Groups category", infoOf(objectPath + ";" + facePath), false},
    };
    for (auto const& c : cases) {
        // Asking for a downloader only fills its queue; nothing runs until it is told to start.
        NetworkFilesDownloader files = resolver->downloader(c.info);
        EXPECT_FALSE(files.isRunning()) << c.what;
        EXPECT_EQ(queuesModel(files), c.queued) << c.what;
    }
    NetworkFilesDownloader byHash = resolver->downloader(faceHash);
    EXPECT_TRUE(queuesModel(byHash));
    NetworkFilesDownloader unknown = resolver->downloader(EffectHash());
    EXPECT_FALSE(queuesModel(unknown));
}

TEST_F(ResolverTest, DiskSpaceCountsTheModelOfFaceMasks)
{
    // The free space differs between machines, so the expected answers are computed from it. The
    // comparison is strict: free space exactly equal to modelDiskSpace is not enough.
    qint64 const available = QStorageInfo(core::misc::effectFolder()).bytesAvailable();
    ASSERT_GT(available, 0);
    EXPECT_TRUE(resolver->hasEnoughDiskSpace(infoOf(objectPath)));
    EXPECT_TRUE(resolver->hasEnoughDiskSpace(objectHash));
    EXPECT_EQ(resolver->hasEnoughDiskSpace(infoOf(facePath)), DepedencyResolver::modelDiskSpace < available);
    EXPECT_EQ(resolver->hasEnoughDiskSpace(faceHash), DepedencyResolver::modelDiskSpace < available);
    // The joined path counts the face mask's model although the object comes first.
    EXPECT_EQ(resolver->hasEnoughDiskSpace(infoOf(objectPath + ";" + facePath, core::video::effects::Groups)),
              DepedencyResolver::modelDiskSpace < available);

    // Without the effect folder the storage reports no space at all.
    stop();
    core::misc::removeFileOrDirectory(core::misc::effectFolder());
    // An object needs no model, yet it is refused too, because the folder's storage cannot be
    // determined.
    EXPECT_FALSE(resolver->hasEnoughDiskSpace(infoOf(objectPath)));
}

// FaceDetector.zip served by python3's http.server on loopback, at the address the static-files site makes.
class ModelDownloadTest : public ResolverTest
{
protected:
    // The base fixture comes first because it provides the scratch folder and the resolver. The
    // site variable is set last, once the server answers; the resolver reads it only when
    // download() asks for a downloader.
    void SetUp() override
    {
        ResolverTest::SetUp();
        served = scratch() / "served";
        std::filesystem::create_directories(served);
        int const port = test_support::freeLoopbackPort();
        server.start({"python3", "-m", "http.server", std::to_string(port), "--bind", "127.0.0.1", "--directory",
                      served.string()},
                     (scratch() / "http.log").string(), SIGTERM);
        // The server needs a moment before it listens, so connections are tried for up to ten
        // seconds. If none succeeds, its log is shown with the failure.
        ASSERT_TRUE(QTest::qWaitFor([port] { return test_support::loopbackPortAccepts(port); }, 10000))
            << test_support::readTextFile((scratch() / "http.log").string());
        site = std::make_unique<test_support::EnvironmentChange>("VZ_STATIC_FILES_SITE",
                                                                 "http://127.0.0.1:" + std::to_string(port));
    }

    // The server serves files from the scratch folder, so it is stopped before the base class
    // cleans up.
    void TearDown() override
    {
        server.stop();
        site.reset();
        ResolverTest::TearDown();
    }

    void serve(std::vector<effects_test::Member> const& members)
    {
        effects_test::makeZip(served / "FaceDetector.zip", members);
    }

    // Runs the face mask's downloader to its end; true when it reported success.
    bool download()
    {
        auto files = std::make_unique<NetworkFilesDownloader>(resolver->downloader(faceHash));
        int successes = 0, failures = 0;
        // Both signals are connected before the start, so an early result cannot be missed.
        QObject::connect(files.get(), &NetworkFilesDownloader::downloadingFinishedSuccessfully, [&] { ++successes; });
        QObject::connect(files.get(), &NetworkFilesDownloader::downloadingFinishedIncorrectly, [&] { ++failures; });
        files->downloadUnpackAndSave();
        // Waits for the first result of either kind. A timeout would also make the function return
        // false, but it is recorded as a failure here, so a case that expects a refusal cannot
        // pass merely because nothing happened.
        EXPECT_TRUE(QTest::qWaitFor([&] { return successes + failures > 0; }, 20000));
        return successes == 1 && failures == 0;
    }

    // Every file of the test's home outside the effect folder, apart from the scratch folder and the database.
    QStringList outsideEffectFolder() const
    {
        // Only paths are collected, so comparing two lists finds added or removed files but not
        // changed contents.
        QStringList files;
        QString const effects = QDir::fromNativeSeparators(core::misc::effectFolder());
        QDirIterator it(qs(scratch().parent_path()), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QString const file = it.next();
            if (!file.startsWith(effects) && !file.startsWith(qs(scratch())) && !file.contains("/state_storage"))
                files << file;
        }
        // QDirIterator promises no order; without sorting, two equal sets of files could compare
        // as different.
        files.sort();
        return files;
    }

    std::filesystem::path served;
    test_support::BackgroundProcess server;
    std::unique_ptr<test_support::EnvironmentChange> site;
};

TEST_F(ModelDownloadTest, FetchedModelSatisfiesTheFaceMask)
{
    // The size is checked after unpacking, so a truncated model would be noticed.
    serve({{"shape_predictor.dat", QByteArray(4096, 'm')}});
    ASSERT_EQ(resolver->checkDependecies(faceHash), 1);
    QStringList const before = outsideEffectFolder();
    ASSERT_TRUE(download());
    EXPECT_EQ(QFileInfo(resolver->getShapePredictorPath()).size(), 4096);
    EXPECT_EQ(resolver->checkDependecies(faceHash), 0);
    // The group's verdict changes along with that of its face member.
    EXPECT_EQ(resolver->checkDependecies(faceGroupHash), 0);
    EXPECT_EQ(outsideEffectFolder(), before);
}

TEST_F(ModelDownloadTest, BadArchivesLeaveTheModelMissing)
{
    struct Case
    {
        char const* what;
        std::vector<effects_test::Member> members;
        // Whether the download must report failure. An archive without the model is unpacked
        // successfully, so a success signal alone does not mean that the model is there.
        bool refused;
    };
    // In the first case the archive also holds a proper model, which must not be kept: one entry
    // pointing outside rejects the whole archive. In the second the model's name is right but its
    // folder is not.
    std::vector<Case> const cases = {
        {"an entry leaving the folder", {{"../x", "escaped"}, {"shape_predictor.dat", "model"}}, true},
        {"the model in a subfolder", {{"FaceDetector/shape_predictor.dat", "model"}}, true},
        {"no model", {{"readme.txt", "nothing here"}}, false},
    };
    for (auto const& c : cases) {
        core::misc::removeFileOrDirectory(core::misc::effectFolder() + "readme.txt");
        serve(c.members);
        QStringList const before = outsideEffectFolder();
        EXPECT_EQ(download(), !c.refused) << c.what;
        EXPECT_EQ(resolver->checkDependecies(faceHash), 1) << c.what;
        EXPECT_FALSE(QFileInfo::exists(resolver->getShapePredictorPath())) << c.what;
        EXPECT_EQ(outsideEffectFolder(), before) << c.what;
        // The place where "../x" would land if it were unpacked relative to the effect folder.
        EXPECT_FALSE(std::filesystem::exists(fsPath(core::misc::dataLocation()) / "x")) << c.what;
    }
}

} // namespace resolver_test
