// Frame times: with VYKRAN_FRAME_TIMES=FILE set, the CPU time of every frame (from one screen change to the
// next) is written to FILE, one line per frame, split by where it went: the zones below, and the rest of the
// game. Off (one load and compare per zone) when the variable is unset. bench/frames.cpp reads the lines.
//
// Line: "FRAME MS TOTAL ZONE=US ... opens=N loads=N": the frame's number (the present that ended it), the
// clock's milliseconds at its end, its CPU time in microseconds (the process's, every thread), then each zone's
// share on the thread that ran it, the files opened during the frame and the loads the game began in it.
#pragma once
#include <cstdint>

namespace plat {

enum CpuZone : int {
  kZoneGame,     // the rest: the game's own work outside every other zone
  kZoneDraw,     // the draw queue's pass over the back buffer
  kZoneFiles,    // opening, reading and writing files
  kZoneImages,   // decoding pictures
  kZoneFonts,    // drawing glyphs
  kZoneMovie,    // decoding and converting movie frames
  kZoneAudio,    // mixing sound
  kZonePresent,  // showing the back buffer
  kZoneCount
};

// True while frame times are written.
bool FrameTimesOn();

// Counts the span of its life under a zone (an inner zone's time is its own, not the outer one's).
class ZoneTimer {
 public:
  explicit ZoneTimer(CpuZone zone) : on_(FrameTimesOn()) {
    if (on_) outer_ = EnterZone(zone);
  }
  ~ZoneTimer() {
    if (on_) LeaveZone(outer_);
  }
  ZoneTimer(const ZoneTimer&) = delete;
  ZoneTimer& operator=(const ZoneTimer&) = delete;

  static CpuZone EnterZone(CpuZone zone);
  static void LeaveZone(CpuZone outer);

 private:
  bool on_;
  CpuZone outer_ = kZoneGame;
};

// The end of a frame (the display calls it at each screen change): writes the frame's line.
void NoteFrameShown(uint32_t frame);
// A file was opened (counted for the frame's line).
void NoteFileOpened();
// The game began a load: a map entered, a battle set up, a movie or a whole picture opened, the staff roll's
// pictures read (counted for the frame's line; any file the frame opens besides is no load).
void NoteLoad();

}  // namespace plat
