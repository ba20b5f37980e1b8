# The compiler warnings every target of ours is built with, set per target rather than for the whole
# tree; TAMAROKU_WERROR makes them errors (scripts/test turns it on).
option(TAMAROKU_WERROR "Treat compiler warnings as errors" OFF)

function(tamaroku_target_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  # Clang checks the locking the engine declares (media/system/ThreadAnnotations.h); a breach is an
  # error in every clang build, warnings as errors or not.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -Wthread-safety -Werror=thread-safety)
  endif()
  if(TAMAROKU_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Gives every compiled target defined in `dir` and below the warnings: called once at the end of the top
# CMakeLists, so a new target cannot be left without them.
function(tamaroku_warnings_below dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      tamaroku_target_warnings(${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    tamaroku_warnings_below(${subdir})
  endforeach()
endfunction()
