// Text drawing and the glyph cache.
#pragma once

void InitTextSystem();
