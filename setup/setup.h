// The fix-up program: closes a running game, then puts the updated game program, data archives and attack
// table from its own folder into the installed game's folder (named by the install record in the registry),
// and reports the outcome in one message box.
//
// It is its own executable on the platform alone. Its folder is that of its own file (ExecutablePath, never
// VYKRAN_HOME); the install record (HKEY_LOCAL_MACHINE\SOFTWARE\Sorrel\Setup, "vyk_win", a string of at most 259
// bytes whose terminator may be missing) holds the installed folder as an absolute host path. The record is
// trusted only when it names a folder without ".." parts that holds the game's program Vykran and data archive 0,
// and when every target ("FOLDER/objs/VYKRAN.ATC" is the longest) fits in 259 bytes; else the update treats the
// game as not installed. Targets are resolved ignoring case.
//
// The update runs in phases and changes the install only in the last: the six sources and the record are checked
// in the order the files are reported, a running game is asked to close and waited for (10 s), each file is copied
// beside its target under a unique name with the source's permissions (CopyToUniqueFile, flushed), then each old
// file gets a second name (LinkToUniqueFile, a hard link; a copy where links are not possible) and its new file is
// renamed over it. A failed copy removes the copies; a failed rename also renames the kept old files back, so the
// install is the old one or the new one (the trace says setup-replaced and setup-restored). The box shows the text
// of the step that decided the outcome; the exit status is 0 when the install was updated, 1 otherwise, and stderr
// says why.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// One file of the update: its name beside the program (any case there) and the subfolder of the install that
// receives it; the file it replaces keeps the name it has on disk, and a file the install does not have yet
// takes the name the game opens it by.
struct UpdateFile {
  const char* name;
  const char* subfolder;  // "" or "objs/"
  const char* installedName;
};

// The files, in the order they are checked, copied and reported.
inline constexpr int kUpdateFileCount = 6;
extern const UpdateFile kUpdateFiles[kUpdateFileCount];

// The install record: the installed game's folder (an absolute host path).
inline constexpr const char* kInstallRecordKey = "SOFTWARE\\Sorrel\\Setup";
inline constexpr const char* kInstallRecordValue = "vyk_win";
// Room for the record's value and for every target path built from it, terminator included.
inline constexpr size_t kInstallPathBytes = 260;
// How long a running game is given to end after the close request.
inline constexpr uint32_t kCloseWaitMs = 10000;

// One file on its way into the install.
struct StagedFile {
  std::string target;  // the installed file (host path, spelt as on disk when it exists)
  std::string temp;    // the copy beside it, not yet renamed over it
  std::string kept;    // the old file's second name while the update may still be undone
  bool replaced = false;
};

// Copies the file from the current folder into a temporary file beside its target in the install folder.
// Always writes a result text (CP932) into text; 1 on success, 0 on failure.
int CopyIntoInstall(char* text, size_t textSize, const std::string& installFolder, const UpdateFile& file,
                    StagedFile* staged);

// The program: all of the above, the message box, and the exit status (0 updated, 1 not).
int SetupMain();
