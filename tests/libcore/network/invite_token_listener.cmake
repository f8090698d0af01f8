# The invite token over a real web API client and push client, against the web API stand-in.
vz_add_test(network_invite_token_listener_test
    SOURCES invite_token_listener_test.cpp
    LIBS vz_invite_token_listener vz_web_notification vz_web_api vz_data_storing vz_network vz_settings vz_misc
         vz_test_support Qt5::Network Qt5::Test)
