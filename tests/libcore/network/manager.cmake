# The request manager, its replies and the download tasks over it, against nginx, tinyproxy and a silent peer.
vz_add_test(network_manager_reply_test
    SOURCES manager_reply_test.cpp
    LIBS vz_network vz_settings vz_misc vz_test_support Qt5::Network Qt5::Test)
vz_add_test(network_manager_proxy_timeout_test
    SOURCES manager_proxy_timeout_test.cpp
    LIBS vz_network vz_settings vz_misc vz_test_support Qt5::Network Qt5::Test)
vz_add_test(network_download_task_test
    SOURCES download_task_test.cpp
    LIBS vz_network vz_settings vz_misc vz_log vz_test_support Qt5::Network Qt5::Test)
# Task getters from other threads and processing functions side by side on Qt's pool. The QNetworkAccessManager
# brings threads of Qt Network that are not built with ThreadSanitizer; the shared suppression list covers them.
vz_add_test(network_download_task_concurrency_test CONCURRENCY
    SOURCES download_task_concurrency_test.cpp
    LIBS vz_network vz_settings vz_test_support Qt5::Network Qt5::Test)
# Bodies above the bound of a reply and of a download task: announced, endless and exactly at the bound.
vz_add_test(network_manager_limits_test
    SOURCES manager_limits_test.cpp
    LIBS vz_network vz_settings vz_log vz_test_support Qt5::Network Qt5::Test)
