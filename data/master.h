// The master tables of items, equipment, attacks, magic and techniques.
#pragma once

void LoadMasterTables();
void FreeMasterTables();
