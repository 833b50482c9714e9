# Fails unless BIN_DIR holds exactly the files of USER_FILES (comma-separated): a test program or
# test file that lands there, or a user file the build no longer makes, is named.
#   cmake -DBIN_DIR=build/windows/bin -DUSER_FILES=codbar.exe,BarlabITF.ttf -P check_user_files.cmake
string(REPLACE "," ";" expected "${USER_FILES}")
set(found "")
if(EXISTS "${BIN_DIR}")
    file(GLOB found LIST_DIRECTORIES true RELATIVE "${BIN_DIR}" "${BIN_DIR}/*")
endif()

set(unexpected ${found})
if(expected)
    list(REMOVE_ITEM unexpected ${expected})
endif()
set(missing ${expected})
if(found)
    list(REMOVE_ITEM missing ${found})
endif()

if(unexpected OR missing)
    list(JOIN unexpected ", " unexpected)
    list(JOIN missing ", " missing)
    message(FATAL_ERROR "${BIN_DIR} must hold only the user files [${USER_FILES}]\n"
                        "  not user files: ${unexpected}\n"
                        "  missing: ${missing}\n"
                        "A leftover of an older build goes when the folder is removed and built again; "
                        "a new user file goes into CODBAR_USER_FILES in CMakeLists.txt.")
endif()
list(LENGTH found count)
message(STATUS "${BIN_DIR}: ${count} user files, nothing else")
