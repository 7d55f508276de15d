/*
 * Turns each group into its scrambled file and packs these as library members in the order given.
 */
#include "tools/writers/enemy_pack.h"

#include "tools/writers/library.h"

namespace writers {

std::vector<uint8_t> EnemyPack(const std::vector<EnemyPackGroup>& groups) {
  std::vector<LibraryMember> members;
  for (const EnemyPackGroup& g : groups) members.push_back({g.name + ".Enc", EnemyGroupFile(g.group)});
  return BuildLibrary(members);
}

}  // namespace writers
