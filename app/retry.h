// The retry screen: the notice over the darkened screen that a file which cannot be opened (or a saved game
// that cannot be used) shows until a mouse button answers. The lower layers reach it through RetryScreen
// (base/program.h); the program installs it.
//
// The screen pumps messages and sleeps 10 ms between looks at the buttons; its lines are cut by FitRetryLine
// (base/files.h), so a long install folder never hides which file is missing.
#pragma once

// Shows the four lines (each cut to kRetryLineMax bytes) until a mouse button answers: true for retry (left),
// false to give up (right). Waits until both buttons are up first, so the click that led here cannot answer.
bool ShowRetryScreen(const char* line1, const char* line2, const char* line3, const char* line4);
