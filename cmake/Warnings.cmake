# One set of warnings for every target of ours.
add_library(codbar_warnings INTERFACE)
if(MSVC)
    target_compile_options(codbar_warnings INTERFACE /W4 /permissive-)
else()
    target_compile_options(codbar_warnings INTERFACE -Wall -Wextra -Wpedantic -Wconversion
                                                     -Wshadow -Wnon-virtual-dtor)
endif()
