#include <SDL.h>
#include <png.h>
