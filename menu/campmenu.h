// The camp menu's refreshes that other subsystems ask for after the party changed.
#pragma once

// The member tabs and their portraits, from the party slots.
void RefreshPartyPortraits();
// The portrait of each formation button, from the formation slots.
void RefreshFormationIcons();
// The status screen's lists of the selected member, filled again.
void FillStatusList();
