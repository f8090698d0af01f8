# The messaging commands against the web API stand-in: the requests as recorded and the answers read into the
# messaging records.
vz_add_test(web_api_im_commands_test
    SOURCES im/im_command_runner.h im/contact_commands_test.cpp im/message_commands_test.cpp
    LIBS vz_web_api vz_im vz_web_api_roots vz_network vz_settings vz_misc vz_feature vz_log vz_test_support
         Qt5::Network Qt5::Test)
