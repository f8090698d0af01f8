// The face-detection module's download as the effects panel manager runs it, on an X display: face effects need
// the OpenGL that Mesa grants there.
#include "libcore/video/effects/dependency_resolver.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/effect_manager_fixture.h"

VZ_USE_TEST_MAIN(interface_application);

namespace effect_manager_test {

// The face-detection module served by python3's http.server on loopback, at the address the static-files site makes:
// the question, the progress while the download runs, and the end as the user is told it.
class FaceModuleDownload : public EffectManagerTest
{
protected:
    void SetUp() override
    {
        EffectManagerTest::SetUp();
        ASSERT_TRUE(served.isValid());
        int const port = test_support::freeLoopbackPort();
        server.start({"python3", "-m", "http.server", std::to_string(port), "--bind", "127.0.0.1", "--directory",
                      served.path().toStdString()},
                     served.filePath(QStringLiteral("../http.log")).toStdString(), SIGTERM);
        ASSERT_TRUE(QTest::qWaitFor([port] { return test_support::loopbackPortAccepts(port); }, 10000));
        site = std::make_unique<test_support::EnvironmentChange>("VZ_STATIC_FILES_SITE",
                                                                 "http://127.0.0.1:" + std::to_string(port));
        // Neither the effect folder nor the system's data package has the model.
        auto* const resolver = core::video::effects::Explorer::instance()->dependencyResolver();
        resolver->setSystemModelPath(served.filePath(QStringLiteral("no_system_model.dat")));
        QFile::remove(model());
        face = addPackage(QStringLiteral("Face"), "Face Masks", "face_modifications");
        ASSERT_EQ(catalog.dependencyOf(face), core::facade::EffectDependency::FaceModelMissing);
    }

    void TearDown() override
    {
        server.stop();
        site.reset();
        EffectManagerTest::TearDown();
    }

    void serve(std::vector<effects_test::Member> const& members)
    {
        effects_test::makeZip(std::filesystem::path(served.filePath(QStringLiteral("FaceDetector.zip")).toStdString()),
                              members);
    }

    // What the user saw of one request to apply the face effect, answering the question with the button.
    struct Seen
    {
        bool asked = false;
        bool progress = false;
        QString result; // the end dialog's text; empty when none showed
    };
    Seen apply(QString const& answer)
    {
        Seen seen;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            using namespace ui::dialogs::face_modifications;
            for (QWidget* widget : QApplication::allWidgets()) {
                if (!widget->isVisible())
                    continue;
                if (auto* const question = dynamic_cast<NeedDownloadDialog*>(widget); question && !seen.asked) {
                    seen.asked = true;
                    click(buttonWithText(*question, answer));
                } else if (dynamic_cast<DownloadProgressDialog*>(widget)) {
                    seen.progress = true;
                } else if (auto* const end = dynamic_cast<DownloadFinishDialog*>(widget);
                           end && seen.result.isEmpty()) {
                    seen.result = end->message();
                    click(buttonWithText(*end, QStringLiteral("OK")));
                }
            }
        });
        watch.start(10);
        manager->addEffectToStack(face);
        // The end is told after the call, once the download's report arrives.
        if (answer == QLatin1String("Download"))
            QTest::qWaitFor([&] { return !seen.result.isEmpty(); }, 20000);
        QTest::qWait(100);
        return seen;
    }

    QString model() const { return core::misc::effectFolder() + QStringLiteral("shape_predictor.dat"); }

    QTemporaryDir served;
    test_support::BackgroundProcess server;
    std::unique_ptr<test_support::EnvironmentChange> site;
    EffectHash face;
};

TEST_F(FaceModuleDownload, LaterDownloadsNothingAndAFailedDownloadSaysWhy)
{
    QString const failed = QStringLiteral("Failed to install the face detection module.");
    struct Case
    {
        char const* name;
        std::function<void()> prepare;
        char const* answer;
        QString result;
    } const cases[] = {
        {"Later",
         [&] {
             serve({{"shape_predictor.dat", "model"}});
         },
         "Later", QString()},
        {"nothing served", [&] { QFile::remove(served.filePath(QStringLiteral("FaceDetector.zip"))); }, "Download",
         QStringLiteral("Download failed. Please check your network connection and try again. Error code: 0x2.")},
        {"not an archive",
         [&] {
             QFile file(served.filePath(QStringLiteral("FaceDetector.zip")));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("not a zip at all");
         },
         "Download", failed},
        {"a member leaving the folder",
         [&] {
             serve({{"../escaped.dat", "model"}});
         },
         "Download", failed},
        {"http off this machine",
         [&] {
             serve({{"shape_predictor.dat", "model"}});
             site = std::make_unique<test_support::EnvironmentChange>("VZ_STATIC_FILES_SITE", "http://example.com");
         },
         "Download", failed},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        Seen const seen = apply(QString::fromLatin1(c.answer));
        EXPECT_TRUE(seen.asked);
        EXPECT_EQ(seen.result, c.result);
        EXPECT_FALSE(QFileInfo::exists(model()));
        EXPECT_FALSE(QFileInfo::exists(QDir(core::misc::effectFolder()).filePath(QStringLiteral("../escaped.dat"))));
        EXPECT_TRUE(catalog.instances(stack).isEmpty()) << "the download never applies the effect";
        EXPECT_FALSE(catalog.isFaceModuleDownloading());
    }
}

TEST_F(FaceModuleDownload, ADownloadShowsItsProgressAndItsSuccessThenTheEffectApplies)
{
    // Random bytes, so that the archive is as large as its member: some time under way on loopback.
    QByteArray bytes(24 << 20, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    serve({{"shape_predictor.dat", bytes}});
    QSignalSpy progress(&catalog, &core::facade::EffectCatalog::faceModuleDownloadProgressChanged);
    Seen const seen = apply(QStringLiteral("Download"));
    EXPECT_TRUE(seen.asked);
    EXPECT_TRUE(seen.progress);
    EXPECT_GT(progress.count(), 0);
    EXPECT_EQ(seen.result, QStringLiteral("The face detection module was successfully installed."));
    ASSERT_TRUE(QFileInfo::exists(model()));
    EXPECT_EQ(QFileInfo(model()).size(), bytes.size());
    EXPECT_TRUE(catalog.instances(stack).isEmpty()) << "added only when asked again";

    ASSERT_EQ(catalog.dependencyOf(face), core::facade::EffectDependency::None);
    manager->addEffectToStack(face);
    EXPECT_EQ(hashes(stack), QList<EffectHash>{face});
}

} // namespace effect_manager_test
