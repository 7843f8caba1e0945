# Configures, builds and runs the parent project of this folder in BINARY, with Zampalog's
# sources (SOURCE) as its subfolder, the generator, build type and compiler launcher of the
# build that runs it.
set(launcher)
if(LAUNCHER)
    set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${BINARY} -G ${GENERATOR}
        -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DZAMPALOG_SOURCE=${SOURCE} ${launcher}
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(
    COMMAND ${CMAKE_COMMAND} --build ${BINARY} --target parent_program --parallel 6
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${BINARY}/parent_program COMMAND_ERROR_IS_FATAL ANY)
