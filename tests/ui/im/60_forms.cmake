# The contact forms and dialogs on an engine signed in to the stand-ins, with the interface's application object
# and its themes: requests, server errors, the dialogs' ends, the account's steps; and pictures of every dialog
# and form step in both themes at 100 % and at 200 %.
set(vz_im_forms_test_libs vz_ui_im_dialogs vz_ui_im_forms vz_ui_im_widgets vz_test_im_fixture vz_ui_common_dialogs
    vz_ui_dialogs_dependencies vz_ui_dialogs vz_ui_main vz_ui_buttons vz_ui_iconed_button vz_ui_check_box
    vz_ui_line_edit vz_ui_labels vz_ui_controls vz_ui_settings vz_ui_application vz_ui_theme vz_ui_common vz_ui_helpers
    vz_ui_types vz_feature vz_misc vz_resources_themes vz_resources_legacy_icons vz_resources_fonts vz_resources_images
    vz_test_support Qt5::Widgets Qt5::Test)
set(vz_im_forms_test_start ${PROJECT_SOURCE_DIR}/tests/ui/common/interface_application_start.cpp
    forms/forms_fixture.h)
vz_add_test(ui_im_add_contact_test
    SOURCES ${vz_im_forms_test_start} forms/add_contact_test.cpp
    LIBS ${vz_im_forms_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_edit_contact_test
    SOURCES ${vz_im_forms_test_start} forms/edit_contact_test.cpp
    LIBS ${vz_im_forms_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_required_info_test
    SOURCES ${vz_im_forms_test_start} forms/required_info_test.cpp
    LIBS ${vz_im_forms_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_forms_pictures_100_test
    SOURCES ${vz_im_forms_test_start} forms/forms_pictures.h forms/forms_pictures_100_test.cpp
    LIBS ${vz_im_forms_test_libs}
    ENV QT_FONT_DPI=72)
vz_add_test(ui_im_forms_pictures_200_test
    SOURCES ${vz_im_forms_test_start} forms/forms_pictures.h forms/forms_pictures_200_test.cpp
    LIBS ${vz_im_forms_test_libs}
    ENV QT_FONT_DPI=144)
