// The command names both ways and the command ids.

#include "libcore/api/command_type.h"
#include "libcore/api/commands/base_command.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace command_model_test {

using core::api::commandNameToType;
using core::api::CommandType;
using core::api::commandTypeToName;

struct NamedType
{
    int value;
    char const* name;
};

// The protocol's table; clients send these exact names.
NamedType const kTable[] = {
    {0, "make_preset_active"},
    {1, "clear_preset"},
    {2, "set_flip"},
    {3, "set_rotate"},
    {4, "get_preset_state"},
    {5, "get_authorization_state"},
    {15, "set_transition_type"},
    {16, "set_video_resolution"},
    {17, "save_image"},
    {18, "get_available_webcams"},
    {19, "get_application_sources"},
    {20, "hide_or_show_ui"},
    {21, "get_ui_state"},
    {22, "get_video_resolutions"},
    {23, "get_current_resolution"},
    {24, "get_current_preset"},
    {25, "exit_application"},
    {26, "edit_preset"},
    {27, "delete_preset"},
    {28, "edit_layer"},
    {29, "delete_layer"},
    {30, "login"},
    {31, "logout"},
    {35, "activate_playlist_item"},
};

TEST(CommandNames, EveryNameMapsToItsValueAndBack)
{
    for (auto const& entry : kTable) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(commandNameToType(entry.name), CommandType(entry.value));
        EXPECT_EQ(commandTypeToName(CommandType(entry.value)), entry.name);
    }
}

TEST(CommandNames, SourceKindsShareOneNameThatMapsToTheGenericValue)
{
    EXPECT_EQ(commandNameToType("set_source"), CommandType::SetSource);
    for (int value = 6; value <= 14; ++value)
        EXPECT_EQ(commandTypeToName(CommandType(value)), "set_source") << value;
}

TEST(CommandNames, UnknownNamesAndValuesHaveNoCounterpart)
{
    for (char const* name : {"Clear_preset", "", "request_for_access", "set_source ", "notification"})
        EXPECT_EQ(commandNameToType(name), CommandType::Unknown) << '"' << name << '"';
    for (int value : {32, 33, 34, 36, 37, -1})
        EXPECT_EQ(commandTypeToName(CommandType(value)), "") << value;
}

class PlainCommand : public core::api::commands::BaseCommand
{
public:
    PlainCommand() : BaseCommand(CommandType::Logout) {}
    void execute(core::Core*) override { emitResult(); }
};

TEST(CommandIds, LiveCommandsHaveDistinctNonNegativeIds)
{
    // Enough live commands that random ids drawn without a check would collide now and then is not the point:
    // every live id must differ, because answers are matched to sessions by it.
    std::vector<QSharedPointer<PlainCommand>> commands;
    std::set<std::int32_t> ids;
    for (int i = 0; i < 2000; ++i) {
        commands.push_back(QSharedPointer<PlainCommand>::create());
        EXPECT_GE(commands.back()->commandId(), 0);
        ids.insert(commands.back()->commandId());
    }
    EXPECT_EQ(ids.size(), commands.size());
    EXPECT_EQ(commands.front()->commandType(), CommandType::Logout);
}

TEST(CommandIds, ResultPointsBackAtTheCommand)
{
    auto const command = QSharedPointer<PlainCommand>::create();
    QSharedPointer<core::api::results::GeneralResult> received;
    QObject::connect(command.data(), &core::api::commands::BaseCommand::result,
                     [&](QSharedPointer<core::api::results::GeneralResult> const& result) { received = result; });
    command->execute(nullptr);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->command(), command);
    EXPECT_TRUE(received->isOk());
    EXPECT_TRUE(received->error().isEmpty());
}

} // namespace command_model_test
