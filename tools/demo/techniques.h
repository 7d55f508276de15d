// The demo's special techniques: the leader's "雷撃斬" (technique 10, the enemies within 12 steps of the leader)
// and the purple slime's "風月斬" (technique 26, a doubled blow on a party member in line), their rows of the
// attack table (a technique's row is 65 + its id; the leader's of its family, so that the roster grants it, and
// offered at any gauge) and the effects they show. Their sounds are the battle's, written with the others.
#pragma once
#include <vector>

#include "tools/writers/archive.h"
#include "tools/writers/master_tables.h"

inline constexpr const char* kDemoLeaderTechnique = "SLEAD10";
inline constexpr const char* kDemoSlimeTechnique = "SSLIM26";

// The two rows into the attack table (rows without a code fill the gap up to them).
void AddDemoTechniqueRows(writers::AttackMaster* attacks);
// Their effects (the definition files and their parts) into the items of data archive 5.
void AddDemoTechniqueEffects(std::vector<writers::ArchiveItem>* archive5);
