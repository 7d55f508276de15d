# Flags shared by every target of the project.
add_compile_options(-Wall -Wextra -fwrapv -finput-charset=UTF-8)
# Some tables are made by the compiler (the route search's run starts: 131,072 entries counted over a quarter
# of the plane); clang's default limit on the steps of one constant expression stops short of them.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fconstexpr-steps=67108864>)
endif()
if(VYK_FUZZ)
  # The fuzz build (scripts/fuzz.sh) compiles the game's layer libraries with clang, as the fuzz targets link
  # them. Clang has no CP932 execution character set, so there (and only there) narrow literals stay UTF-8:
  # the readers under test do not depend on them. The game's code and the targets carry libFuzzer's coverage
  # and the sanitizers (VYK_FUZZ_FLAGS); the platform is built plainly but for its readers of outside files
  # (platform/CMakeLists.txt).
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VYK_FUZZ needs clang (libFuzzer): -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # No vptr check: game classes are built without RTTI (as in the sanitizer configuration below).
  set(VYK_FUZZ_FLAGS -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=vptr
      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
else()
  add_compile_options(-fexec-charset=CP932)
endif()
if(VYK_SANITIZE AND NOT VYK_FUZZ)
  # No vptr check: game classes are built without RTTI, so code that calls them cannot check their types.
  # GCC's undefined-behaviour set leaves out float-to-integer overflow: asked for by name.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize=vptr
                      -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

# The platform fence: every header of SDL, FFmpeg, FreeType, fontconfig, iconv and libpng is shadowed, for the
# targets outside platform/, by one of the same name that stops the compile and names the platform service to
# use. The shadows are made at configure time from the headers installed here, so a whole family is fenced,
# not only its top-level header.
set(VYK_POISON_DIR ${PROJECT_BINARY_DIR}/poison)
function(vyk_poison_family base pattern service)
  file(GLOB_RECURSE headers RELATIVE ${base} ${base}/${pattern})
  foreach(header ${headers})
    file(CONFIGURE OUTPUT ${VYK_POISON_DIR}/${header}
      CONTENT "#error \"<${header}> is outside the game: use ${service}\"\n")
  endforeach()
endfunction()
set(vyk_sdl_service "the platform's services (platform/window.h, input.h, display.h, audio.h, dialog.h, system.h)")
find_path(VYK_SDL_INCLUDE SDL2/SDL.h)
find_path(VYK_AV_INCLUDE libavcodec/avcodec.h PATH_SUFFIXES ${CMAKE_LIBRARY_ARCHITECTURE})
find_path(VYK_FT_INCLUDE ft2build.h PATH_SUFFIXES freetype2)
find_path(VYK_FC_INCLUDE fontconfig/fontconfig.h)
find_path(VYK_PNG_INCLUDE png.h)
find_path(VYK_ICONV_INCLUDE iconv.h)
if(VYK_SDL_INCLUDE)
  vyk_poison_family(${VYK_SDL_INCLUDE} "SDL2/*.h" "${vyk_sdl_service}")
  vyk_poison_family(${VYK_SDL_INCLUDE}/SDL2 "*.h" "${vyk_sdl_service}")  # <SDL.h> through sdl2-config's path
endif()
if(VYK_AV_INCLUDE)
  foreach(family libavcodec libavformat libavutil libswscale libswresample libavdevice libavfilter libpostproc)
    vyk_poison_family(${VYK_AV_INCLUDE} "${family}/*.h" "platform/movie.h")
  endforeach()
endif()
if(VYK_FT_INCLUDE)
  vyk_poison_family(${VYK_FT_INCLUDE} "*.h" "platform/font.h")
endif()
if(VYK_FC_INCLUDE)
  vyk_poison_family(${VYK_FC_INCLUDE} "fontconfig/*.h" "platform/font.h")
endif()
if(VYK_PNG_INCLUDE)
  vyk_poison_family(${VYK_PNG_INCLUDE} "png*.h" "platform/image.h")
endif()
if(VYK_ICONV_INCLUDE)
  vyk_poison_family(${VYK_ICONV_INCLUDE} "iconv.h" "platform/text.h")
endif()

# Outside platform/: the fence only.
function(vyk_fenced_target target)
  target_include_directories(${target} BEFORE PRIVATE ${VYK_POISON_DIR})
endfunction()

# Game code: no exceptions, no run-time type information, and the fence.
function(vyk_game_target target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
  if(VYK_FUZZ)
    target_compile_options(${target} PRIVATE ${VYK_FUZZ_FLAGS})
  endif()
  vyk_fenced_target(${target})
endfunction()

# One layer of the game: a static library of the sources of its folders (new files are picked up at the next
# build), linked to the layers it may use.
#   vyk_layer(NAME FOLDER... LINKS LIBRARY... [EXCLUDE FILE...])
function(vyk_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINKS;EXCLUDE")
  set(srcs)
  foreach(dir ${arg_UNPARSED_ARGUMENTS})
    file(GLOB dir_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    foreach(excluded ${arg_EXCLUDE})
      list(REMOVE_ITEM dir_srcs ${PROJECT_SOURCE_DIR}/${dir}/${excluded})
    endforeach()
    list(APPEND srcs ${dir_srcs})
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${arg_LINKS})
  vyk_game_target(${name})
endfunction()
