// The zone job's tests: zone files written into the archive, and a zone entered as the title or an event names it.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/files.h"
#include "field/loop.h"
#include "field/zone.h"
#include "platform/files.h"
#include "tests/field/fixture.h"
#include "tools/writers/zone.h"

namespace vyktest::zone {

using writers::ZoneFileContent;

class ZoneTest : public vyktest::FieldTest {
 protected:
  void Zone(const std::string& name, const ZoneFileContent& zone) {
    Archive(6, {{name + "._zr", writers::ZoneFile(zone)}});
  }
  // Enters the zone as the title or an event would name it.
  bool Enter(const std::string& zone) {
    std::strcpy(MapState.destination, zone.c_str());
    return EnterMap();
  }
};

inline ZoneFileContent Basic() {
  ZoneFileContent z;
  z.firstMap = "fl04_s02";
  z.party[0] = "00CYRA1F";
  return z;
}

}  // namespace vyktest::zone
