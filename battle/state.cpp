/*
 * Holds the state block shared by the whole battle and the table that gives special encounters
 * their kind and marks those whose enemies get fixed cells.
 */
#include "battle/state.h"

BattleParamsBlock BattleParams;

const SpecialEncounter SpecialEncounterTable[kSpecialEncounters] = {
    {"17INFEBO", 2, 0}, {"21BIG01", 3, 1},   {"0305SH03", 4, 0}, {"21BIG02", 5, 1},   {"2108LUB", 6, 0},
    {"21BIG03", 7, 1},  {"21KATA01", 8, 0},  {"2113INFE", 9, 0}, {"2114BOSS", 10, 0}, {"2114KATA", 11, 0},
    {"21PREDE", 12, 0}, {"2117ISCA", 13, 0}, {"21BIG04", 14, 1}, {"21MEDI", 15, 0},   {"21BIG05", 16, 1},
    {"21BIG06", 17, 1}, {"21BIG07", 18, 1},  {"21BIG08", 19, 1}, {"21BIG09", 20, 1},
};
