# Compiles one Vulkan shader function: GLSL to SPIR-V with glslangValidator, then checks the module with spirv-val.
# On either failure the module is removed, so that the next build tries again, and the build fails.
# In: GLSLANG, SPIRV_VAL, STAGE, DEFINES (a list of -DNAME=VALUE), SOURCE, MODULE, DEPFILE, INCLUDE (the folder an
# #include is also looked for in, besides the including file's own).
execute_process(
    COMMAND ${GLSLANG} -V --target-env vulkan1.3 -S ${STAGE} ${DEFINES} -I${INCLUDE} --depfile ${DEPFILE} -o ${MODULE} ${SOURCE}
    RESULT_VARIABLE compiled
    OUTPUT_VARIABLE compile_output
    ERROR_VARIABLE compile_output)
if(NOT compiled EQUAL 0)
    file(REMOVE ${MODULE})
    message(FATAL_ERROR "glslangValidator refused ${SOURCE} (${STAGE} ${DEFINES}):\n${compile_output}")
endif()
execute_process(
    COMMAND ${SPIRV_VAL} --target-env vulkan1.3 --uniform-buffer-standard-layout ${MODULE}
    RESULT_VARIABLE valid
    OUTPUT_VARIABLE validate_output
    ERROR_VARIABLE validate_output)
if(NOT valid EQUAL 0)
    file(REMOVE ${MODULE})
    message(FATAL_ERROR "spirv-val refused the module of ${SOURCE} (${STAGE} ${DEFINES}):\n${validate_output}")
endif()
