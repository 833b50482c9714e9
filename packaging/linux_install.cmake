# `cmake --install` on Linux and other Unix systems: the command line, its manual page, the fonts
# and the workbooks in their usual places under the prefix (CMAKE_INSTALL_PREFIX, /usr/local by
# default). Included by CMakeLists.txt beside this file.
include(GNUInstallDirs)

if(TARGET itfcode)
    install(TARGETS itfcode RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/cli/itfcode.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Where fontconfig looks (it reads every folder under share/fonts); run fc-cache after a
# system-wide install.
list(TRANSFORM CODBAR_FONTS PREPEND ${PROJECT_SOURCE_DIR}/resources/ OUTPUT_VARIABLE codbar_fonts)
install(FILES ${codbar_fonts} DESTINATION ${CMAKE_INSTALL_DATADIR}/fonts/truetype/barlab)

# The workbooks and what other parts add (codbar_package_extra), in the project's data folder.
# The install test reads the list from extras.txt (tests/ are configured before this folder).
get_property(codbar_extras GLOBAL PROPERTY CODBAR_PACKAGE_EXTRAS)
list(JOIN codbar_extras "\n" codbar_extras_lines)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/extras.txt CONTENT "${codbar_extras_lines}\n")
foreach(extra IN LISTS codbar_extras)
    if(IS_DIRECTORY ${extra})
        install(DIRECTORY ${extra} DESTINATION ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME})
    else()
        install(FILES ${extra} DESTINATION ${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME})
    endif()
endforeach()

# The licences, as Debian places them.
set(codbar_licences ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/resources/OFL.txt)
if(EXISTS ${PROJECT_SOURCE_DIR}/resources/FONTS-NOTICE.txt)
    list(APPEND codbar_licences ${PROJECT_SOURCE_DIR}/resources/FONTS-NOTICE.txt)
endif()
install(FILES ${codbar_licences} DESTINATION ${CMAKE_INSTALL_DOCDIR})
