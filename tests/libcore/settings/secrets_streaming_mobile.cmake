find_package(OpenSSL REQUIRED)
vz_add_test(secrets_protection_test CONCURRENCY
    SOURCES secrets_protection_test.cpp
    LIBS vz_settings vz_log OpenSSL::Crypto Qt5::Core)
vz_add_test(streaming_services_test
    SOURCES streaming_services_test.cpp
    LIBS vz_settings vz_misc Qt5::Core Qt5::Test)
vz_add_test(mobile_connect_invite_test
    SOURCES mobile_connect_invite_test.cpp
    LIBS vz_settings vz_feature vz_misc Qt5::Core Qt5::Test
    # Local time away from UTC, so that a time without a zone is really converted.
    ENV TZ=Asia/Kolkata)
