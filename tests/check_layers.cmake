# cmake -DKW_SOURCE_DIR=<repository> -P check_layers.cmake
# Fails, listing the offending lines, when a file of src/ includes a header of a folder above
# its own or of a peer folder, or when logic includes a screen's header. The layers, lowest
# first (the same order the libraries link in, see CMakeLists.txt):
set(KW_LAYERS
  "text"
  "data"
  "ui"
  "report_engine"
  "backoffice inventory service"
  "reports demo"
  "app")
# Screens: these file names, and all of src/ui.
set(screen_name "(_dialog|_window|_widget|_view|_screen|_screens|_gui)\\.(h|cpp)$")

set(rank 0)
foreach(layer IN LISTS KW_LAYERS)
  string(REPLACE " " ";" folders "${layer}")
  foreach(folder IN LISTS folders)
    set(rank_${folder} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

set(offences "")
file(GLOB files RELATIVE ${KW_SOURCE_DIR}/src ${KW_SOURCE_DIR}/src/*/*.h ${KW_SOURCE_DIR}/src/*/*.cpp)
foreach(file IN LISTS files)
  string(REGEX REPLACE "/.*" "" folder "${file}")
  if(NOT DEFINED rank_${folder})
    list(APPEND offences "src/${file}: the folder ${folder} has no layer in tests/check_layers.cmake and CMakeLists.txt")
    continue()
  endif()
  set(logic TRUE)
  if(folder STREQUAL "ui" OR file MATCHES "${screen_name}")
    set(logic FALSE)
  endif()
  file(STRINGS ${KW_SOURCE_DIR}/src/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/[^\"]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*" "\\1" header "${line}")
    string(REGEX REPLACE "/.*" "" target "${header}")
    if(NOT DEFINED rank_${target})
      continue()   # not a folder of src/
    endif()
    if(NOT target STREQUAL folder AND NOT rank_${target} LESS rank_${folder})
      list(APPEND offences "src/${file}: ${line}   (${folder} may not use ${target})")
    elseif(logic AND (target STREQUAL "ui" OR header MATCHES "${screen_name}"))
      list(APPEND offences "src/${file}: ${line}   (logic may not use a screen)")
    endif()
  endforeach()
endforeach()

if(offences)
  list(LENGTH offences n)
  list(JOIN offences "\n" text)
  message(FATAL_ERROR "${n} include(s) against the layers:\n${text}")
endif()
list(LENGTH files n)
message(STATUS "layers: ${n} files of src/ include only their own folder and the layers below")
