// Mouse and keyboard, sampled once a frame.
#pragma once

void InputStartup(int mode);
void InputShutdown();
