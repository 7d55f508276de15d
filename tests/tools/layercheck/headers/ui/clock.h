// Each line a header family, and what the message names in its place.
#include <SDL2/SDL_timer.h>
#include <libavcodec/codec.h>
#include "SDL.h"
#include <SDL_audio.h>
#include <SDL2/SDL_mouse.h>
#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_hints.h>
#include <SDL2/SDL_messagebox.h>
#include <libswresample/swresample.h>
#include <ft2build.h>
#include <freetype/freetype.h>
#include <fontconfig/fontconfig.h>
#include <iconv.h>
#include <png.h>
#include <pnglibconf.h>
#include <libpng16/png.h>
#include <stdio.h>
#include <time.h>
#include "ui/pngsave.h"
#include "platform/window.h"
// #include <SDL.h>
