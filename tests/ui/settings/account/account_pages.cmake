# What the programs on the Account pages link, and the start they share; the settings views' tests use it too.
set(vz_account_pages_test_libs vz_ui_settings_account vz_ui_buttons vz_ui_line_edit vz_ui_containers_controls
    vz_ui_controls vz_ui_application vz_ui_theme vz_ui_svg_icon vz_ui_common vz_ui_helpers vz_ui_types vz_feature
    vz_settings vz_misc vz_urls vz_network vz_web_api vz_web_notification vz_resources_themes
    vz_resources_legacy_icons vz_resources_fonts vz_core_root vz_facades vz_virtual_device vz_core_video_driver
    vz_data_storing vz_auto_login vz_test_support Qt5::Widgets Qt5::Test)
# The start that hides what an entry names in VZ_TEST_HIDDEN_FEATURES before anything reads the build's hidden
# features.
set(vz_account_pages_start ${PROJECT_SOURCE_DIR}/tests/ui/main/layouts/lite_hidden_buttons_start.cpp)
