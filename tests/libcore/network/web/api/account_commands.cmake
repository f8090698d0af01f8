# The account commands (sign-in, sign-up, account details, the messaging socket, backgrounds) and the channel,
# device, token and STUN-host commands, against the web API stand-in.
set(vz_web_api_command_test_libs vz_web_api vz_web_api_roots vz_network vz_settings vz_misc vz_feature vz_log
    vz_test_support Qt5::Network Qt5::Test)
vz_add_test(web_api_account_commands_test
    SOURCES account_commands_test.cpp command_run.h
    LIBS ${vz_web_api_command_test_libs})
vz_add_test(web_api_channel_commands_test
    SOURCES channel_device_commands_test.cpp command_run.h
    LIBS ${vz_web_api_command_test_libs})
