# A plain timing program: a desktop notification's round trip (sent until the recording server of
# tests/support/notification_server.py has written it down) from the notification manager against notify-send,
# both to the same server on a private session bus.
add_executable(vz_notifications_bench notifications_bench.cpp percentile.h temporary_home.h)
target_link_libraries(vz_notifications_bench PRIVATE vz_base vz_ui_notifications vz_platform_desktop vz_ui_helpers
                                                     vz_log Qt5::Gui)
target_compile_definitions(vz_notifications_bench PRIVATE
    VZ_NOTIFICATION_SERVER="${PROJECT_SOURCE_DIR}/tests/support/notification_server.py")
