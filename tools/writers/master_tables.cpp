/*
 * Builds each table row in a zero-filled buffer of fixed size, joins the rows into counted groups,
 * and scrambles the finished table before saving it. A row function places its fields first and
 * applies the row's patches last, so a patch wins over any field it covers. Offsets are absolute
 * within a row, which lets fields be written in any order. Scrambling comes only after all groups
 * are joined, so the plain forms can be inspected on their own.
 */
#include "tools/writers/master_tables.h"

#include "tools/writers/scrambled.h"

namespace writers {

namespace {

// A row of fixed size whose fields are put at their offsets.
class Row {
 public:
  // The zero fill matters: it supplies the NUL after a short text and the value of each byte that
  // no field writes.
  explicit Row(size_t size) : bytes_(size, 0) {}
  // Goes through at(), so an offset past the row throws std::out_of_range instead of writing
  // outside it. Only the low 8 bits of v are kept.
  void U8(size_t at, uint32_t v) { bytes_.at(at) = static_cast<uint8_t>(v); }
  // Low byte first: 0x1234 at offset 60 puts 0x34 at 60 and 0x12 at 61.
  void U16(size_t at, uint32_t v) {
    U8(at, v);
    U8(at + 1, v >> 8);
  }
  // The cast keeps the two's complement bits, so -2 is stored as FE FF.
  void I16(size_t at, int32_t v) { U16(at, static_cast<uint32_t>(v)); }
  void U32(size_t at, uint32_t v) {
    U16(at, v);
    U16(at + 2, v >> 16);
  }
  void I32(size_t at, int32_t v) { U32(at, static_cast<uint32_t>(v)); }
  // A text in its field [from, to), cut at the field's end: a text that fills the field has no NUL.
  void Text(size_t from, size_t to, const std::string& s) {
    for (size_t i = 0; i < s.size() && from + i < to; ++i) U8(from + i, static_cast<uint8_t>(s[i]));
  }
  // Patches run in list order, so the later one wins where two overlap; one that reaches past the
  // row throws.
  void Apply(const std::vector<Patch>& patches) {
    for (const Patch& p : patches) {
      for (size_t i = 0; i < p.bytes.size(); ++i) bytes_.at(p.offset + i) = p.bytes[i];
    }
  }
  Bytes Done() const {
    Bytes b;
    b.Raw(bytes_.data(), bytes_.size());
    return b;
  }

 private:
  std::vector<uint8_t> bytes_;
};

// The count comes from the vector, so it cannot disagree with the rows that follow. An empty group
// still writes its count of 0.
template <class T>
void Group(Bytes* out, const std::vector<T>& rows, Bytes (*write)(const T&)) {
  out->I32(static_cast<int32_t>(rows.size()));
  for (const T& r : rows) {
    Bytes b = write(r);
    out->Raw(b.data().data(), b.size());
  }
}

}  // namespace

// The repeated fields step by their own size: attributes start at 94, 110 and 126, amounts at 144,
// 148 and 152. Bytes 142 to 143 and 160 to 195 stay 0 unless `extra` fills them.
Bytes WeaponRowBytes(const WeaponRow& w) {
  Row r(196);
  r.Text(0, 10, w.id);
  r.U8(10, w.kind);
  r.U8(11, w.icon);
  r.Text(12, 60, w.name);
  r.U32(60, w.price);
  r.I16(64, w.durability);
  r.I16(66, w.attack);
  r.I16(68, w.guardCut);
  r.I16(70, w.guardAbsorb);
  r.I16(72, w.hitBonus);
  r.I16(74, w.guardBonus);
  r.I16(76, w.critical);
  for (int i = 0; i < 3; ++i) r.I16(78 + 2 * i, w.shown[i]);
  for (int i = 0; i < 5; ++i) r.I16(84 + 2 * i, w.elements[i]);
  for (int i = 0; i < 3; ++i) r.Text(94 + 16 * i, 110 + 16 * i, w.attributes[i]);
  for (int i = 0; i < 3; ++i) r.I32(144 + 4 * i, w.amounts[i]);
  r.U32(156, w.notForSale);
  r.Apply(w.extra);
  return r.Done();
}

Bytes ItemRowBytes(const ItemRow& it) {
  Row r(200);
  r.Text(0, 11, it.id);
  r.U8(11, it.icon);
  r.Text(12, 60, it.name);
  r.Text(60, 80, it.line1);
  r.Text(80, 108, it.line2);
  r.U32(108, it.price);
  for (int i = 0; i < 3; ++i) r.Text(112 + 16 * i, 128 + 16 * i, it.attributes[i]);
  for (int i = 0; i < 3; ++i) r.I32(160 + 4 * i, it.amounts[i]);
  r.U32(172, it.notForSale);
  r.Apply(it.extra);
  return r.Done();
}

// This row takes no patches: its three fields cover all 16 bytes.
Bytes TreasureRowBytes(const TreasureRow& t) {
  Row r(16);
  r.U16(0, t.state);
  r.I16(2, t.count);
  r.Text(4, 16, t.itemId);
  return r.Done();
}

Bytes AttackRowBytes(const AttackRow& a) {
  Row r(176);
  r.Text(0, 13, a.code);
  r.U8(13, a.family);
  r.Text(14, 46, a.name);
  r.Text(46, 128, a.description);  // up to the recovery delay
  r.I16(128, a.recoveryDelay);
  r.I16(130, a.gaugeValue);
  r.I16(132, a.strNeed);
  r.I16(134, a.intNeed);
  r.I16(136, a.dexNeed);
  r.I16(138, a.power);
  r.I16(140, a.hitBonus);
  r.I16(144, a.range);
  r.Apply(a.extra);
  return r.Done();
}

Bytes MagicRowBytes(const MagicRow& m) {
  Row r(256);
  r.Text(0, 12, m.code);
  r.U8(12, m.school);
  r.U8(13, m.index);
  // Without an area the name may use all 80 bytes; with one, a 40-byte name loses its last 8.
  if (m.area.empty()) {
    r.Text(14, 94, m.name);
  } else {
    r.Text(14, 46, m.name);
    r.Text(46, 94, m.area);
  }
  r.Text(94, 142, m.description);  // up to the recovery delay
  r.I16(142, m.recoveryDelay);
  r.I16(146, m.intNeed);
  r.Text(148, 158, m.requiredEquipment);
  r.I16(158, m.power);
  r.I16(160, m.hitPercent);
  r.I16(162, m.selectionRange);
  r.I16(164, m.areaRadius);
  r.I16(168, m.mpCost);
  r.Apply(m.extra);
  return r.Done();
}

// The fourth line has only 8 bytes, against 20 for the others.
Bytes SkillRowBytes(const SkillRow& s) {
  Row r(160);
  r.Text(0, 12, s.code);
  r.Text(12, 92, s.name);
  r.Text(92, 112, s.lines[0]);
  r.Text(112, 132, s.lines[1]);
  r.Text(132, 152, s.lines[2]);
  r.Text(152, 160, s.lines[3]);
  r.Apply(s.extra);
  return r.Done();
}

// Nothing but position tells the groups apart, and armour, usable and other items even share one
// row layout, so the order of these calls is part of the format.
Bytes ItemMasterPlain(const ItemMaster& t) {
  Bytes b;
  Group(&b, t.weapons, WeaponRowBytes);
  Group(&b, t.armour, ItemRowBytes);
  Group(&b, t.usable, ItemRowBytes);
  Group(&b, t.other, ItemRowBytes);
  Group(&b, t.boxes, TreasureRowBytes);
  return b;
}

Bytes AttackMasterPlain(const AttackMaster& t) {
  Bytes b;
  Group(&b, t.attacks, AttackRowBytes);
  Group(&b, t.magic, MagicRowBytes);
  Group(&b, t.skills, SkillRowBytes);
  return b;
}

std::vector<uint8_t> ItemMasterFile(const ItemMaster& t) { return Scramble(ItemMasterPlain(t).data()); }

std::vector<uint8_t> AttackMasterFile(const AttackMaster& t) { return Scramble(AttackMasterPlain(t).data()); }

// The attack table is not attempted when saving the item table fails; a failure in the second
// leaves the first already written.
bool WriteMasterTables(const std::string& folder, const ItemMaster& items, const AttackMaster& attacks) {
  return SaveFile(folder + "/Objs/Vykran.Itc", ItemMasterFile(items)) &&
         SaveFile(folder + "/Objs/Vykran.Atc", AttackMasterFile(attacks));
}

}  // namespace writers
