# tamaroku_layer_headers(TARGET LAYER): gives TARGET an include root that holds src/LAYER alone, as
# <root>/LAYER, so `#include "LAYER/X.h"` works for the target and for whoever links it, and a header of a
# layer the target does not link is not found: a layer that includes one above it fails to build.
function(tamaroku_layer_headers target layer)
  set(root ${CMAKE_BINARY_DIR}/layers/${layer})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${layer})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer} ${root}/${layer} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
