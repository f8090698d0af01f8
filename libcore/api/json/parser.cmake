# The request parser, which turns a request text into a command and hands it to the processor, the answer writer,
# which turns the command's result into the answer text, and the source names that answers and notifications share.
vz_add_library(vz_api_parser
    SOURCES json/parser.h json/parser_p.h json/parser.cpp json/answer_writer.cpp json/source_names.h
            json/source_names.cpp
    PUBLIC vz_api_model vz_api_processor Qt5::Core
    PRIVATE PkgConfig::VZ_JSONCPP vz_api_preset_commands vz_api_layer_commands vz_api_source_commands
            vz_api_application_commands vz_source_info vz_settings vz_misc vz_video vz_pip vz_transition vz_log)
