/*
 * Sleeps off what is left of a frame's period; unsigned subtraction keeps the elapsed time right
 * when the clock wraps.
 */
#include "base/frame.h"

#include "platform/system.h"

uint32_t LastFrameTime = 0;

void WaitFramePeriod(uint32_t* last, uint32_t period) {
  uint32_t elapsed = plat::Millis() - *last;
  if (elapsed < period) plat::Sleep(period - elapsed);
  *last = plat::Millis();
}
