// The enemy-pack writer: "objs\Enemy.Enc", a library file (tools/writers/library.h) whose members "NAME.Enc"
// are enemy-group files as stored (tools/writers/enemy_group.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/enemy_group.h"

namespace writers {

struct EnemyPackGroup {
  std::string name;  // the member is NAME.Enc
  EnemyGroupContent group;
};

std::vector<uint8_t> EnemyPack(const std::vector<EnemyPackGroup>& groups);

}  // namespace writers
