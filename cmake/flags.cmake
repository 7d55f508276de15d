# Flags shared by every target of the project.
add_compile_options(-Wall -Wextra -fwrapv -finput-charset=UTF-8 -fexec-charset=CP932)
if(VYK_SANITIZE)
  # No vptr check: game classes are built without RTTI, so code that calls them cannot check their types.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

# Game code: no exceptions, no run-time type information, and the headers of the multimedia libraries are
# shadowed by ones that refuse to compile, so that only the platform layer can reach them.
set(VYK_POISON_DIR ${PROJECT_SOURCE_DIR}/cmake/poison)
function(vyk_game_target target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
  target_include_directories(${target} BEFORE PRIVATE ${VYK_POISON_DIR})
endfunction()

# Adds every source of the calling folder to a target (new files are picked up at the next build).
function(vyk_glob_sources target)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  target_sources(${target} PRIVATE ${srcs})
endfunction()
