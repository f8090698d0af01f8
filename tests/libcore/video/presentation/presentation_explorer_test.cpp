/*
 * Checks that PresentationExplorer shares one control among the users of a path and reports
 * conversion errors with that path. createPresentation() adds a user and removePresentation()
 * takes one away; when the last has gone, the path leads to no control. Only the error test runs
 * conversions, with a script as the office program.
 */
#include "libcore/video/presentation/presentation_control.h"
#include "libcore/video/presentation/presentation_explorer.h"

#include "tests/libcore/video/presentation/presentation_test_support.h"
#include "tests/support/neutral_core.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>

VZ_USE_TEST_MAIN(gui_application);

using namespace core::video::presentation;

namespace {

class PresentationExplorerTest : public presentation_test::FakeOfficeTest
{
protected:
    void SetUp() override
    {
        FakeOfficeTest::SetUp();
        // The error test's spy stores this type in a QVariant and reads it back with
        // value<Error>().
        qRegisterMetaType<Error>();
    }

    test_support::NeutralCore core;
};

} // namespace

TEST_F(PresentationExplorerTest, OneControlPerPathCountedByItsUsers)
{
    PresentationExplorer explorer(&core);
    QString const path = presentation(QStringLiteral("deck.odp"));
    auto const first = explorer.createPresentation(path);
    auto const second = explorer.createPresentation(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->path(), path);
    EXPECT_EQ(first->state(), PresentationControl::NotConverted);
    EXPECT_NE(explorer.createPresentation(presentation(QStringLiteral("other.odp"))), first);

    // Two creations need two removals: the first leaves the control to the remaining user, the
    // second drops the entry.
    explorer.removePresentation(path);
    EXPECT_EQ(explorer.presentation(path), first);
    explorer.removePresentation(path);
    EXPECT_EQ(explorer.presentation(path), nullptr);
    // A holder keeps its control alive after the entry went; a new user gets a new control.
    EXPECT_EQ(first->path(), path);
    // As `first` still holds the old control, a new one cannot have the same address.
    EXPECT_NE(explorer.createPresentation(path), first);
}

TEST_F(PresentationExplorerTest, UnknownPathsHaveNothing)
{
    PresentationExplorer explorer(&core);
    EXPECT_EQ(explorer.presentation(QStringLiteral("/no/such.odp")), nullptr);
    // Removing a path that was never added does nothing, and neither it nor the lookup creates an
    // entry.
    explorer.removePresentation(QStringLiteral("/no/such.odp"));
    EXPECT_EQ(explorer.presentation(QStringLiteral("/no/such.odp")), nullptr);
}

// A control's conversion error comes out once, with the path of that control's presentation.
TEST_F(PresentationExplorerTest, PassesOnConversionErrorsWithThePath)
{
    // One script serves both decks: it fails or converts by the name of the file.
    useConverter(convertsTo(1));
    PresentationExplorer explorer(&core);
    QSignalSpy errors(&explorer, &PresentationExplorer::errorOccurred);
    QString const bad = presentation(QStringLiteral("bad.odp"));
    QString const good = presentation(QStringLiteral("good.odp"));
    auto const failing = explorer.createPresentation(bad);
    auto const converting = explorer.createPresentation(good);
    failing->startUploadPresentation();
    converting->startUploadPresentation();
    // Waits for the deck started last; the failure of the one started before it must have been
    // reported by then.
    ASSERT_TRUE(presentation_test::waitFor([&] { return converting->state() == PresentationControl::Converted; }));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), bad);
    EXPECT_EQ(errors.at(0).at(1).value<Error>(), PresentationNotOpened);
}
