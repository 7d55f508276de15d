// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "app/jobs.h"
#include "field/zone.h"
#include "platform/system.h"

// SEAM(field): no field yet; back to the title.
void FieldJob() {
  plat::Trace("seam FieldJob");
  SetNextJob(kJobTitle);
}
