// Routes over the tile grid: the shared best-first search that fills a distance grid from a route's
// destination until it meets the walker, the walk back along falling distances, and the routes that hand the
// steps out one tile at a time (30 steps for people and roaming enemies, 200 for the player).
//
// Every neighbour walk visits the eight neighbours of (x, y) in one order: up, right, down, left, up-left,
// up-right, down-right, down-left. People, enemies and the player depend on the exact steps the search gives,
// so its tie rules are part of the interface (see route.cpp).
//
// The search's rules, kept exactly: the squared straight-line distance as key, the earliest open entry on ties
// with the taken entry replaced by the list's last, the target found as a neighbour whether or not it is free, and
// the walk back to the lowest neighbour, first on ties. The distance grid and the open list are made once per map
// (AllocPathGrid) with room for every cell, so no search can fill the list; every neighbour is tested against the
// map's bounds before its distance is read. A route to the walker's own cell has no steps, and every plan that
// answers "no route" leaves no steps behind (last step -1), so a failed plan never walks an older route. A route's
// saved form is 268 or 1,628 bytes, scrambled; a loaded last step is taken into -1 .. steps - 1 and a next step
// into 0 .. steps. bench/route.cpp measures the largest map's search and a person's.
#pragma once
#include <cstdint>

// ---- the distance grid and the search ----

inline constexpr uint16_t kPathUnreached = 0xFFFF;

struct PathOpenEntry {
  int32_t x, y;
  int32_t key;  // dx * dx + dy * dy from the cell to the search's target
};

// One per map: a u16 distance per cell and the state of the last search (valid until the next one).
struct PathGridRecord {
  uint16_t* distance = nullptr;  // width * height, row by row
  int32_t width = 0, height = 0;
  uint8_t* terrain = nullptr;     // the map's terrain grid (bit 0 blocked, bit 7 a character stands there)
  PathOpenEntry* open = nullptr;  // room for every cell of the map: a cell is added at most once per search
  int32_t openCount = 0;
  int32_t startX = 0, startY = 0;    // the search's start: a route's destination
  int32_t targetX = 0, targetY = 0;  // the walker
  int32_t found = 0;
  int32_t backX = 0, backY = 0;  // the walk back's current cell
};
extern PathGridRecord PathGrid;

// Frees an earlier grid, then makes one for a map of width x height cells over its terrain. A size that is not
// positive or exceeds the map grid block (25,600 cells) gives no grid: every cell then counts as outside.
void AllocPathGrid(int32_t width, int32_t height, uint8_t* terrain);
void FreePathGrid();

// Outside the map or bit 0 set: what the search avoids.
bool IsCellBlocked(int32_t x, int32_t y);
// Outside the map, bit 0 or bit 7 set: what a step may not enter.
bool IsCellBlockedForWalk(int32_t x, int32_t y);

// Fills the distance grid outward from the start (a route's destination) until the target (the walker) is a
// neighbour of an expanded cell, expanding at most limit cells. 1 found, 0 not. A start that is the target is
// found at once (the walk back then answers the start).
int32_t SearchPath(int32_t startX, int32_t startY, int32_t targetX, int32_t targetY, int32_t limit);
// One step of the walk back from the target toward the start: 0 nothing (no path found, or the walk is over),
// 1 the walk back stands on the start (out = the start), 2 one step made (out = the next cell).
int32_t PathStepBack(int32_t* outX, int32_t* outY);

// ---- routes ----

inline constexpr int32_t kRouteSteps = 30;                // people and roaming enemies
inline constexpr int32_t kPlayerRouteSteps = 200;         // the player
inline constexpr int32_t kRouteSearchLimit = 200;         // a new route's search limit
inline constexpr int32_t kEventRouteSearchLimit = 20000;  // actors walked by event commands

struct RouteStep {
  int32_t x, y;
};

// The layout is the saved form: five words, the whole step array, the last and next step.
template <int32_t kSteps>
struct FieldRoute {
  int32_t destinationX = 0, destinationY = 0;
  int32_t currentX = 0, currentY = 0;  // the walker when the route was last asked
  int32_t searchLimit = kRouteSearchLimit;
  RouteStep steps[kSteps] = {};
  int32_t lastStep = 0;  // index of the last valid step; -1: no route
  int32_t nextStep = 0;  // index of the step to take next
};
using PersonRoute = FieldRoute<kRouteSteps>;
using PlayerRoute = FieldRoute<kPlayerRouteSteps>;
static_assert(sizeof(PersonRoute) == 268);
static_assert(sizeof(PlayerRoute) == 1628);

// A new route at (x, y): destination, current cell and step 0 all (x, y), last and next step 0, limit 200.
template <int32_t kSteps>
void InitRoute(FieldRoute<kSteps>* route, int32_t x, int32_t y) {
  *route = FieldRoute<kSteps>{};
  route->destinationX = route->currentX = route->steps[0].x = x;
  route->destinationY = route->currentY = route->steps[0].y = y;
}

// The answers of NextRouteStep and NextPlayerRouteStep.
inline constexpr int32_t kRouteGo = 0;       // step to (out x, out y)
inline constexpr int32_t kRouteArrived = 1;  // the walker stands on the destination
inline constexpr int32_t kRouteTaken = 2;    // the next cell is taken: wait or plan again
inline constexpr int32_t kRouteUsedUp = 3;   // the steps ended before the destination: plan again

// Plans a route from the walker to the destination with the route's search limit: 1 planned, 0 no route
// (last step -1). A destination on the walker's own cell plans no steps (last step -1, answer 1).
int32_t PlanRoute(PersonRoute* route, int32_t walkerX, int32_t walkerY, int32_t destinationX,
                  int32_t destinationY);
// The walker's next move along the route: kRouteGo with the cell, kRouteArrived, kRouteTaken or kRouteUsedUp.
// A diagonal step is walked as two straight moves (horizontal first).
int32_t NextRouteStep(PersonRoute* route, int32_t walkerX, int32_t walkerY, int32_t* outX, int32_t* outY);

// The player's route planning modes.
inline constexpr int32_t kPlayerRouteNearest = 0;  // move the destination toward the walker until a route is found
inline constexpr int32_t kPlayerRouteExact = 1;    // the destination only, on the visible screen
inline constexpr int32_t kPlayerRouteScripted = 2;  // the destination only, anywhere on the map
// 1 planned (last step -1 when the walker already stands on the destination), 0 no route (last step -1).
// Outside mode 2 every step lies on the screen: columns scroll x / 48 .. + 13, rows scroll y / 32 .. + 15 of
// the current chip set.
int32_t PlanPlayerRoute(PlayerRoute* route, int32_t walkerX, int32_t walkerY, int32_t destinationX,
                        int32_t destinationY, int32_t mode);
int32_t NextPlayerRouteStep(PlayerRoute* route, int32_t walkerX, int32_t walkerY, int32_t* outX, int32_t* outY);

// The saved form (268 and 1,628 bytes) through the scrambling writer and reader; false unless every byte was
// transferred (a failed load leaves the route as it was). A loaded last step is taken into -1 .. steps - 1 and
// a next step into 0 .. steps.
bool SaveRoute(const PersonRoute* route, int32_t file);
bool LoadRoute(PersonRoute* route, int32_t file);
bool SavePlayerRoute(const PlayerRoute* route, int32_t file);
bool LoadPlayerRoute(PlayerRoute* route, int32_t file);
