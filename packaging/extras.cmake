# What other parts of the build add to the packages, beside the programs, fonts and documents
# that packaging/CMakeLists.txt lists itself. Included by the top-level CMakeLists.txt before
# the parts that call it, so that any folder can add to the packages:
#
#   codbar_package_extra(PATH [SHORTCUT TITLE [OPENS RELATIVE_PATH]])
#
# PATH is a file, or a folder with everything under it, that exists when CMake configures. It
# goes into the install folder (and the zip's folder) under its own name, and on Linux into
# share/codbar/. With SHORTCUT the setup program adds a Start-menu shortcut TITLE beside the
# program's own; it opens PATH, or OPENS inside the folder PATH (for example index.html). The
# uninstaller removes what was added, shortcut included.
function(codbar_package_extra path)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "SHORTCUT;OPENS" "")
    if(arg_UNPARSED_ARGUMENTS OR (arg_OPENS AND NOT arg_SHORTCUT))
        message(FATAL_ERROR "codbar_package_extra(${path} ${ARGN}): "
                            "use codbar_package_extra(PATH [SHORTCUT TITLE [OPENS RELATIVE_PATH]])")
    endif()
    cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "codbar_package_extra: ${path} does not exist")
    endif()
    cmake_path(GET path FILENAME name)
    get_property(names GLOBAL PROPERTY CODBAR_PACKAGE_EXTRA_NAMES)
    if(name IN_LIST names)
        message(FATAL_ERROR "codbar_package_extra: a packaged file is already named ${name}")
    endif()
    if(arg_SHORTCUT MATCHES "[\"|\\\\/:*?<>$]")
        message(FATAL_ERROR "codbar_package_extra: the shortcut title '${arg_SHORTCUT}' has a "
                            "character a file name or the setup program cannot carry")
    endif()
    set_property(GLOBAL APPEND PROPERTY CODBAR_PACKAGE_EXTRAS "${path}")
    set_property(GLOBAL APPEND PROPERTY CODBAR_PACKAGE_EXTRA_NAMES "${name}")
    if(arg_SHORTCUT)
        set(target ${name})
        if(arg_OPENS)
            set(target "${name}/${arg_OPENS}")
        endif()
        set_property(GLOBAL APPEND PROPERTY CODBAR_PACKAGE_SHORTCUTS "${arg_SHORTCUT}|${target}")
    endif()
endfunction()
