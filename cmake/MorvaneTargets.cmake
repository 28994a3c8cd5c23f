# Shared warning flags and source globbing for Morvane targets.
# Sources are found by folder, so a new file in an existing folder needs no CMake change.

function(morvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# morvane_glob(OUT_VAR dir...) collects the .cpp files directly inside each dir.
function(morvane_glob out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# morvane_glob_tree(OUT_VAR dir) collects the .cpp files inside dir and all its sub-folders.
function(morvane_glob_tree out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# morvane_subdirs(OUT_VAR dir) lists every folder below dir, sub-folders included, parents first.
function(morvane_subdirs out dir)
  file(GLOB_RECURSE children LIST_DIRECTORIES true "${dir}/*")
  set(dirs)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${child}")
      list(APPEND dirs "${child}")
    endif()
  endforeach()
  list(SORT dirs)
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()
