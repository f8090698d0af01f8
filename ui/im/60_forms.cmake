# The contact forms (adding a contact by user name or e-mail, inviting by e-mail, the account's details and its
# e-mail verification) with the icon of their own they draw (forms/images, written by make_forms_images.py), and
# the contact dialogs that show them: add, edit and the required account information.
set(vz_ui_im_forms_dir ${CMAKE_CURRENT_SOURCE_DIR}/forms)
qt5_add_resources(vz_ui_im_forms_images ${vz_ui_im_forms_dir}/forms_images.qrc)
set_source_files_properties(${vz_ui_im_forms_images} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
vz_add_library(vz_ui_im_forms
    SOURCES ${vz_ui_im_forms_dir}/form_rules.h ${vz_ui_im_forms_dir}/form_rules.cpp
        ${vz_ui_im_forms_dir}/contact_request.h ${vz_ui_im_forms_dir}/contact_request.cpp
        ${vz_ui_im_forms_dir}/add_contact_form.h ${vz_ui_im_forms_dir}/add_contact_form.cpp
        ${vz_ui_im_forms_dir}/add_form_parts.h ${vz_ui_im_forms_dir}/add_form_parts.cpp
        ${vz_ui_im_forms_dir}/add_existing_user_form.h ${vz_ui_im_forms_dir}/add_existing_user_form.cpp
        ${vz_ui_im_forms_dir}/invite_user_form.h ${vz_ui_im_forms_dir}/invite_user_form.cpp
        ${vz_ui_im_forms_dir}/info_form.h ${vz_ui_im_forms_dir}/info_form.cpp
        ${vz_ui_im_forms_dir}/verify_email_form.h ${vz_ui_im_forms_dir}/verify_email_form.cpp
        ${vz_ui_im_forms_images}
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_ui_im_outside_text
        vz_ui_im_widgets vz_facades vz_ui_line_edit vz_ui_buttons vz_ui_controls vz_ui_fonts vz_ui_helpers
        vz_ui_theme vz_ui_application vz_ui_common
        vz_ui_types)

set(vz_ui_im_dialogs_dir ${CMAKE_CURRENT_SOURCE_DIR}/dialogs)
vz_add_library(vz_ui_im_dialogs
    SOURCES ${vz_ui_im_dialogs_dir}/common.h ${vz_ui_im_dialogs_dir}/common.cpp
        ${vz_ui_im_dialogs_dir}/add_contact_dialog.h ${vz_ui_im_dialogs_dir}/add_contact_dialog.cpp
        ${vz_ui_im_dialogs_dir}/edit_contact_dialog.h ${vz_ui_im_dialogs_dir}/edit_contact_dialog.cpp
        ${vz_ui_im_dialogs_dir}/required_info_dialog.h ${vz_ui_im_dialogs_dir}/required_info_dialog.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets vz_ui_dialogs
    PRIVATE vz_ui_im_forms vz_ui_im_widgets vz_facades vz_ui_line_edit vz_ui_buttons vz_ui_iconed_button vz_ui_controls
        vz_ui_fonts vz_ui_helpers vz_ui_common vz_ui_types)
