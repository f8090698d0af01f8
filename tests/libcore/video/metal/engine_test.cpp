// The Vulkan back-end's engine on lavapipe: which device it takes, the context and its queue, the logging of failed
// command buffers, and the shader functions the build compiles into the program.

#include "libcore/video/metal/command_queue.h"
#include "libcore/video/metal/library.h"
#include "libcore/video/metal/render_engine.h"
#include "platform/metal/command_buffer.h"
#include "platform/metal/device.h"
#include "platform/metal/device_list.h"
#include "platform/metal/pipeline.h"
#include "platform/metal/resources.h"

#include "tests/libcore/video/metal/engine_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Everything in a namespace of its own: the test program is built in unity batches.
namespace metal_engine_test {

using core::video::metal::CommandQueue;
using core::video::metal::Library;
using core::video::metal::RenderContext;
using core::video::metal::RenderDevice;
using core::video::metal::RenderEngine;
using core::video::metal::Vendor;
using platform::metal::DeviceDescription;
using platform::metal::DeviceType;
using test_support::LogRecord;

// Level and module must match exactly, and the text is not looked at. A test can so pin how many
// records there are without depending on their wording.
std::size_t countWhere(std::vector<LogRecord> const& records, std::string const& level, std::string const& module)
{
    return std::size_t(std::count_if(records.begin(), records.end(), [&](LogRecord const& record) {
        return record.level == level && record.module == module;
    }));
}

// The name of the device the back-end takes when none is named.
QString defaultDeviceName()
{
    // The name is read from the back-end's own list, so the tests hold on whatever machine they
    // run. The result is empty when no device is marked as default, and callers assert on that
    // before they use it.
    for (RenderDevice const& device : core::video::metal::renderDeviceList()) {
        if (device.isDefault)
            return device.name;
    }
    return {};
}

// Sets an environment variable for a scope, and puts back what was there.
class ScopedEnvironment
{
public:
    // Only the pointer to the name is kept, so the string must outlive the object; a literal does.
    // The environment belongs to the whole process, so while the object lives the value is seen
    // outside the scope too.
    ScopedEnvironment(char const* name, char const* value) : m_name(name)
    {
        // The old value is copied before setenv runs, because the memory getenv points to may be
        // changed by it.
        if (char const* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnvironment()
    {
        // A variable that was not set is removed again rather than set to an empty string, since a
        // reader can tell the two apart.
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    char const* const m_name;
    // Empty when the variable did not exist before; a variable that existed with an empty value is
    // held as an empty string.
    std::optional<std::string> m_old;
};

TEST(EngineDevices, VendorByACaseInsensitiveSearchOfTheName)
{
    struct Case
    {
        char const* name;
        Vendor vendor;
    };
    // The names cover both spellings that lead to Amd, upper and lower case for Nvidia, and two
    // ways to end at Other: a name with no known vendor in it, and an empty one.
    Case const cases[] = {
        {"AMD Radeon Pro 5500M", Vendor::Amd},
        {"Apple M1", Vendor::Other},
        {"NVIDIA GeForce RTX 3060", Vendor::Nvidia},
        {"nvidia quadro", Vendor::Nvidia},
        {"Intel(R) UHD Graphics 630", Vendor::Intel},
        {"ATI Radeon HD 5770", Vendor::Amd},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", Vendor::Other},
        {"", Vendor::Other},
        // NVIDIA is looked for before the others.
        {"NVIDIA on an Intel board", Vendor::Nvidia},
    };
    for (Case const& c : cases)
        EXPECT_EQ(core::video::metal::vendorFromDevice(QString::fromLatin1(c.name)), c.vendor) << c.name;
}

TEST(EngineDevices, TheListMarksTheDeviceTheEngineTakesByDefault)
{
    // Builds a description with just a name, a type and the supported flag; the other fields keep
    // their defaults. A case names the flag only where the device is to be passed over.
    auto const device = [](char const* name, DeviceType type, bool supported = true) {
        DeviceDescription description;
        description.name = QString::fromLatin1(name);
        description.type = type;
        description.supported = supported;
        return description;
    };
    struct Case
    {
        char const* title;
        std::vector<DeviceDescription> devices;
        // One flag for each entry of devices, in the same order. The loop below indexes it by the
        // device's position, so a new case must keep the two equally long.
        std::vector<bool> defaults;
    };
    // Between two supported GPUs the order in the list decides, not the kind: in the third case
    // the integrated Intel at index 1 is marked, though a discrete AMD follows at index 2. A CPU
    // rasteriser is marked only where no supported GPU is listed, even when it comes first.
    Case const cases[] = {
        {"no device", {}, {}},
        {"a CPU rasteriser alone", {device("llvmpipe", DeviceType::Cpu)}, {true}},
        {"two GPUs and a rasteriser: the first GPU",
         {device("llvmpipe", DeviceType::Cpu), device("Intel UHD 630", DeviceType::IntegratedGpu),
          device("AMD Radeon Pro 5500M", DeviceType::DiscreteGpu)},
         {false, true, false}},
        {"a GPU without Vulkan 1.3 is passed over",
         {device("Old GPU", DeviceType::DiscreteGpu, false), device("llvmpipe", DeviceType::Cpu)}, {false, true}},
        {"nothing supported: no default",
         {device("Old GPU", DeviceType::DiscreteGpu, false), device("Old rasteriser", DeviceType::Cpu, false)},
         {false, false}},
        {"two cards of one model: both carry the name the engine is given",
         {device("AMD Radeon Pro 5500M", DeviceType::DiscreteGpu),
          device("AMD Radeon Pro 5500M", DeviceType::DiscreteGpu)},
         {true, true}},
    };
    for (Case const& c : cases) {
        std::vector<RenderDevice> const listed = core::video::metal::renderDevicesOf(c.devices);
        // This has to stop the test rather than just note a failure, because the loop uses one
        // index for both lists.
        ASSERT_EQ(listed.size(), c.devices.size()) << c.title;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            EXPECT_EQ(listed[i].name, c.devices[i].name) << c.title;
            EXPECT_EQ(listed[i].isDefault, c.defaults[i]) << c.title << ", device " << i;
            EXPECT_FALSE(listed[i].isRemovable) << c.title;
        }
    }
}

// This counts on the default device having a name of its own on the machine: two cards of one name
// would both be marked, as the last case of the test above shows.
TEST(EngineDevices, TheSystemListHasExactlyOneDefault)
{
    std::vector<RenderDevice> const devices = core::video::metal::renderDeviceList();
    ASSERT_FALSE(devices.empty());
    EXPECT_EQ(std::count_if(devices.begin(), devices.end(), [](RenderDevice const& d) { return d.isDefault; }), 1);
}

TEST(EngineDevices, AnEmptyOrExactNameTakesItsDeviceWithoutAWarning)
{
    QString const name = defaultDeviceName();
    ASSERT_FALSE(name.isEmpty());
    // A null string asks for no device in particular, and the exact name asks for the same device
    // outright. Both have to end at the same engine.
    for (QString const& asked : {QString(), name}) {
        std::unique_ptr<core::video::render::IEngine> engine;
        // The engine is declared outside the lambda so that it outlives the capture and can be
        // examined afterwards.
        auto const records = test_support::recordsLoggedBy([&] { engine = core::video::metal::createRenderEngine(asked); });
        ASSERT_TRUE(engine) << asked.toStdString();
        EXPECT_EQ(engine->type(), core::video::render::Type::Metal);
        EXPECT_EQ(static_cast<RenderEngine*>(engine.get())->device()->description().name, name);
        EXPECT_EQ(countWhere(records, "WARNING", "vulkan"), 0u) << asked.toStdString();
        EXPECT_EQ(test_support::countText(records, "Video core: created metal::RenderEngine with device '" +
                                                       name.toStdString() + "'"),
                  1u);
    }
}

TEST(EngineDevices, ANameInAnotherLetterCaseIsNotFoundAndTheDefaultIsTaken)
{
    QString const name = defaultDeviceName();
    // Takes whichever form differs from the real name: "llvmpipe" becomes "LLVMPIPE", while a name
    // already in capitals is turned to lower case. A name without letters has no other form, and
    // the assertion below then stops the test.
    QString const asked = name.toUpper() == name ? name.toLower() : name.toUpper();
    ASSERT_NE(asked, name);
    std::unique_ptr<core::video::render::IEngine> engine;
    auto const records = test_support::recordsLoggedBy([&] { engine = core::video::metal::createRenderEngine(asked); });
    ASSERT_TRUE(engine);
    EXPECT_EQ(static_cast<RenderEngine*>(engine.get())->device()->description().name, name);
    // Together with the text count below, this shows that the message about the name is the only
    // warning from that module.
    EXPECT_EQ(countWhere(records, "WARNING", "vulkan"), 1u);
    EXPECT_EQ(test_support::countText(records, "core::video::metal::createRenderEngine: device '" +
                                                   asked.toStdString() + "' not found, using default"),
              1u);
}

TEST(EngineDevices, WithoutADriverThereIsNoEngineAndTheReasonIsLogged)
{
    std::unique_ptr<core::video::render::IEngine> engine;
    std::vector<RenderDevice> devices;
    auto const records = test_support::recordsLoggedBy([&] {
        // The Vulkan loader takes its drivers from VK_DRIVER_FILES, and older loaders know only
        // VK_ICD_FILENAMES. Both point to a file that does not exist, so neither kind of loader
        // finds a driver. They are put back when the lambda ends, before later tests need a
        // device.
        ScopedEnvironment const drivers("VK_DRIVER_FILES", "/nonexistent/vz_no_driver.json");
        ScopedEnvironment const icds("VK_ICD_FILENAMES", "/nonexistent/vz_no_driver.json");
        engine = core::video::metal::createRenderEngine(QString());
        devices = core::video::metal::renderDeviceList();
    });
    EXPECT_FALSE(engine);
    EXPECT_TRUE(devices.empty());
    // The one error stands for both calls in the capture: making the engine and listing the
    // devices do not log one each.
    EXPECT_EQ(countWhere(records, "ERROR", "vulkan"), 1u);
}

using EngineContext = metal_engine_fixture::DeviceTest;
using EngineLibrary = metal_engine_fixture::DeviceTest;

TEST_F(EngineContext, AContextOfAnyAdapterIsTheOneAdapter)
{
    // Engine and context are locals of the test body, so they are gone before the fixture's
    // destructor compares the device's use count with its baseline. The context is declared later
    // and so is destroyed before the engine it points back to.
    RenderEngine engine(m_device);
    EXPECT_EQ(engine.mainAdapterId(), 0);
    // The number asked for is not kept: 7 goes in, and the context reports adapter 0 below.
    std::shared_ptr<core::video::render::IContext> const context = engine.createContext(7);
    ASSERT_TRUE(context);
    auto* const metal = dynamic_cast<RenderContext*>(context.get());
    ASSERT_TRUE(metal);
    EXPECT_EQ(context->adapterId(), 0);
    EXPECT_EQ(metal->mainAdapterId(), 0);
    EXPECT_EQ(context->type(), core::video::render::Type::Metal);
    EXPECT_TRUE(context->isGpuAccelerated());
    EXPECT_TRUE(context->isHealthy());
    EXPECT_EQ(metal->engine(), &engine);
    EXPECT_EQ(metal->device(), engine.device());
    ASSERT_TRUE(context->factory());
    // Two calls must give the same object, so the factory is held by the context and not made anew
    // on each call.
    EXPECT_EQ(context->factory(), context->factory());
    EXPECT_EQ(context->factory()->context(), context.get());
}

TEST_F(EngineContext, TheQueueAndTheLibraryAreMadeOnceForAllThreads)
{
    // Neither the queue nor the library is asked for before the threads start, so their first
    // calls can meet.
    RenderEngine engine(m_device);
    auto const context = engine.createContext(0);
    auto* const metal = static_cast<RenderContext*>(context.get());

    constexpr int kThreads = 8;
    std::array<std::shared_ptr<CommandQueue>, kThreads> queues;
    std::array<Library*, kThreads> libraries{};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run. Each thread writes only its own slot of the two arrays, which is why they need no
        // lock.
        threads.emplace_back([&, i] {
            queues[std::size_t(i)] = metal->commandQueue();
            libraries[std::size_t(i)] = engine.library();
        });
    }
    // The arrays may be read only after the joins, which make the threads' writes visible here.
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < kThreads; ++i) {
        // Null is checked separately, since eight null pointers would also compare equal.
        EXPECT_TRUE(queues[std::size_t(i)]);
        EXPECT_EQ(queues[std::size_t(i)], queues[0]);
        EXPECT_TRUE(libraries[std::size_t(i)]);
        EXPECT_EQ(libraries[std::size_t(i)], libraries[0]);
    }
    // Another context has a queue of its own.
    auto const other = engine.createContext(0);
    // The first queue is still held by the array, so the second cannot happen to get the same
    // address.
    EXPECT_NE(static_cast<RenderContext*>(other.get())->commandQueue(), queues[0]);
}

TEST_F(EngineContext, AFailedSubmitIsLoggedOnceUnderMetalCommands)
{
    auto const& device = m_device;
    CommandQueue const queue(device);
    auto const records = test_support::recordsLoggedBy([&] {
        // A buffer that succeeds goes first, inside the same capture: the count of one below then
        // also shows that success logs no error.
        auto fine = queue.createBuffer();
        fine->commit();
        EXPECT_TRUE(fine->waitUntilCompleted(std::chrono::seconds(10)));

        // Set only once the good buffer has completed, so that the failure falls on the next one.
        device->failNextSubmit(VK_ERROR_UNKNOWN);
        auto failing = queue.createBuffer();
        failing->commit();
        // True means that the buffer has ended, not that it succeeded, so the status is checked as
        // well.
        EXPECT_TRUE(failing->waitUntilCompleted(std::chrono::seconds(10)));
        EXPECT_EQ(failing->status(), platform::metal::CommandStatus::Error);
        // Waits inside the capture, so that work still ending on the device is over before the
        // records are counted.
        device->waitIdle();
    });
    EXPECT_EQ(countWhere(records, "ERROR", "metal_commands"), 1u);
    // A failed submit is no lost device.
    EXPECT_TRUE(device->isHealthy());
}

// --- The shader functions ---

// Runs the function over a 4 x 4 RGBA8 storage image with the colour as its bytes, and gives the first pixel.
QByteArray fillWith(platform::metal::ShaderFunction const& function, std::array<float, 4> const& color)
{
    // This is the same shared device the fixture holds as m_device. The function passed in must
    // come from a library on that device, as a Vulkan shader module can be used only with the
    // device that made it.
    auto const device = metal_engine_fixture::device();
    QString why;
    auto const pipeline = platform::metal::ComputePipeline::create(device, function, &why);
    if (!pipeline) {
        ADD_FAILURE() << why.toStdString();
        // The empty result also fails the caller's comparison, which expects four bytes.
        return {};
    }
    auto const image = platform::metal::Image::create(device, QSize(4, 4), platform::metal::PixelFormat::RGBA8,
                                                      platform::metal::ImageStorage, &why);
    if (!image) {
        ADD_FAILURE() << why.toStdString();
        return {};
    }
    auto buffer = device->createCommandBuffer();
    {
        auto encoder = buffer->beginCompute();
        encoder.setPipeline(pipeline);
        // The parameter is a reference to a std::array, so sizeof gives the 16 bytes of the four
        // floats and not the size of a pointer.
        encoder.setBytes(0, color.data(), sizeof color);
        encoder.setTexture(0, image);
        // This single dispatch has to reach all sixteen pixels; the loop over the bytes further
        // down would show any it left out.
        encoder.dispatch(1, 1);
        // The encoder is ended before the buffer is committed, and its scope closes there too, so
        // no recording is open at the commit.
        encoder.end();
    }
    buffer->commit();
    EXPECT_TRUE(buffer->waitUntilCompleted(std::chrono::seconds(10)));
    // The read-back commits a command buffer of its own, so the fill is waited for first.
    QByteArray const pixels = metal_engine_fixture::readBack(image);
    // Every pixel alike.
    for (int i = 4; i < pixels.size(); i += 4)
        EXPECT_EQ(pixels.mid(i, 4), pixels.left(4)) << "pixel " << i / 4;
    return pixels.left(4);
}

QByteArray rgba(int r, int g, int b, int a)
{
    // Values above 127 may turn negative as char, but the byte stays the same: 153 is stored as
    // 0x99 either way.
    char const bytes[] = {char(r), char(g), char(b), char(a)};
    // The length is given because a colour may contain zero bytes. Without it the bytes would be
    // read as a C string, and rgba(0, 153, 255, 255) would come out empty.
    return QByteArray(bytes, 4);
}

TEST_F(EngineLibrary, TheBuiltFunctionsAndTheirVariantsRun)
{
    RenderEngine engine(m_device);
    Library* const library = engine.library();
    ASSERT_TRUE(library->isValid());
    auto const plain = library->function(QStringLiteral("clearTestShader"));
    auto const red = library->function(QStringLiteral("clearTestShaderRed"));
    ASSERT_TRUE(plain);
    ASSERT_TRUE(red);
    EXPECT_EQ(plain.entryPoint, "main");
    // Asked again: the same module.
    EXPECT_EQ(library->function(QStringLiteral("clearTestShader")).module, plain.module);

    // Each float is scaled to a byte by 255: 0.0 gives 0, 0.6 gives 153 and 1.0 gives 255.
    EXPECT_EQ(fillWith(plain, {0.0f, 0.6f, 1.0f, 1.0f}), rgba(0, 153, 255, 255));
    // The variant's define wins over the bytes.
    EXPECT_EQ(fillWith(red, {0.0f, 0.6f, 1.0f, 1.0f}), rgba(255, 0, 0, 255));
}

QByteArray builtModule(QString const& name)
{
    QFile file(QStringLiteral(":/shaders/vulkan/") + name + QStringLiteral(".spv"));
    // An ASSERT cannot be used in a function that returns a value. When the file does not open,
    // the result is empty, and a caller that depends on the bytes has to check for that.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

void writeFile(std::filesystem::path const& path, QByteArray const& bytes)
{
    // The file is closed when this object goes out of scope, so the bytes are written out by the
    // time a Library looks for them.
    QFile file(QString::fromStdString(path.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST_F(EngineLibrary, AFunctionThatIsNotThereIsEmptyAndLoggedOnce)
{
    QByteArray const module = builtModule(QStringLiteral("clearTestShader"));
    ASSERT_FALSE(module.isEmpty());
    // Taken from the module before it is damaged, so the manifest line for the damaged copy
    // carries the digest of the good one.
    QByteArray const digest = QCryptographicHash::hash(module, QCryptographicHash::Sha256).toHex();
    QByteArray damaged = module;
    // One byte in the middle is changed and the length stays the same. An exclusive or with a
    // non-zero value cannot leave the byte as it was, so the digest is certain to differ.
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x5a);

    struct Case
    {
        char const* title;
        // A line holds the function's name, a space and the SHA-256 digest of its module in
        // hexadecimal.
        QByteArray manifest;
        // With no value, the module file is not written at all.
        std::optional<QByteArray> file;
        bool found;
    };
    Case const cases[] = {
        {"the module as built", "f " + digest + "\n", module, true},
        {"a damaged module", "f " + digest + "\n", damaged, false},
        {"a module the manifest gives another digest",
         "f " + QCryptographicHash::hash("other", QCryptographicHash::Sha256).toHex() + "\n", module, false},
        {"a listed module that is missing", "f " + digest + "\n", std::nullopt, false},
        {"a module the manifest does not list", "g " + digest + "\n", module, false},
        {"a manifest line without a digest", "f\n", module, false},
    };
    for (Case const& c : cases) {
        // A new folder for each case, so no module file is left over from the case before, which
        // matters for the one where it is missing.
        test_support::TempFolder folder;
        writeFile(folder.path() / "manifest.txt", c.manifest);
        if (c.file)
            writeFile(folder.path() / "f.spv", *c.file);
        Library const library(m_device, QString::fromStdString(folder.str()));
        // Valid in all six cases, even with a line that lacks its digest: a bad entry costs the
        // function it names, not the library.
        EXPECT_TRUE(library.isValid()) << c.title;
        auto const records = test_support::recordsLoggedBy([&] {
            EXPECT_EQ(bool(library.function(QStringLiteral("f"))), c.found) << c.title;
            // The second request must give the same answer without a second record; the count
            // below covers both requests.
            EXPECT_EQ(bool(library.function(QStringLiteral("f"))), c.found) << c.title;
        });
        EXPECT_EQ(countWhere(records, "ERROR", "vulkan"), c.found ? 0u : 1u) << c.title;
    }
}

TEST_F(EngineLibrary, AFolderWithoutAManifestHasNoFunctions)
{
    test_support::TempFolder folder;
    // The module itself is good and lies under its usual name, so the manifest is the only thing
    // the folder lacks.
    writeFile(folder.path() / "clearTestShader.spv", builtModule(QStringLiteral("clearTestShader")));
    // Being optional, the library can be constructed inside the capture, which then holds errors
    // from its construction as well as from the request, and it is still there to be examined
    // afterwards.
    std::optional<Library> library;
    auto const records = test_support::recordsLoggedBy([&] {
        library.emplace(m_device, QString::fromStdString(folder.str()));
        EXPECT_FALSE(library->function(QStringLiteral("clearTestShader")));
    });
    EXPECT_FALSE(library->isValid());
    // At least one, because the construction and the request may each log an error; the test does
    // not fix which of them does.
    EXPECT_GE(countWhere(records, "ERROR", "vulkan"), 1u);
}

TEST_F(EngineLibrary, AnUnknownBuiltInNameIsEmptyAndLoggedOnce)
{
    RenderEngine engine(m_device);
    // The engine's library is also first asked for in here, so the single error counted below
    // leaves no room for one from setting it up.
    auto const records = test_support::recordsLoggedBy([&] {
        EXPECT_FALSE(engine.library()->function(QStringLiteral("noSuchFunction")));
        EXPECT_FALSE(engine.library()->function(QStringLiteral("noSuchFunction")));
    });
    EXPECT_EQ(countWhere(records, "ERROR", "vulkan"), 1u);
}

} // namespace metal_engine_test
