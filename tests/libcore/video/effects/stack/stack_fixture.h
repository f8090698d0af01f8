#pragma once

// Stacks on the real settings store, with real vzv2 packages (python3's zipfile) added to a running catalogue on
// the test's real state database and effects folder; the effects are built by each stack's own factory thread and
// arrive through the test thread's event loop.

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/effects/abstract_effect.h"
#include "libcore/video/effects/dependency_resolver.h"
#include "libcore/video/effects/stack.h"
#include "tests/libcore/video/effects/explorer/explorer_fixture.h"
#include "tests/support/eventually.h"

#include <QColor>
#include <QImage>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace stack_fixture {

using core::video::effects::AbstractEffect;
using core::video::effects::EffectHash;
using core::video::effects::Stack;

QColor const ground(10, 20, 30);

// One package: its type word, subcategory, properties.json (empty: none) and the colour of its square picture.
struct Spec
{
    std::string name;
    std::string type = "object";
    std::string properties = {};
    QColor color = Qt::red;
    std::string subcategory = "Objects";
};

inline std::string placed(double x, double y, double w, double h)
{
    return "{\"position\": [" + std::to_string(x) + ", " + std::to_string(y) + "], \"size\": [" + std::to_string(w) +
           ", " + std::to_string(h) + "]}";
}

// A lower third over the bottom quarter of the frame, half of the frame wide on a square frame.
inline std::string const lowerThird = R"({"canvas_aspect": 1.0, "position": [0.0, 0.75], "size": [0.5, 0.25]})";

inline QImage frame(int side = 200)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    return image;
}

inline QColor at(QImage const& image, double x, double y)
{
    return image.pixelColor(static_cast<int>(x * image.width()), static_cast<int>(y * image.height()));
}

inline bool near(QColor const& a, QColor const& b, int tolerance = 4)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// A settings object read back as it is stored.
class Stored : public core::AppSettingsObject
{
public:
    explicit Stored(int id) { load(id); }
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }
};

// Every signal of a stack as one line, in the order emitted (all on the test's thread).
class StackSignals
{
public:
    explicit StackSignals(Stack& stack)
    {
        using core::video::effects::IStack;
        QObject::connect(&stack, &IStack::itemAdded, &m_context, [this](int id, int index, EffectHash const& hash) {
            m_lines.push_back("added " + std::to_string(id) + " " + std::to_string(index) + " " +
                              explorer_test::hex(hash));
        });
        QObject::connect(&stack, &IStack::itemRemoved, &m_context, [this](int id, EffectHash const& hash) {
            m_lines.push_back("removed " + std::to_string(id) + " " + explorer_test::hex(hash));
        });
        QObject::connect(&stack, &IStack::itemEnabled, &m_context, [this](int id, bool on) {
            m_lines.push_back("enabled " + std::to_string(id) + " " + (on ? "1" : "0"));
        });
        QObject::connect(&stack, &IStack::itemPositionChanged, &m_context, [this](int id, int index) {
            m_lines.push_back("moved " + std::to_string(id) + " " + std::to_string(index));
        });
        QObject::connect(&stack, &IStack::effectWasNotInsert, &m_context, [this](EffectHash const& hash) {
            m_lines.push_back("notInserted " + explorer_test::hex(hash));
        });
    }

    std::vector<std::string> take()
    {
        std::vector<std::string> lines;
        lines.swap(m_lines);
        return lines;
    }

private:
    QObject m_context;
    std::vector<std::string> m_lines;
};

inline std::string line(char const* what, int a, int b)
{
    return std::string(what) + " " + std::to_string(a) + " " + std::to_string(b);
}

inline std::string line(char const* what, int id, EffectHash const& hash)
{
    return std::string(what) + " " + std::to_string(id) + " " + explorer_test::hex(hash);
}

inline std::string added(int id, int index, EffectHash const& hash)
{
    return "added " + std::to_string(id) + " " + std::to_string(index) + " " + explorer_test::hex(hash);
}

// The hashes of the stack's items in list order.
inline std::vector<EffectHash> order(Stack const& stack)
{
    std::vector<EffectHash> hashes;
    for (int i = 0; i < stack.count(); ++i)
        hashes.push_back(stack.effectAt(i));
    return hashes;
}

// Waits until every item of the stack has its effect.
inline bool arrived(Stack const& stack, int count)
{
    return test_support::eventuallyRunningEvents(
        [&] { return stack.count() == count && stack.effects().size() == count; }, 20000);
}

// The catalogue runs on the test's home; the landmark model is nowhere, so face masks miss a dependency.
class StackTest : public explorer_test::CatalogueTest
{
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        explorer = startSettled();
        explorer->dependencyResolver()->setSystemModelPath(explorer_test::qs(scratch() / "no_model.dat"));
    }

    // The packages, made by one run of python3 and added to the running catalogue through its own add.
    std::vector<EffectHash> add(std::vector<Spec> const& specs)
    {
        QByteArray const thumbnail = effects_test::imageBytes(effects_test::filledImage(8, 6, Qt::red), "PNG");
        std::vector<effects_test::Archive> archives;
        for (Spec const& spec : specs) {
            std::string const json =
                "{\"version\": \"2\", \"name\": " + explorer_test::jsonString(spec.name) +
                ", \"author\": \"Jane\", \"subcategory\": " + explorer_test::jsonString(spec.subcategory) +
                ", \"time\": \"4.7.2021\", \"type\": " + explorer_test::jsonString(spec.type) +
                ", \"salt\": " + explorer_test::jsonString(spec.name) + "}";
            effects_test::Archive archive{
                scratch() / (spec.name + ".vzv"),
                {{"effect.json", QByteArray::fromStdString(json)}, {"images/thumbnail/small.jpg", thumbnail}}};
            if (spec.type != "face_modifications")
                archive.members.push_back(
                    {"images/main/picture.png",
                     effects_test::imageBytes(effects_test::filledImage(64, 64, spec.color), "PNG")});
            if (!spec.properties.empty())
                archive.members.push_back({"properties.json", QByteArray::fromStdString(spec.properties)});
            archives.push_back(archive);
        }
        effects_test::makeZips(archives);
        std::vector<EffectHash> hashes;
        for (auto const& archive : archives) {
            hashes.push_back(explorer_test::hashOf(QByteArray::fromStdString(test_support::fileBytes(archive.path))));
            explorer->addEffect(explorer_test::qs(archive.path));
        }
        settle();
        for (std::size_t i = 0; i < hashes.size(); ++i)
            EXPECT_FALSE(explorer->effectPath(hashes[i]).isEmpty()) << specs[i].name;
        return hashes;
    }

    EffectHash addOne(Spec const& spec) { return add(std::vector<Spec>{spec}).front(); }

    // A stack with a settings object of its own.
    static std::unique_ptr<Stack> boundStack()
    {
        auto stack = std::make_unique<Stack>(nullptr);
        stack->initIntoSettings();
        return stack;
    }

    core::video::effects::Explorer* explorer = nullptr;
};

} // namespace stack_fixture
