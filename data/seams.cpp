// SEAMS: callees whose own modules are not built yet (see app/seams.cpp).
#include "data/master.h"
#include "data/roster.h"
#include "platform/system.h"

// SEAM(master tables): nothing is loaded yet.
void LoadMasterTables() { plat::Trace("seam LoadMasterTables"); }
void FreeMasterTables() { plat::Trace("seam FreeMasterTables"); }
// SEAM(roster): no party yet.
void NewGameRoster() { plat::Trace("seam NewGameRoster"); }
