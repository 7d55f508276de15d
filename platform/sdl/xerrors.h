// The SDL backend's word with Xlib, kept apart from the rest (Xlib's headers define names that the platform's
// own headers use): the error handler that forgives a late request about one of the game's gone windows.
#pragma once
#include <SDL.h>

namespace plat::sdl {

// Puts the handler in place once, before SDL's X11 driver starts; nothing where there is no X display or no
// Xlib.
void WatchXErrors();
// The X window of an SDL window; 0 where it has none.
unsigned long XWindowOf(SDL_Window* window);
// The X window is gone (or about to go): an error about it is no error from now on.
void NoteXWindowGone(unsigned long window);

}  // namespace plat::sdl
