/*
 * Tests how ThemeIcons reads its table, with small tables written in the tests taking the place of
 * the built-in one. FixtureTable withdraws the compiled-in resource, has rcc build a replacement
 * at the same resource path and puts the built-in one back when it is destroyed. A ThemeIcons
 * object is therefore made after the fixture and used while the fixture lives. The cases cover the
 * filling of missing visual states, elements of a wrong type, unusable tables and copies.
 */
#include "ui/common/theme/theme_icons.h"

#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QResource>
#include <QTemporaryDir>

#include <vector>

VZ_USE_TEST_MAIN(core_application);

using ui::common::theme::IconStatePaths;
using ui::common::theme::ThemeIcons;

// The built-in table is compiled into the program; a fixture table takes its place for the time of a test.
static void withdrawBuiltInThemes()
{
    // The Qt macro declares a function of the global namespace, so it cannot be used inside a
    // namespace. That is why this helper and the next are static functions above the unnamed
    // namespace.
    Q_CLEANUP_RESOURCE(vezmora_themes);
}

static void restoreBuiltInThemes()
{
    Q_INIT_RESOURCE(vezmora_themes);
}

namespace {

// Compiles the contents into a resource set holding ":/themes/icons.json" (nothing at all for a null array) and
// registers it instead of the built-in one while it lives.
class FixtureTable
{
public:
    explicit FixtureTable(QByteArray const& contents)
    {
        // Comes first, since both tables would answer to the same resource path.
        withdrawBuiltInThemes();
        // Null and empty differ: a null array stops here and leaves no table at all, while an
        // empty one goes on and registers a file of zero bytes. On this path m_rcc stays empty,
        // which tells the destructor that there is nothing to unregister.
        if (contents.isNull())
            return;
        QDir const dir(m_dir.path());
        QFile json(dir.filePath("icons.json"));
        json.open(QIODevice::WriteOnly);
        json.write(contents);
        // Closing flushes the contents to disk before rcc, a separate process, reads them.
        json.close();
        QFile qrc(dir.filePath("fixture.qrc"));
        qrc.open(QIODevice::WriteOnly);
        // rcc looks for icons.json relative to the qrc file, so both are written to the same
        // folder.
        qrc.write("<RCC><qresource prefix=\"/themes\"><file>icons.json</file></qresource></RCC>\n");
        qrc.close();
        m_rcc = dir.filePath("fixture.rcc");
        QProcess rcc;
        rcc.start(qEnvironmentVariable("VZ_RCC_PROGRAM"), {"-binary", qrc.fileName(), "-o", m_rcc});
        EXPECT_TRUE(rcc.waitForFinished(30000));
        EXPECT_EQ(rcc.exitCode(), 0) << rcc.readAllStandardError().toStdString();
        EXPECT_TRUE(QResource::registerResource(m_rcc));
    }

    ~FixtureTable()
    {
        // The temporary folder is a member and is removed only after this body, so the rcc file
        // still exists while it is being unregistered.
        if (!m_rcc.isEmpty())
            QResource::unregisterResource(m_rcc);
        restoreBuiltInThemes();
    }

private:
    QTemporaryDir m_dir;
    QString m_rcc;
};

std::vector<QString> paths(IconStatePaths const& state)
{
    // Keeps the order of the expected lists, so one comparison covers all four paths.
    return {state.normal, state.hover, state.pressed, state.disabled};
}

} // namespace

TEST(ThemeIcons, ElementsFillTheirFourVisualStates)
{
    FixtureTable const table(R"({"icons": {
        "string": ["a.svg"],
        "normal": [{"normal": "n.svg"}],
        "normal_hover": [{"normal": "n.svg", "hover": "h.svg"}],
        "normal_pressed": [{"normal": "n.svg", "pressed": "p.svg"}],
        "hover_only": [{"hover": "h.svg"}],
        "all": [{"normal": "n.svg", "hover": "h.svg", "pressed": "p.svg", "disabled": "d.svg"}],
        "disable_word": [{"normal": "n.svg", "disable": "d.svg"}],
        "not_strings": [{"normal": "n.svg", "hover": 5, "pressed": null, "disabled": ["d.svg"]}],
        "empty_object": [{}],
        "nested/folder": ["x/y/z.svg"]
    }})");
    struct Case
    {
        char const* key;
        std::vector<QString> paths; // normal, hover, pressed, disabled
    };
    // A missing hover falls back to normal, a missing pressed to hover and then to normal, and a
    // missing disabled to normal alone. hover_only thus leaves normal and disabled empty. A value
    // that is not a string counts as missing.
    Case const cases[] = {
        {"string", {"a.svg", "a.svg", "a.svg", "a.svg"}},
        {"normal", {"n.svg", "n.svg", "n.svg", "n.svg"}},
        {"normal_hover", {"n.svg", "h.svg", "h.svg", "n.svg"}},
        {"normal_pressed", {"n.svg", "n.svg", "p.svg", "n.svg"}},
        {"hover_only", {"", "h.svg", "h.svg", ""}},
        {"all", {"n.svg", "h.svg", "p.svg", "d.svg"}},
        // The colour keys' word "disable" is not the table's.
        {"disable_word", {"n.svg", "n.svg", "n.svg", "n.svg"}},
        {"not_strings", {"n.svg", "n.svg", "n.svg", "n.svg"}},
        {"empty_object", {"", "", "", ""}},
        {"nested/folder", {"x/y/z.svg", "x/y/z.svg", "x/y/z.svg", "x/y/z.svg"}},
    };
    ThemeIcons const icons;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.key);
        QList<IconStatePaths> const states = icons.iconPaths(c.key);
        ASSERT_EQ(states.size(), 1);
        EXPECT_EQ(paths(states[0]), c.paths);
    }
}

TEST(ThemeIcons, ElementsOfOtherTypesKeepTheirPlaceWithEmptyPaths)
{
    FixtureTable const table(R"({"icons": {
        "mixed": [7, "one.svg", null, ["x.svg"], {"normal": "four.svg"}, true],
        "empty": [],
        "string_value": "a.svg",
        "object_value": {"normal": "a.svg"},
        "number_value": 3
    }})");
    ThemeIcons const icons;
    QList<IconStatePaths> const mixed = icons.iconPaths("mixed");
    ASSERT_EQ(mixed.size(), 6);
    // Four null strings. QString compares null and empty as equal, so either form matches.
    std::vector<QString> const none(4);
    EXPECT_EQ(paths(mixed[0]), none);
    EXPECT_EQ(paths(mixed[1]), std::vector<QString>(4, "one.svg"));
    EXPECT_EQ(paths(mixed[2]), none);
    EXPECT_EQ(paths(mixed[3]), none);
    EXPECT_EQ(paths(mixed[4]), std::vector<QString>(4, "four.svg"));
    EXPECT_EQ(paths(mixed[5]), none);

    // The value of a key has to be an array: a bare string or object is not taken as a list of
    // one.
    for (char const* key : {"empty", "string_value", "object_value", "number_value", "unknown", ""})
        EXPECT_TRUE(icons.iconPaths(key).isEmpty()) << key;
}

TEST(ThemeIcons, AnUnusableTableLeavesEveryKeyUnknown)
{
    struct Case
    {
        char const* what;
        QByteArray contents;
    };
    // The case cut short lacks only its two closing braces, so a reader that kept what it had
    // parsed up to there would still find star.
    Case const cases[] = {
        {"missing", QByteArray()},
        {"empty file", QByteArray("")},
        {"not JSON", QByteArray("icons: star.svg")},
        {"cut short", QByteArray(R"({"icons": {"star": ["star.svg"])")},
        {"no icons member", QByteArray(R"({"star": ["star.svg"]})")},
        {"icons not an object", QByteArray(R"({"icons": [["star.svg"]]})")},
        {"top level an array", QByteArray(R"([{"icons": {"star": ["star.svg"]}}])")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Lives for one pass of the loop, so the built-in table is restored before the next case
        // withdraws it again.
        FixtureTable const table(c.contents);
        EXPECT_TRUE(ThemeIcons().iconPaths("star").isEmpty());
    }
    // The built-in table is back once the fixture is gone.
    EXPECT_EQ(ThemeIcons().iconPaths("star").size(), 1);
}

TEST(ThemeIcons, CopiesAnswerLikeTheOriginal)
{
    FixtureTable const table(R"({"icons": {"pin": ["pin.svg", {"normal": "pin_on.svg", "hover": "pin_hover.svg"}]}})");
    ThemeIcons const original;
    ThemeIcons copy = original;
    ThemeIcons assigned;
    assigned = original;
    for (ThemeIcons const* icons : {&copy, &assigned}) {
        QList<IconStatePaths> const states = icons->iconPaths("pin");
        ASSERT_EQ(states.size(), 2);
        // Two paths of this element are filled in, pressed from hover and disabled from normal, so
        // the copies have to carry the fallbacks as well.
        EXPECT_EQ(paths(states[1]),
                  (std::vector<QString>{"pin_on.svg", "pin_hover.svg", "pin_hover.svg", "pin_on.svg"}));
    }
}
