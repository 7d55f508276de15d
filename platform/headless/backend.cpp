// The headless backend: a virtual clock that sleeping advances at once (clock.cpp), input and message-box
// answers from a script (script.cpp), injected faults (faults.cpp), a virtual audio output (audio_output.cpp),
// and a trace of what the program showed. This file is the backend the shared code calls: its start-up from
// the environment, the state it keeps (the trace, the presents, the screen's masks) and every hook.
#include "platform/backend.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/control.h"
#include "platform/headless/internal.h"
#include "platform/image.h"
#include "platform/system.h"

namespace plat::headless {
namespace {

// The trace lines kept for TraceLines: the latest ones only, so a long run's memory stays flat.
constexpr size_t kKeptTraceLines = 50000;

struct State {
  std::mutex lock;
  int unansweredInARow = 0;
  std::deque<std::string> trace;  // the last kKeptTraceLines lines
  uint32_t presents = 0;
  bool echo = false;
  bool masksChosen = false;
  PixelMasks masks = kMasks565;
  int rowPadding = 0;  // extra pixels at the end of each row of new surfaces (PadSurfaceRows)
};
State& S() {
  static State* s = new State;
  return *s;
}

// The screen's masks: those the control API chose, else those the faults name, else 5-6-5.
PixelMasks ChosenMasks() {
  {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.masksChosen) return s.masks;
  }
  if (Has(Fault::Depth24)) return PixelMasks{24, 0xFF0000, 0x00FF00, 0x0000FF};
  if (Has(Fault::PixelsOther)) return PixelMasks{16, 0x0F00, 0x00F0, 0x000F};
  if (Has(Fault::Pixels555)) return kMasks555;
  return kMasks565;
}

void CountPresent() {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  ++s.presents;
}

constexpr int64_t kWallStart = 946684800;

class HeadlessBackend : public detail::Backend {
 public:
  BackendKind Kind() const override { return BackendKind::Headless; }
  uint32_t Millis() override { return ClockNow(); }
  // The wall clock runs with the virtual one from a fixed start (2000-01-01 00:00 UTC), so that a run's random
  // numbers (seeded from it) are the same in every run.
  int64_t WallSeconds() override { return kWallStart + ClockNow() / 1000; }
  void Sleep(uint32_t ms) override {
    PassTime(ms);
    RunDueSteps();
    CheckIdleLimit();
  }
  void Poll() override { RunDueSteps(); }
  void ProgramStarted() override { LimitRunWithoutScript(); }
  bool CreateWindow(const WindowDesc&) override { return !Has(Fault::Window); }
  void DestroyWindow() override {}
  void Minimise() override {}
  void Show() override {}

  int32_t DisplayFault(detail::DisplayOp op) override {
    using detail::DisplayOp;
    if (Take(Fault::SurfaceLost)) detail::NoteSurfacesLost();
    switch (op) {
      case DisplayOp::Open:
        return Has(Fault::DisplayOpen) ? kDisplayGeneric : kDisplayOk;
      case DisplayOp::TakeScreen:
        return Has(Fault::DisplayExclusive) ? kDisplayGeneric : kDisplayOk;
      case DisplayOp::CreatePrimary:
        return Has(Fault::DisplayPrimary) ? kDisplayGeneric : kDisplayOk;
      case DisplayOp::CreateSurface:
        return Has(Fault::DisplaySurface) ? kDisplayOutOfMemory : kDisplayOk;
      case DisplayOp::Lock:
        if (Has(Fault::DisplayLock)) return kDisplayGeneric;
        return Take(Fault::StillDrawing) ? kDisplayStillDrawing : kDisplayOk;
      case DisplayOp::Blit:
        return Take(Fault::StillDrawing) ? kDisplayStillDrawing : kDisplayOk;
      case DisplayOp::Fill:
      case DisplayOp::Check:
        return kDisplayOk;
    }
    return kDisplayOk;
  }
  bool SetDisplayMode(int width, int height, int bits) override {
    if (Has(Fault::DisplayMode) || (Has(Fault::DisplayMode640) && width == 640 && height == 480)) {
      Trace("display-mode-refused %d %d %d", width, height, bits);
      return false;
    }
    Trace("display-mode %d %d %d", width, height, bits);
    return true;
  }
  PixelMasks ScreenMasks() override { return ChosenMasks(); }
  int SurfaceRowPadding() override {
    std::lock_guard<std::mutex> guard(S().lock);
    return S().rowPadding;
  }
  void ShowScreen(const uint16_t*, int, int, const PixelMasks&) override {
    CountPresent();
    Trace("present %u", Presents());
  }
  bool WaitVerticalBlank() override { return !Has(Fault::Vblank); }
  void CloseDisplay() override { Trace("display-closed"); }

  bool AudioFault(detail::AudioOp op) override {
    switch (op) {
      case detail::AudioOp::OpenDevice:
        return Has(Fault::AudioDevice);
      case detail::AudioOp::CreateBuffer:
        return Has(Fault::AudioBuffer);
      case detail::AudioOp::Mixer:
        return Has(Fault::AudioMixer);
    }
    return false;
  }
  bool OpenAudioOutput(int rate, uint32_t* leadFrames) override {
    return headless::OpenAudioOutput(rate, leadFrames);
  }
  void CloseAudioOutput() override { headless::CloseAudioOutput(); }
  bool VirtualTimers() override { return !detail::RealAudioForced(); }

  bool FileFault(detail::FileOp op, const std::string& hostPath) override {
    return headless::FileFault(op, hostPath);
  }
  bool FileWriteLimit(const std::string& hostPath, uint64_t* limit) override {
    return headless::FileWriteLimit(hostPath, limit);
  }
  bool MovieEngineFault() override { return Has(Fault::MovieEngine); }

  void Traced(const std::string& line) override {
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.trace.size() == kKeptTraceLines) s.trace.pop_front();
    s.trace.push_back(line);
    if (s.echo) std::fprintf(stderr, "trace: %s\n", line.c_str());
  }

  BoxAnswer MessageBox(const std::string& text, const std::string& caption, BoxButtons buttons,
                       BoxIcon icon) override {
    State& s = S();
    BoxAnswer answer;
    bool queued = TakeAnswer(&answer);
    int unanswered;
    {
      std::lock_guard<std::mutex> guard(s.lock);
      if (queued) {
        s.unansweredInARow = 0;
      } else {
        answer = buttons == BoxButtons::Ok      ? BoxAnswer::Ok
                 : buttons == BoxButtons::YesNo ? BoxAnswer::Yes
                                                : BoxAnswer::Retry;
        ++s.unansweredInARow;
      }
      unanswered = s.unansweredInARow;
    }
    detail::TraceMessageBox(caption, text, icon, answer, queued ? "" : " (default)");
    if (!queued && unanswered > 100) {
      Trace("headless-limit: too many unanswered message boxes");
      ExitProcess(124);
    }
    return answer;
  }
};

}  // namespace

void ForgetUnansweredBoxes() {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  s.unansweredInARow = 0;
}

void Reset() {
  ResetClock();
  ResetScript();
  ResetFaults();
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  s.unansweredInARow = 0;
  s.trace.clear();
  s.presents = 0;
  s.masksChosen = false;
  s.masks = kMasks565;
  s.rowPadding = 0;
  s.echo = false;
}

void PadSurfaceRows(int pixels) {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  s.rowPadding = pixels < 0 ? 0 : pixels;
}

void ChooseScreenMasks(const PixelMasks& masks) {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  s.masksChosen = true;
  s.masks = masks;
}

bool CaptureScreen(Picture* picture) {
  std::vector<uint16_t> pixels;
  int w = 0, h = 0;
  PixelMasks masks;
  if (!detail::CopyScreen(&pixels, &w, &h, &masks)) return false;
  *picture = PictureFrom16(pixels.data(), w, h, w, masks);
  return true;
}

bool SnapDisplay(const std::string& path) {
  Picture picture;
  if (!CaptureScreen(&picture)) return false;
  if (!WritePng(path, picture)) {
    Trace("snap-failed %s", path.c_str());
    return true;
  }
  Trace("snap %s", path.c_str());
  return true;
}

std::vector<std::string> TraceLines() {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  return std::vector<std::string>(s.trace.begin(), s.trace.end());
}

void ClearTrace() {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  s.trace.clear();
}

void EchoTrace(bool on) {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  s.echo = on;
}

uint32_t Presents() {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.presents;
}

}  // namespace plat::headless

namespace plat::detail {

// A fresh headless platform, with the faults VYKRAN_FAULTS names and the script VYKRAN_SCRIPT names. A fault
// the table does not know or a bad script line ends the program (exit code 2) with one line on stderr.
std::unique_ptr<Backend> MakeHeadlessBackend() {
  headless::Reset();
  if (const char* faults = std::getenv("VYKRAN_FAULTS"); faults && *faults) {
    std::string error;
    if (!headless::InjectFaultList(faults, &error)) {
      std::fprintf(stderr, "Vykran: VYKRAN_FAULTS: %s\n", error.c_str());
      std::exit(2);
    }
  }
  if (const char* path = std::getenv("VYKRAN_SCRIPT"); path && *path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    if (!file || !headless::LoadScript(text.str(), &error)) {
      std::fprintf(stderr, "Vykran: script %s: %s\n", path, file ? error.c_str() : "cannot be read");
      std::exit(2);
    }
  }
  return std::make_unique<headless::HeadlessBackend>();
}

}  // namespace plat::detail
