// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "app/jobs.h"
#include "field/zone.h"
#include "platform/system.h"

// SEAM(field): no field yet; back to the title.
void FieldJob() {
  plat::Trace("seam FieldJob");
  SetNextJob(kJobTitle);
}

// SEAM(field loop): storage of the field loop's switches; nothing reads them until the loop exists.
#include "field/loop.h"
int32_t FieldPaused = 0;
int32_t MapDrawMode = 0;
