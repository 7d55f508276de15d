// The scene, camera and screen commands (1 to 202) and the actor and map-object commands (251 to 605), and the
// event movie.
//
// Scene commands change maps (MAPEND, MAPNEXT, STARTEV, DESTSET, ZONEEND), stage the entry into a map (MAPIN,
// MAPINWALK) and the walk off its edge (EDGEOUT), take control from the player for a scene and give it back
// (SCENE, SCENEEND), move the camera and the backdrop, fade, switch the weather, block tiles and run a battle
// against one of the map's walkers. Actor commands turn, warp, hide and walk the player and the people, move
// and animate people, and play, move and hide map objects.
//
// What the commands take from data is checked: a person, object or walker index the map lacks, a tile
// outside it, an object of another kind than the command needs, an animation the person's graphics lack make
// the command end without a change; rectangles are cut to the map; weather amounts to the 500 records; a
// count or rate of 0 or less counts as 1, so every command ends.
//
// MAPIN, MAPINWALK and SCENEEND keep their scroll (target, step, frame count, quarter, start) and fade counter in
// a table beside the slots, one row per slot: none can be under way when a game is saved. The vertical scroll
// follows the horizontal one in proportion, and moves 4 pixels a frame when there is no whole frame or quarter to
// divide by, so every scroll ends; MAPINWALK hands control back only after its fade, once the player stands on the
// centre of its own tile. EDGEOUT on an edge tile facing along the edge takes its run back from the event. Every
// placed object keeps its PlacedKind (placedKind) for the kind checks. ZONEEND empties the technique gauge as the
// record's status word. DOORSET makes the door's graphics entry open freely (its kind 1: every door of those
// graphics, until the map is loaded again); BOXRESET closes the box's own treasure record (the box number from its
// name). NPCFRAME reads the person's animation sprite words as one table of 256 x 10 (word p2 is row p2 / 10, step
// p2 % 10); NPCANIM keeps its row and its step and tick in the slot's scratch words, and OBJEFFECT only a started
// mark (the object is the command's own p1). BATTLE runs BattleFromEvent through EventBattle (tests put a stand-in
// there).
//
// The event movies (movie.cpp) play through a 640 x 480 work surface; movies 1 and 2 end with 127 frames of tail
// (the last picture cross-faded out over black, levels 31 to 0, then the field blended in), movie 8 fades the
// screen out over 32 frames while from frame 24 the movie fades in. The band blend those use (SurfaceBandBlend,
// gfx/fade.h) is the cross-fade's table blend of a whole picture into the work surface on the rows a doubled frame
// at (8, 80) leaves free (0..79, 400..479 and the odd rows between): level 0 keeps the picture, 31 the work
// surface. The screen picture movie 8 starts from is the back buffer, which holds the frame last presented. A
// number outside 1..12 is set back to 0.
#pragma once
#include <cstdint>

#include "field/player.h"

// The camera for a player standing at the map pixel: 312 left of and 272 above it, then kept inside the
// map's camera bounds (left, top, then right - 624, bottom - 480, in that order).
void CameraTargetFor(int32_t pixelX, int32_t pixelY, int32_t* x, int32_t* y);

// The battle BATTLE runs (BattleFromEvent, app/battles.h, which the program installs; tests put a stand-in
// here). None installed: no battle (0).
extern FieldBattleFn EventBattle;

// The commands' handlers (RunMapEnd ... RunBoxReset) are declared with the opcode list (event/commands.h).

// PlayEventMovie (event/flags.h) plays the movie FlagBankC[255] names (1 to 12) full-screen, then sets the
// number to 0. Nothing plays in safe mode or without sound (the number then stays), and a number outside 1..12
// plays nothing and leaves the music alone. The movie file of a number, or null outside 1..12:
const char* EventMovieFile(int32_t number);
