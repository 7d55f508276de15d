// The window tree: the base class of every on-screen object, the root and its passes.
#pragma once

// The screen's callback through which widgets report: control id, code, value, extra.
using WindowCallbackFn = void (*)(int id, int code, int value, int extra);
extern WindowCallbackFn WindowCallback;
