# SPDX-License-Identifier: MIT
# The layers see only the layers below them: platform, then lines, then
# frame, then the tools. Each layer's headers are reached through an
# include folder of its own that holds only that layer, so an include that
# reaches up does not compile. Every header also compiles on its own.

# Gives the layer's include folder: build/include/<layer>/<layer> leads to
# the layer's sources.
function(zeltu_layer_include layer out)
  set(root ${CMAKE_BINARY_DIR}/include/${layer})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${layer} ${root}/${layer} SYMBOLIC)
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# One object per header of the layer, each including that header alone,
# built with the layer's library: a header that needs another it does not
# include fails the build.
function(zeltu_check_headers target layer)
  file(GLOB headers RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${layer}/*.h)
  set(sources)
  foreach(header ${headers})
    string(MAKE_C_IDENTIFIER ${header} name)
    set(source ${CMAKE_BINARY_DIR}/header_check/${name}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
    list(APPEND sources ${source})
  endforeach()
  add_library(${target}_headers OBJECT ${sources})
  target_link_libraries(${target}_headers PRIVATE ${target})
  target_compile_options(${target}_headers PRIVATE ${ZELTU_NO_EXCEPTIONS})
endfunction()
