# Writes a JSON file as an ES module whose default export is its value, for JavaScript that
# must load it in Node 20 and in a bundle alike (no import attributes needed).
# Usage: cmake -DIN=table.json -DOUT=table.js -P json_module.cmake
file(READ ${IN} json)
string(JSON kind ERROR_VARIABLE error TYPE "${json}")
if(error)
    message(FATAL_ERROR "${IN}: not JSON: ${error}")
endif()
string(STRIP "${json}" json)
cmake_path(GET IN FILENAME name)
file(WRITE ${OUT} "// Made from ${name} when the package is assembled; edit that file.\nexport default ${json};\n")
