# One set of warnings for every target of ours.
add_library(codbar_warnings INTERFACE)
if(MSVC)
    # Sources are UTF-8 (the window's French captions).
    target_compile_options(codbar_warnings INTERFACE /W4 /permissive- /utf-8)
else()
    target_compile_options(codbar_warnings INTERFACE -Wall -Wextra -Wpedantic -Wconversion
                                                     -Wshadow -Wnon-virtual-dtor)
endif()
