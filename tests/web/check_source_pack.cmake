# npm pack on the package's source folder (without the WebAssembly module, the labels' font, the label
# sheets and the licences that the build adds) refuses, naming the build that makes the package, and leaves no tarball.
# Usage: cmake -DNPM=... -DSOURCE=web/package -DWORK=... -P check_source_pack.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E env npm_config_update_notifier=false
                        ${NPM} pack ${SOURCE} --pack-destination ${WORK}
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
file(GLOB tarballs ${WORK}/*.tgz)
if(status EQUAL 0 OR tarballs)
    message(FATAL_ERROR "npm pack of the source folder made ${tarballs} (status ${status}):\n${out}${err}")
endif()
string(FIND "${err}" "this folder is the package without src/itf_wasm.mjs, src/label_font_data.mjs, src/label_sheets.js, LICENSE, FONTS-NOTICE.txt," said)
string(FIND "${err}" "cmake --preset wasm && cmake --build --preset wasm" command)
if(said EQUAL -1 OR command EQUAL -1)
    message(FATAL_ERROR "npm pack refused without naming what is missing and the build:\n${err}")
endif()
message(STATUS "npm pack of the source folder refused with the command that makes the package")
