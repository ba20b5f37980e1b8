# tamaroku_layer_headers(TARGET LAYER): gives TARGET an include root that holds src/LAYER alone, as
# <root>/LAYER, so `#include "LAYER/X.h"` works for the target and for whoever links it, and a header of a
# layer the target does not link is not found: a layer that includes one above it fails to build. LAYER may
# be a part inside a layer ("media/mix"): its root then holds that folder alone, as <root>/media/mix.
function(tamaroku_layer_headers target layer)
  string(REPLACE "/" "-" name ${layer})
  set(root ${CMAKE_BINARY_DIR}/layers/${name})
  get_filename_component(parent ${root}/${layer} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${layer})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer} ${root}/${layer} SYMBOLIC)
  endif()
  tamaroku_layer_root(${target} ${root})
endfunction()

# tamaroku_layer_files(TARGET LAYER FILE...): an include root that holds the named files of src/LAYER alone,
# as <root>/LAYER/FILE, for headers at a layer's top that belong below the parts in its folders.
function(tamaroku_layer_files target layer)
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  file(MAKE_DIRECTORY ${root}/${layer})
  foreach(file IN LISTS ARGN)
    if(NOT EXISTS ${root}/${layer}/${file})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer}/${file} ${root}/${layer}/${file} SYMBOLIC)
    endif()
  endforeach()
  tamaroku_layer_root(${target} ${root})
endfunction()

function(tamaroku_layer_root target root)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
