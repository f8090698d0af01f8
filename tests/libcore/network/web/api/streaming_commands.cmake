# The streaming-service commands against the web API stand-in: each command's request and the reading of its
# answers, the services' error messages, the thumbnail upload, and the stored forms of the stream options.
vz_add_test(web_api_streaming_commands_test
    SOURCES streaming_commands_test.cpp
    LIBS vz_web_api vz_web_api_options vz_urls vz_network vz_settings vz_misc vz_log vz_test_support
         Qt5::Network Qt5::Gui Qt5::Test)
