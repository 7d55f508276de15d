// The exit statuses of the project's tools (vykdata, vykdemo, vykmovie); 0 is done.
#pragma once

// The work could not be done: a file that cannot be read or written, data the game's readers refuse.
inline constexpr int kToolFailed = 1;
// The command line is wrong: a missing or extra argument, a value out of its range, an unknown command.
inline constexpr int kToolUsageError = 2;
