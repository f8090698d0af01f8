// The matting engine's provision: the names and keys of engines, the stored choice, the one-shot future, the
// factory with the program's own engine (which finds no model files here), the creator on the global thread pool,
// the shared provider and its proxy, and the initializer's choices, with creations the test holds back, fails or
// lets through.

#include "libcore/misc/storage_location.h"
#include "libcore/video/portrait_matting/async_engine_creator.h"
#include "libcore/video/portrait_matting/engine_factory.h"
#include "libcore/video/portrait_matting/engine_future.h"
#include "libcore/video/portrait_matting/engine_params.h"
#include "libcore/video/portrait_matting/engines/mac/mps/mps.h"
#include "libcore/video/portrait_matting/settings.h"
#include "libcore/video/portrait_matting/shared_engine_provider.h"
#include "libcore/video/portrait_matting/shared_engine_provider_initializer.h"
#include "libcore/video/render/cpu_context.h"
#include "tests/libcore/video/portrait_matting/provision_support.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Runs the provision of matting engines from stored names up to the initializer, with recording
// fakes for the engines except in the factory test. A request leaves the provider as an unfinished
// future; the initializer sees the provider waiting, has the creator build on the global thread
// pool, and gives the outcome to share(), which finishes the future with a proxy or an error. The
// creator's futures are finished on the worker, while the initializer takes results on the test's
// thread, so its tests pump events with waitFor or deliverQueuedCalls. Creations that a test holds
// must be let through before the creator is waited for.
VZ_USE_TEST_MAIN(core_application);

namespace provision_test {

using namespace core::video::portrait_matting;
using namespace provision_support;
using test_support::StoredValues;

// The keys are spelled out here, so renaming one in the settings, which would orphan choices
// already stored, fails these tests.
QString const engineTypeKey = QStringLiteral("engine_type");
QString const modelTypeKey = QStringLiteral("model_type");

// In numbers these are {1, 1}, {1, 3}, {6, 2} and {2, 1}; the ordering test relies on those
// values.
EngineParams const autoAuto{EngineType::Auto, ModelType::Auto};
EngineParams const autoSpeed{EngineType::Auto, ModelType::Speed};
EngineParams const mpsQuality{EngineType::Mps, ModelType::Quality};
EngineParams const iieGpuAuto{EngineType::IieGpu, ModelType::Auto};

// Prints the numbers rather than the names, so a trace stays readable for values that have no
// name; autoSpeed gives "{1, 3}".
std::string describe(EngineParams const& params)
{
    return "{" + std::to_string(int(params.engineType)) + ", " + std::to_string(int(params.modelType)) + "}";
}

// ----- Names and keys

TEST(MattingNames, TypesAndTheirStoredNamesGoBothWaysAndOnlyExactly)
{
    // Plain integers pin the numeric value of each enumerator to its stored name, so reordering
    // the enumeration shows up here.
    struct EngineCase
    {
        int value;
        char const* name;
    };
    EngineCase const engines[] = {{1, "auto"},          {2, "iie_gpu"},   {3, "iie_cpu"},
                                  {4, "winml_directx"}, {5, "winml_cpu"}, {6, "mps"}};
    for (auto const& c : engines) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nameOfEngineType(EngineType(c.value)), QLatin1String(c.name));
        EXPECT_EQ(engineTypeFromName(QLatin1String(c.name)), EngineType(c.value));
    }
    // The neighbours of the valid range 1 to 6, and a negative value: each must give an empty name
    // rather than index past a table.
    for (int const outside : {0, 7, -1})
        EXPECT_TRUE(nameOfEngineType(EngineType(outside)).isEmpty()) << outside;
    QVector<EngineType> const allEngines{EngineType(1), EngineType(2), EngineType(3),
                                         EngineType(4), EngineType(5), EngineType(6)};
    // The comparison goes element by element, so the order of the list counts as well as its
    // content.
    EXPECT_EQ(engineTypes(), allEngines);

    struct ModelCase
    {
        int value;
        char const* name;
    };
    ModelCase const models[] = {{1, "auto"}, {2, "high_quality"}, {3, "low_quality"}};
    for (auto const& c : models) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nameOfModelType(ModelType(c.value)), QLatin1String(c.name));
        EXPECT_EQ(modelTypeFromName(QLatin1String(c.name)), ModelType(c.value));
    }
    // 0 and 4 lie just outside the valid model range of 1 to 3.
    EXPECT_TRUE(nameOfModelType(ModelType(0)).isEmpty());
    EXPECT_TRUE(nameOfModelType(ModelType(4)).isEmpty());
    EXPECT_EQ(modelTypes(), (std::vector<ModelType>{ModelType(1), ModelType(2), ModelType(3)}));

    // Another case, spaces, the empty name, and a preset's names for the same models are no names here.
    for (char const* text : {"MPS", "Auto", " auto", "", "quality", "speed", "HIGH_QUALITY"}) {
        SCOPED_TRACE(text);
        // None is the answer for an unknown name, not Auto; loading settings depends on telling
        // the two apart to keep the value it already has.
        EXPECT_EQ(engineTypeFromName(QLatin1String(text)), EngineType::None);
        EXPECT_EQ(modelTypeFromName(QLatin1String(text)), ModelType::None);
    }
}

TEST(MattingNames, ParametersAreValidWithBothHalvesAndOrderedEngineTypeFirst)
{
    // Default parameters are the "no engine" value: the provider and the initializer tests compare
    // with EngineParams() to see that nothing is live or being built.
    EXPECT_FALSE(EngineParams().isValid());
    EXPECT_FALSE((EngineParams{EngineType::Auto, ModelType::None}).isValid());
    EXPECT_FALSE((EngineParams{EngineType::None, ModelType::Auto}).isValid());
    EXPECT_TRUE(iieGpuAuto.isValid()) << "valid, if not built";

    struct Case
    {
        EngineParams a;
        EngineParams b;
        bool less;
    };
    // The engine type decides first and the model only breaks ties: {1, 3} comes before {2, 1}
    // although 3 is greater than 1, and {6, 2} does not come before {1, 3}. Equal parameters are
    // not less than each other, as std::sort requires further down.
    Case const cases[] = {
        {autoAuto, autoSpeed, true},    {autoSpeed, autoAuto, false}, {autoSpeed, iieGpuAuto, true},
        {mpsQuality, autoSpeed, false}, {autoAuto, autoAuto, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(describe(c.a) + " < " + describe(c.b));
        EXPECT_EQ(c.a < c.b, c.less);
    }
    EXPECT_EQ(autoAuto, (EngineParams{EngineType::Auto, ModelType::Auto}));
    EXPECT_NE(autoAuto, autoSpeed);
    // QMetaType::type gives 0 for a name it does not know. Arguments of queued signals are looked
    // up by these fully qualified names, so a registration under a shorter name would not do.
    registerMetaTypes();
    for (char const* name : {"core::video::portrait_matting::EngineParams", "core::video::portrait_matting::EngineType",
                             "core::video::portrait_matting::Error"})
        EXPECT_NE(QMetaType::type(name), 0) << name;
}

// ----- The stored choice

TEST(MattingSettings, SettersWriteChangesAtOnceAndLoadingKeepsWhatItDoesNotKnow)
{
    Settings settings;
    EXPECT_EQ(settings.engineType(), EngineType::Auto);
    EXPECT_EQ(settings.modelType(), ModelType::Auto);
    settings.initIntoSettings();
    // Opened on the same ID as the settings under test, so it shows what has really been written
    // and not what the object holds in memory.
    StoredValues const stored(settings.ID());

    settings.setEngineType(EngineType::Auto);
    settings.setModelType(ModelType::Auto);
    EXPECT_FALSE(stored.stored(engineTypeKey)) << "an equal value writes nothing";
    EXPECT_FALSE(stored.stored(modelTypeKey));
    // The two setters differ on None: the model setter ignores it, while the engine setter further
    // down accepts it and stores an empty name.
    settings.setModelType(ModelType::None);
    EXPECT_EQ(settings.modelType(), ModelType::Auto) << "no model is no choice";
    EXPECT_FALSE(stored.stored(modelTypeKey));

    settings.setEngineType(EngineType::Mps);
    settings.setModelType(ModelType::Speed);
    EXPECT_EQ(stored.stored(engineTypeKey), QVariant(QStringLiteral("mps")));
    EXPECT_EQ(stored.stored(modelTypeKey), QVariant(QStringLiteral("low_quality")));
    settings.setEngineType(EngineType::None);
    EXPECT_EQ(stored.stored(engineTypeKey), QVariant(QString())) << "no engine is written as an empty name";

    struct Case
    {
        // A null name stands for a key that is not stored at all, which is different from the
        // stored empty name of the second case.
        char const* engine;
        char const* model;
        EngineType expectedEngine;
        ModelType expectedModel;
    };
    // Loaded into settings that hold {mps, high_quality}.
    Case const cases[] = {
        {"MPS", "LOW_QUALITY", EngineType::Mps, ModelType::Quality},
        {"", "", EngineType::Mps, ModelType::Quality},
        {"iie_cpu", "low_quality", EngineType::IieCpu, ModelType::Speed},
        {"auto", "auto", EngineType::Auto, ModelType::Auto},
        {nullptr, nullptr, EngineType::Mps, ModelType::Quality},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.engine ? c.engine : "absent");
        StoredValues seed;
        seed.initIntoSettings();
        if (c.engine) {
            ASSERT_TRUE(seed.setValue(engineTypeKey, QString::fromLatin1(c.engine)));
            ASSERT_TRUE(seed.setValue(modelTypeKey, QString::fromLatin1(c.model)));
        }
        Settings loaded;
        // Values other than the Auto defaults, so that a kept value can be told from one reset to
        // its default. With "" stored, the name lookup gives None and the loaded object stays at
        // Mps and Quality.
        loaded.setEngineType(EngineType::Mps);
        loaded.setModelType(ModelType::Quality);
        loaded.load(seed.ID());
        EXPECT_EQ(loaded.engineType(), c.expectedEngine);
        EXPECT_EQ(loaded.modelType(), c.expectedModel);
    }
}

TEST(MattingSettings, AFullSaveWritesTheEngineTypeOnly)
{
    Settings settings;
    settings.initIntoSettings();
    StoredValues const stored(settings.ID());
    // Without the full save, untouched defaults leave no trace in the storage; with it, the engine
    // type is written even though it still equals its default.
    EXPECT_TRUE(settings.saveToSettings(false));
    EXPECT_FALSE(stored.stored(engineTypeKey));
    EXPECT_TRUE(settings.saveToSettings(true));
    EXPECT_EQ(stored.stored(engineTypeKey), QVariant(QStringLiteral("auto")));
    EXPECT_FALSE(stored.stored(modelTypeKey)) << "the model is written by its setter only";
}

// ----- The future

TEST(MattingFuture, IsSetOnceSignalsOnceAndGoesWithDeleteLater)
{
    std::shared_ptr<EngineFuture> future = createEngineFuture();
    EXPECT_FALSE(future->isFinished());
    EXPECT_EQ(future->result(), nullptr);
    EXPECT_EQ(future->error(), Error::NoError);
    QSignalSpy finished(future.get(), &EngineFuture::finished);
    // Kept by the test, so the result can be compared by pointer with the very engine that was
    // set.
    auto const engine = std::make_shared<RedChannelEngine>();
    future->setResult(engine, Error::NoError);
    // The second call has to be ignored as a whole: the null engine, the error and the text "late"
    // must all leave the first outcome as it was, and no second signal may follow.
    future->setResult(nullptr, Error::CreationFailed, QStringLiteral("late"));
    EXPECT_EQ(finished.count(), 1) << "emitted at once, on the calling thread";
    EXPECT_TRUE(future->isFinished());
    EXPECT_EQ(future->result(), engine);
    EXPECT_EQ(future->error(), Error::NoError);
    EXPECT_TRUE(future->errorText().isEmpty());

    // A QPointer turns null when its object is destroyed, so it observes the deletion without
    // keeping the future alive.
    QPointer<EngineFuture> const watch = future.get();
    future.reset();
    EXPECT_FALSE(watch.isNull()) << "not deleted at once";
    // No event loop runs here, so the deferred deletion has to be delivered by hand. Deleting
    // through the event loop lets the last reference go on any thread, while the object is
    // destroyed on its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}

// ----- The factory with the program's engine

TEST(MattingFactory, RefusesWhatItDoesNotBuildAndReportsTheMissingModelFilesAndTheirFolder)
{
    core::video::render::CpuContext context;
    struct Case
    {
        EngineParams params;
        Error error;
        char const* weights; // the model file the text names, for error 3
    };
    // The first four are refused for their parameters, before any file matters. The last three are
    // accepted and fail only for want of weights: Auto with Auto asks for the same 256_144 file as
    // Mps with Quality, and Speed asks for 112_112.
    Case const cases[] = {
        {{EngineType::Auto, ModelType::None}, Error::UnsupportedParams, nullptr},
        {{EngineType::IieGpu, ModelType::Auto}, Error::UnsupportedParams, nullptr},
        {{EngineType::WinmlCpu, ModelType::Speed}, Error::UnsupportedParams, nullptr},
        {{EngineType::None, ModelType::Auto}, Error::UnsupportedParams, nullptr},
        {{EngineType::Auto, ModelType::Auto}, Error::UnsupportedDevice, "matting_weights_256_144"},
        {{EngineType::Mps, ModelType::Quality}, Error::UnsupportedDevice, "matting_weights_256_144"},
        {{EngineType::Mps, ModelType::Speed}, Error::UnsupportedDevice, "matting_weights_112_112"},
    };
    // The error text shows the folder with native separators, so the expected path is converted
    // the same way.
    QString const folder = QDir::toNativeSeparators(mac::MPS::weightsFolder());
    // A text contains every empty string, so an empty folder would make the later check pass
    // without proving anything.
    ASSERT_FALSE(folder.isEmpty());
    for (auto const& c : cases) {
        SCOPED_TRACE(describe(c.params));
        // A value no error would produce, which shows that the factory overwrites the caller's
        // text on each failure.
        QString text = QStringLiteral("left over");
        auto const [error, engine] = EngineFactory::create({c.params.engineType, c.params.modelType, &context}, &text);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(engine, nullptr);
        if (c.weights) {
            EXPECT_TRUE(text.contains(QLatin1String(c.weights))) << text.toStdString();
            EXPECT_TRUE(text.contains(folder)) << text.toStdString();
        } else {
            EXPECT_NE(text, QStringLiteral("left over"));
        }
    }
    // Called without the text pointer, so the failure path must not write through it unchecked.
    EXPECT_EQ(EngineFactory::create({EngineType::Auto, ModelType::None, &context}).first, Error::UnsupportedParams)
        << "the text is optional";
}

// ----- The creator

TEST(MattingCreator, BuildsOnAWorkerAndSetsTheFutureThere)
{
    // Declared before the creator and so destroyed after it, because the creator's function
    // records into this object.
    Creations creations;
    core::video::render::CpuContext context;
    AsyncEngineCreator creator(&context, creations.function());
    // Set before any creation is asked for, since a worker may start at once.
    creations.failWith(EngineType::IieCpu, Error::UnsupportedParams, QStringLiteral("no such engine"));
    std::shared_ptr<EngineFuture> const good = creator.createAsync(autoSpeed);
    std::shared_ptr<EngineFuture> const bad = creator.createAsync({EngineType::IieCpu, ModelType::Auto});
    // Blocks until the workers are done. No events are pumped afterwards, so the futures can only
    // be finished if the workers set them directly.
    creator.waitFinished();
    ASSERT_TRUE(good->isFinished());
    ASSERT_TRUE(bad->isFinished());
    // The fake engine carries the parameters it was built with, which shows that the request
    // reached the creation function unchanged.
    auto const engine = std::dynamic_pointer_cast<RedChannelEngine>(good->result());
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->params, autoSpeed);
    EXPECT_EQ(good->error(), Error::NoError);
    EXPECT_EQ(bad->result(), nullptr);
    EXPECT_EQ(bad->error(), Error::UnsupportedParams);
    EXPECT_EQ(bad->errorText(), QStringLiteral("no such engine"));
    for (Qt::HANDLE const thread : creations.threads())
        EXPECT_NE(thread, QThread::currentThreadId()) << "never on the caller's thread";
}

TEST(MattingCreator, ACreationNobodyWantsAnyMoreBuildsNothingAndAFailingFunctionIsAFailure)
{
    // One worker, held by the first creation, so that the second waits in the pool's queue.
    QThreadPool* const pool = QThreadPool::globalInstance();
    // The pool belongs to the whole process, so its limit is remembered here and put back after
    // the block for the tests that follow.
    int const threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    {
        Creations creations;
        creations.hold();
        core::video::render::CpuContext context;
        AsyncEngineCreator creator(&context, creations.function());
        std::shared_ptr<EngineFuture> const first = creator.createAsync(autoAuto);
        // The first creation must occupy the only worker before the second is asked for; otherwise
        // the second could run before its future is released.
        ASSERT_TRUE(waitFor([&] { return creations.started().size() == 1; }));
        std::shared_ptr<EngineFuture> second = creator.createAsync(autoSpeed);
        // Drops the last reference while the creation is still queued. This works only as long as
        // the queued creation does not itself keep the future alive.
        second.reset();
        creations.letAllThrough();
        // Drains the queue, so the count checked below is final and not merely taken too early.
        creator.waitFinished();
        EXPECT_TRUE(first->isFinished());
        ASSERT_EQ(creations.started().size(), 1u) << "the released future's creation did not run";
    }
    pool->setMaxThreadCount(threads);

    core::video::render::CpuContext context;
    // An exception must not leave a pool worker, as that would end the program. The creator turns
    // it into CreationFailed with a fixed text, so "out of memory" does not reach the caller.
    AsyncEngineCreator throwing(&context,
                                [](EngineCreationDesc const&, QString*) -> std::pair<Error, std::shared_ptr<IEngine>> {
                                    throw std::runtime_error("out of memory");
                                });
    std::shared_ptr<EngineFuture> const future = throwing.createAsync(autoAuto);
    throwing.waitFinished();
    EXPECT_TRUE(future->isFinished());
    EXPECT_EQ(future->error(), Error::CreationFailed);
    EXPECT_EQ(future->errorText(), QStringLiteral("An unknown error has occurred."));

    // A function that reports success without an engine is turned into a failure, so users of a
    // creator's future may rely on NoError coming with a result.
    AsyncEngineCreator empty(&context, [](EngineCreationDesc const&, QString*) {
        return std::pair<Error, std::shared_ptr<IEngine>>(Error::NoError, nullptr);
    });
    std::shared_ptr<EngineFuture> const nothing = empty.createAsync(autoAuto);
    empty.waitFinished();
    EXPECT_EQ(nothing->error(), Error::CreationFailed) << "no engine is never a success";
}

// ----- The provider

TEST(MattingProvider, RequestersShareOneFutureUntilTheEngineComesAndThenTheLiveProxy)
{
    // No initializer here: the test plays its part by calling share() itself.
    SharedEngineProvider provider;
    QSignalSpy waiting(&provider, &SharedEngineProvider::waitingEngineChanged);
    std::shared_ptr<EngineFuture> first = provider.provideAsync();
    std::shared_ptr<EngineFuture> second = provider.provideAsync();
    EXPECT_EQ(first, second);
    EXPECT_TRUE(provider.isWaitingEngine());
    // The signal marks a change of state and not each request: the second requester joins the wait
    // silently, and share() ends it with the second emission.
    EXPECT_EQ(waiting.count(), 1);
    EXPECT_EQ(provider.engineParams(), EngineParams());

    auto engine = std::make_shared<RedChannelEngine>(autoSpeed);
    std::weak_ptr<RedChannelEngine> const watch = engine;
    provider.share(engine, autoSpeed, Error::NoError);
    // Gives up the test's own reference, so from here on only the proxy keeps the engine alive and
    // the weak pointer shows when it is let go.
    engine.reset();
    EXPECT_EQ(waiting.count(), 2);
    EXPECT_FALSE(provider.isWaitingEngine());
    ASSERT_TRUE(first->isFinished());
    std::shared_ptr<IEngine> proxy = first->result();
    ASSERT_TRUE(proxy);
    EXPECT_NE(proxy.get(), watch.lock().get()) << "the layers hold the proxy, not the engine";
    EXPECT_EQ(provider.engineParams(), autoSpeed);

    // While the proxy lives a request is answered at once with it.
    std::shared_ptr<EngineFuture> later = provider.provideAsync();
    EXPECT_TRUE(later->isFinished());
    EXPECT_EQ(later->result(), proxy);
    // A request answered from the live proxy never enters the waiting state, so the initializer is
    // not prompted to build anything.
    EXPECT_EQ(waiting.count(), 2);

    // Swapped under the holders.
    auto replacement = std::make_shared<RedChannelEngine>(mpsQuality);
    // The holders keep their pointer; only the engine behind the proxy changes. The proxy must
    // drop its reference to the old engine at this point, or two engines would stay in memory.
    provider.share(replacement, mpsQuality, Error::NoError);
    EXPECT_TRUE(watch.expired()) << "the old engine went with its last user";
    EXPECT_EQ(provider.engineParams(), mpsQuality);
    QImage picture(8, 4, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    auto const frame = std::make_shared<core::media::ImageSample>(picture);
    // Called on the proxy obtained before the swap, yet counted by the replacement, so the call is
    // forwarded to whichever engine is current.
    EXPECT_TRUE(proxy->matte(frame, QRect(0, 0, 8, 4), nullptr, nullptr));
    EXPECT_EQ(replacement->calls, 1);

    // A failure never touches the live proxy.
    provider.share(nullptr, autoAuto, Error::UnsupportedDevice);
    // The parameters keep describing the engine that really works and not the failed attempt with
    // autoAuto.
    EXPECT_EQ(provider.engineParams(), mpsQuality);

    // The last holder lets go: the proxy and its engine go, and the next request waits again.
    std::weak_ptr<RedChannelEngine> const replaced = replacement;
    // Every reference has to go: the test's own to the engine, the proxy, and the futures, since a
    // finished future holds the proxy as its result. The provider must hold the proxy weakly, or
    // it would never expire.
    replacement.reset();
    proxy.reset();
    first.reset();
    second.reset();
    later.reset();
    EXPECT_TRUE(replaced.expired());
    EXPECT_EQ(provider.engineParams(), EngineParams());
    std::shared_ptr<EngineFuture> const again = provider.provideAsync();
    EXPECT_FALSE(again->isFinished());
    EXPECT_TRUE(provider.isWaitingEngine());
}

TEST(MattingProvider, TheEngineLivesAsLongAsAHolderAndAFailureReachesOnlyTheWaiters)
{
    SharedEngineProvider provider;
    auto engine = std::make_shared<RedChannelEngine>(autoAuto);
    std::weak_ptr<RedChannelEngine> const watch = engine;
    {
        std::shared_ptr<EngineFuture> const request = provider.provideAsync();
        provider.share(engine, autoAuto, Error::NoError);
        engine.reset();
        EXPECT_FALSE(watch.expired()) << "the request's future holds the proxy";
    }
    // No events have been processed since the request went out of scope, so the proxy has to be
    // released together with the last reference to the future and cannot wait for a deferred
    // deletion.
    EXPECT_TRUE(watch.expired()) << "nobody holds the proxy: it and its engine went";
    EXPECT_EQ(provider.engineParams(), EngineParams());
    EXPECT_FALSE(provider.isWaitingEngine());

    std::shared_ptr<EngineFuture> const waiting = provider.provideAsync();
    EXPECT_TRUE(provider.isWaitingEngine()) << "the next request waits for a new engine";
    // With no live proxy the failure ends the wait: error and text are passed on unchanged, and
    // the parameters given with a failure are not recorded.
    provider.share(nullptr, autoAuto, Error::UnsupportedDevice, QStringLiteral("the files are missing"));
    ASSERT_TRUE(waiting->isFinished());
    EXPECT_EQ(waiting->result(), nullptr);
    EXPECT_EQ(waiting->error(), Error::UnsupportedDevice);
    EXPECT_EQ(waiting->errorText(), QStringLiteral("the files are missing"));
    EXPECT_EQ(provider.engineParams(), EngineParams());

    // An engine nobody waits for is made into a proxy nobody holds: it goes at once.
    auto unasked = std::make_shared<RedChannelEngine>(autoAuto);
    std::weak_ptr<RedChannelEngine> const unaskedWatch = unasked;
    // Moved in, so the test keeps no reference that would hide the release.
    provider.share(std::move(unasked), autoAuto, Error::NoError);
    EXPECT_TRUE(unaskedWatch.expired());
}

TEST(MattingProvider, DestroyedWhileRequestersWaitItCancelsTheirFuture)
{
    std::shared_ptr<EngineFuture> future;
    {
        SharedEngineProvider provider;
        future = provider.provideAsync();
        EXPECT_FALSE(future->isFinished());
    }
    // A future left unfinished would keep its holders waiting for good, so the provider's
    // destructor has to finish it.
    ASSERT_TRUE(future->isFinished());
    EXPECT_EQ(future->error(), Error::Cancelled);
    EXPECT_EQ(future->result(), nullptr);
}

// ----- The initializer

// A provider, a creator with the test's creations and an initializer over them, as the video core makes them.
struct Provision
{
    explicit Provision(EngineParams current = autoAuto) : current(current) {}
    // Held creations would keep the creator waiting.
    ~Provision()
    {
        // A held creation blocks its worker, so this must come before the members are destroyed,
        // also when a failed ASSERT leaves a test early.
        creations.letAllThrough();
        // The initializer works with pointers to the creator and the provider, so it goes while
        // both still exist.
        initializer.reset();
    }

    // Separate from the constructor so that a test can first set failures, hold creations or make
    // a request. The spies exist only after this call.
    void start()
    {
        initializer = std::make_unique<SharedEngineProviderInitializer>(&creator, &provider, current);
        // Attached after the initializer is constructed, so whatever it emits in its constructor
        // for a provider already waiting is not counted.
        finished =
            std::make_unique<QSignalSpy>(initializer.get(), &SharedEngineProviderInitializer::initializationFinished);
        initializing =
            std::make_unique<QSignalSpy>(initializer.get(), &SharedEngineProviderInitializer::initializingChanged);
        currentChanged =
            std::make_unique<QSignalSpy>(initializer.get(), &SharedEngineProviderInitializer::currentChanged);
    }

    // The finished creations' parameters and errors, in order.
    std::vector<std::pair<EngineParams, Error>> outcomes() const
    {
        // The signal carries the parameters first and the error second; clearing the spy restarts
        // this list.
        std::vector<std::pair<EngineParams, Error>> list;
        for (QList<QVariant> const& call : *finished)
            list.emplace_back(call.at(0).value<EngineParams>(), call.at(1).value<Error>());
        return list;
    }

    // A creation is wanted for the live engine: a holder keeps it.
    std::shared_ptr<IEngine> holdEngine()
    {
        // Needs start() first, and creations that are not held, or nothing finishes the request.
        // The request goes when this returns, so the caller must keep the returned proxy or the
        // engine is gone at once.
        std::shared_ptr<EngineFuture> const request = provider.provideAsync();
        EXPECT_TRUE(waitFor([&] { return request->isFinished(); }));
        return request->result();
    }

    // The order of the members matters: the creator is initialized from the context and the
    // creations, and destruction in reverse order removes it before them.
    EngineParams const current;
    core::video::render::CpuContext context;
    Creations creations;
    SharedEngineProvider provider;
    AsyncEngineCreator creator{&context, creations.function()};
    std::unique_ptr<SharedEngineProviderInitializer> initializer;
    std::unique_ptr<QSignalSpy> finished;
    std::unique_ptr<QSignalSpy> initializing;
    std::unique_ptr<QSignalSpy> currentChanged;
};

TEST(MattingInitializer, AWaitingProviderGetsTheCurrentParametersBuiltOnce)
{
    Provision p(autoSpeed);
    // A layer asked before the initializer was there (a scene loaded with its virtual background on).
    std::shared_ptr<EngineFuture> const early = p.provider.provideAsync();
    p.start();
    // No event has been processed yet, so the initializer has to look at the provider's state when
    // it is constructed; the signal for the early request was emitted before it could connect.
    EXPECT_EQ(p.initializer->initializingParams(), autoSpeed);
    EXPECT_TRUE(p.initializer->isInitializing(autoSpeed));
    std::shared_ptr<EngineFuture> const other = p.provider.provideAsync();
    // A request made during the creation joins the same wait, which is why a single creation
    // serves both.
    EXPECT_EQ(other, early);
    ASSERT_TRUE(waitFor([&] { return early->isFinished(); }));
    EXPECT_EQ(p.creations.started(), std::vector<EngineParams>{autoSpeed}) << "one creation for both";
    EXPECT_EQ(p.initializer->currentParams(), autoSpeed);
    EXPECT_EQ(p.initializer->initializingParams(), EngineParams());
    EXPECT_FALSE(p.initializer->isInitializing(autoSpeed));
    EXPECT_EQ(p.outcomes(), (std::vector<std::pair<EngineParams, Error>>{{autoSpeed, Error::NoError}}));
    EXPECT_EQ(p.provider.engineParams(), autoSpeed);
    EXPECT_TRUE(p.initializer->lastErrorText().isEmpty());
}

TEST(MattingInitializer, AChosenEngineTypeThatFailsWhileLayersWaitFallsBackToAuto)
{
    Provision p(iieGpuAuto);
    p.creations.failWith(EngineType::IieGpu, Error::UnsupportedParams, QStringLiteral("not here"));
    p.start();
    std::shared_ptr<EngineFuture> const request = p.provider.provideAsync();
    ASSERT_TRUE(waitFor([&] { return request->isFinished(); }));
    // The failure of the chosen type stays hidden from the layers: the future is left unfinished
    // until the automatic attempt has ended.
    EXPECT_EQ(request->error(), Error::NoError);
    ASSERT_TRUE(request->result()) << "the layers got the automatic engine";
    // Both attempts are announced, in order: {2, 1} fails and {1, 1} succeeds. The fall-back then
    // becomes the current choice.
    EXPECT_EQ(p.outcomes(), (std::vector<std::pair<EngineParams, Error>>{{iieGpuAuto, Error::UnsupportedParams},
                                                                         {autoAuto, Error::NoError}}));
    EXPECT_EQ(p.initializer->currentParams(), autoAuto);
    EXPECT_EQ(p.provider.engineParams(), autoAuto);
    EXPECT_EQ(p.initializer->initializingParams(), EngineParams());
}

TEST(MattingInitializer, WhenAutoFailsTooTheWaitersGetTheErrorAndItsText)
{
    Provision p(mpsQuality);
    p.creations.failWith(EngineType::Mps, Error::UnsupportedDevice, QStringLiteral("mps: no files"));
    p.creations.failWith(EngineType::Auto, Error::UnsupportedDevice, QStringLiteral("auto: no files"));
    p.start();
    std::shared_ptr<EngineFuture> const request = p.provider.provideAsync();
    ASSERT_TRUE(waitFor([&] { return request->isFinished(); }));
    EXPECT_EQ(request->result(), nullptr);
    EXPECT_EQ(request->error(), Error::UnsupportedDevice);
    // The waiters get the text of the last attempt; the first one's "mps: no files" is replaced.
    EXPECT_EQ(request->errorText(), QStringLiteral("auto: no files"));
    EXPECT_EQ(p.initializer->lastErrorText(), QStringLiteral("auto: no files"));
    // Only the engine half falls back: {Mps, Quality} is followed by {Auto, Quality}, so the
    // chosen model is kept.
    EXPECT_EQ(p.outcomes(), (std::vector<std::pair<EngineParams, Error>>{
                                {mpsQuality, Error::UnsupportedDevice},
                                {{EngineType::Auto, ModelType::Quality}, Error::UnsupportedDevice}}));
    // The choice moves to the fall-back only when that has produced an engine.
    EXPECT_EQ(p.initializer->currentParams(), mpsQuality) << "nothing was built";
    EXPECT_EQ(p.currentChanged->count(), 0);
    EXPECT_FALSE(p.provider.isWaitingEngine());
    EXPECT_EQ(p.initializer->initializingParams(), EngineParams());
}

TEST(MattingInitializer, ChoicesWhileAnEngineIsLive)
{
    struct Case
    {
        char const* name;
        std::vector<EngineParams> choices; // made one after the other while the creations are held
        // Leaves out the first engine, which was built for the holder before the choices were
        // made.
        std::vector<EngineParams> started; // the creations that ran
        EngineParams live;                 // the engine the holder has in the end
    };
    Case const cases[] = {
        {"A then B: A's result is dropped, B's shared", {autoSpeed, mpsQuality}, {autoSpeed, mpsQuality}, mpsQuality},
        {"A, B, A again: A's pending result is taken",
         {autoSpeed, mpsQuality, autoSpeed},
         {autoSpeed, mpsQuality},
         autoSpeed},
        {"back to the live engine: nothing is swapped", {autoSpeed, autoAuto}, {autoSpeed}, autoAuto},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Provision p(autoAuto);
        p.start();
        // Must stay held through the whole case: without a holder a switch would only be recorded
        // and nothing would start.
        std::shared_ptr<IEngine> const proxy = p.holdEngine();
        ASSERT_TRUE(proxy);
        // Only now, because holdEngine() needs the first creation to finish.
        p.creations.hold();
        p.finished->clear();
        for (EngineParams const& choice : c.choices)
            p.initializer->switchEngine(choice);
        // One more for the first engine. Choosing A, B, A starts two creations and not three, as
        // the second A finds its creation still running, so the count to reach is 3. The first two
        // cases have both creations held at the same time and therefore need two free workers in
        // the pool.
        ASSERT_TRUE(waitFor([&] { return p.creations.started().size() == c.started.size() + 1; }));
        p.creations.letAllThrough();
        // Ends the workers only; their results still have to reach the initializer through the
        // events pumped next.
        p.creator.waitFinished();
        // The initializing parameters alone would not do: going back to the live engine clears
        // them while the autoSpeed creation is still running, so the running creations are asked
        // about too.
        ASSERT_TRUE(waitFor([&] {
            return !p.initializer->initializingParams().isValid() && !p.initializer->isInitializing(autoSpeed) &&
                   !p.initializer->isInitializing(mpsQuality);
        }));
        // Apart from the first engine's; the creations run side by side, in any order.
        std::vector<EngineParams> started = p.creations.started();
        // Removed before sorting, while the first engine is still certain to be at the front.
        started.erase(started.begin());
        std::vector<EngineParams> expected = c.started;
        std::sort(started.begin(), started.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(started, expected);
        EXPECT_EQ(p.provider.engineParams(), c.live);
        EXPECT_EQ(p.initializer->currentParams(), c.live);
        EXPECT_EQ(p.initializer->initializingParams(), EngineParams());
        // Every engine the holder is handed goes through the same proxy.
        QImage picture(4, 4, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::red);
        EXPECT_TRUE(
            proxy->matte(std::make_shared<core::media::ImageSample>(picture), QRect(0, 0, 4, 4), nullptr, nullptr));
        // Adds up the calls of the engines built with the live parameters. In the last case that
        // is the first engine, {1, 1}; the dropped autoSpeed engine does not count, so a matte
        // sent to it would leave the sum at 0.
        int liveCalls = 0;
        for (auto const& engine : p.creations.built())
            liveCalls += engine->params == c.live ? engine->calls.load() : 0;
        EXPECT_EQ(liveCalls, 1) << "the matte came from the live engine";
    }
}

TEST(MattingInitializer, BackToTheLiveEngineClearsTheInitializingParametersAndDropsThePendingResult)
{
    Provision p(autoAuto);
    p.start();
    std::shared_ptr<IEngine> const proxy = p.holdEngine();
    p.creations.hold();
    p.initializer->switchEngine(autoSpeed);
    EXPECT_EQ(p.initializer->initializingParams(), autoSpeed);
    // Forgets the signal of the first switch, so the count below belongs to the way back alone.
    p.initializing->clear();
    p.initializer->switchEngine(autoAuto);
    EXPECT_EQ(p.initializer->initializingParams(), EngineParams());
    EXPECT_EQ(p.initializing->count(), 1);
    // The two queries differ: initializingParams() tells what is wanted next, isInitializing()
    // whether a creation with these parameters is still under way. Choosing autoSpeed again now
    // could take up the running creation.
    EXPECT_TRUE(p.initializer->isInitializing(autoSpeed)) << "still running: nothing cancels it";
    p.finished->clear();
    p.creations.letAllThrough();
    // A dropped result emits no finished signal, so the end of the creation can only be seen
    // through this query.
    ASSERT_TRUE(waitFor([&] { return !p.initializer->isInitializing(autoSpeed); }));
    EXPECT_EQ(p.finished->count(), 0) << "the dropped result is not announced";
    EXPECT_EQ(p.provider.engineParams(), autoAuto);
    EXPECT_EQ(p.initializer->currentParams(), autoAuto);
}

TEST(MattingInitializer, ASwitchWhileNoEngineIsHeldOnlyRecordsTheChoice)
{
    Provision p(autoAuto);
    p.start();
    p.initializer->switchEngine(mpsQuality);
    // An engine type of None makes the parameters invalid, so this choice is ignored and the
    // following one equals the current choice again.
    p.initializer->switchEngine(EngineParams{EngineType::None, ModelType::Speed});
    p.initializer->switchEngine(mpsQuality);
    EXPECT_EQ(p.currentChanged->count(), 1) << "invalid and equal choices change nothing";
    EXPECT_EQ(p.initializer->currentParams(), mpsQuality);
    EXPECT_EQ(p.initializing->count(), 0);
    // Gives a creation started through a queued call the chance to show itself; without this the
    // check for none could pass too early.
    deliverQueuedCalls();
    EXPECT_TRUE(p.creations.started().empty()) << "no engine is needed now";

    // The next request builds the recorded choice.
    std::shared_ptr<EngineFuture> const request = p.provider.provideAsync();
    ASSERT_TRUE(waitFor([&] { return request->isFinished(); }));
    // One creation, with the recorded choice and not with the autoAuto the initializer was made
    // with.
    EXPECT_EQ(p.creations.started(), std::vector<EngineParams>{mpsQuality});
}

TEST(MattingInitializer, AFailedSwitchOfALiveEngineKeepsTheOldOneWithoutFallingBack)
{
    Provision p(autoAuto);
    p.creations.failWith(EngineType::Mps, Error::CreationFailed, QStringLiteral("An unknown error has occurred."));
    p.start();
    std::shared_ptr<IEngine> const proxy = p.holdEngine();
    // Removes the success of the first engine, so that the failed switch is the only outcome
    // listed.
    p.finished->clear();
    p.initializer->switchEngine(mpsQuality);
    ASSERT_TRUE(waitFor([&] { return p.finished->count() == 1; }));
    // A fall-back might be started from a queued call after the failure is announced, so the queue
    // is emptied before the creations are counted.
    deliverQueuedCalls();
    EXPECT_EQ(p.outcomes(), (std::vector<std::pair<EngineParams, Error>>{{mpsQuality, Error::CreationFailed}}));
    EXPECT_EQ(p.initializer->lastErrorText(), QStringLiteral("An unknown error has occurred."));
    EXPECT_EQ(p.provider.engineParams(), autoAuto);
    // The choice agrees with the live engine again after the failure, whereas without a live
    // engine a failed choice stays current.
    EXPECT_EQ(p.initializer->currentParams(), autoAuto);
    EXPECT_EQ(p.initializer->initializingParams(), EngineParams());
    // The first engine and the failed one. Falling back serves waiting requesters, and here the
    // holder still has a working engine.
    EXPECT_EQ(p.creations.started().size(), 2u) << "no fall-back while nobody waits";
}

TEST(MattingInitializer, DestroyedWithCreationsUnderWayItDropsThem)
{
    Provision p(autoAuto);
    p.creations.hold();
    p.start();
    std::shared_ptr<EngineFuture> const request = p.provider.provideAsync();
    // The creation has to be running before the initializer goes; one not yet started would not
    // test a late result.
    ASSERT_TRUE(waitFor([&] { return p.creations.started().size() == 1; }));
    p.initializer.reset();
    p.creations.letAllThrough();
    p.creator.waitFinished();
    // Delivers whatever the finished creation may have queued, so a call into the destroyed
    // initializer would show itself here.
    deliverQueuedCalls();
    EXPECT_FALSE(request->isFinished()) << "nobody delivers the result";
    // Only the provider's own destruction cancels the request. Until then it goes on waiting, and
    // a new initializer over the same provider would find it waiting, as in the test with the
    // early request.
    EXPECT_TRUE(p.provider.isWaitingEngine());
}

} // namespace provision_test
