// Files with the game's names: backslashes, any case, drive letters.
//
// Game paths keep their Windows form in game code ("objs\\x.sef", "q:\\vyk_win.cd1"); the resolver turns them into
// host paths: backslashes become slashes, drive letters come from the drive table, and each existing part is
// matched ignoring case. Sharing modes have no meaning here: any number of opens of one file may coexist.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Turns a game path into a host path: "X:\..." through the drive table, backslashes into slashes, each part
// that exists matched ignoring case (a part that does not exist keeps the case given). A relative path is
// taken from the current directory. False for a drive letter the table does not know.
bool ResolvePath(std::string_view gamePath, std::string* hostPath);
// True when the game path names an existing regular file that can be opened for reading.
bool FileExists(std::string_view gamePath);

// True when a name meant to stay inside a folder would leave it: an absolute name ("\x", "/x"), a drive
// name ("q:x"), or a ".." part. Such names are refused like files that cannot be opened.
bool NameLeavesFolder(std::string_view name);
// True when some part of the name is "..".
bool NameHasParentPart(std::string_view name);

// Open files. Sharing modes have no meaning here: any number of opens of one file may coexist.
enum class FileMode {
  Read,           // an existing regular file, for reading
  CreateWrite,    // created or truncated, for writing
  OpenReadWrite,  // opened, or created when missing, for reading and writing
};
enum class SeekFrom { Begin = 0, Current = 1, End = 2 };
inline constexpr int kNoFile = -1;

// The open file, or kNoFile when it cannot be opened (missing, a folder, no permission, a missing folder on
// the way, an injected fault).
int OpenFile(std::string_view gamePath, FileMode mode);
// Reads up to n bytes; *done receives the count read (less than n at the end of the file). False on an
// error or a file that is not open.
bool ReadFile(int file, void* buffer, uint32_t n, uint32_t* done);
// Writes n bytes; *done receives the count written. False unless all n bytes were written.
bool WriteFile(int file, const void* buffer, uint32_t n, uint32_t* done);
// Moves the position; the new position from the start, or -1 when the move fails (before the start, a file
// that is not open).
int64_t SeekFile(int file, int64_t offset, SeekFrom from);
// The length of the open file, or -1.
int64_t FileSize(int file);
// An open file of no name that holds a copy of n bytes, positioned at its start (read, seek and size as for any
// open file; CloseFile frees it): bytes already read and checked are read again exactly as they were, whatever
// happens to the file they came from. kNoFile when it cannot be made.
int OpenMemoryFile(const void* bytes, uint32_t n);
void CloseFile(int file);
// Copies one file over another (replacing it whole: the copy is written beside the target and renamed over
// it). False when the source cannot be read or the copy cannot be written.
bool CopyFile(std::string_view fromGamePath, std::string_view toGamePath);
// Copies a file as its backup: like CopyFile, but only a regular file is copied (never through a link) and
// the copy takes the permissions and the modification time of the file it copies.
bool BackupFile(std::string_view fromGamePath, std::string_view toGamePath);
// Creates a new empty file for writing beside the game path, named after it with a unique ending
// ("NAME-xxxxxx"): exclusively, so never an existing file and never through a link. The faults of the game
// path apply to it (open, write, write-after). The new file's game path goes to *createdGamePath; kNoFile
// when no file can be created.
int CreateUniqueFile(std::string_view gamePath, std::string* createdGamePath);
// Copies a file into a new file made beside the game path as CreateUniqueFile makes it (its faults apply), with
// the permissions of the file it copies (an executable stays executable), flushed to the disk. The new
// file's game path goes to *createdGamePath. False, and nothing left behind, when the source cannot be read or
// the copy cannot be written whole.
bool CopyToUniqueFile(std::string_view fromGamePath, std::string_view besideGamePath,
                      std::string* createdGamePath);
// Gives an existing regular file a second name beside it ("NAME-xxxxxx", a hard link: the same file, not a
// copy), so that it outlives a rename over its own name. False where the file system has no links.
bool LinkToUniqueFile(std::string_view gamePath, std::string* createdGamePath);
// Removes the files and links of a folder whose names begin with the prefix (exactly, case and all); never
// a folder. The count removed.
int RemoveFilesStartingWith(std::string_view gameFolder, std::string_view prefix);
// What a name is, without following a link.
enum class PathKind { Missing, File, Link, Other };
// The kind of the name's own entry and, when given, its modification in seconds since the epoch.
PathKind ExaminePath(std::string_view gamePath, int64_t* modified = nullptr);
// Takes the exclusive lock named by the game path (its lock file is created when missing, never through a
// link: a link found there is removed first), waiting at most 3 seconds (real time) while another process holds
// it; kNoFile when it cannot be taken. UnlockFile gives it up (so does the end of the process).
int LockFile(std::string_view gamePath);
void UnlockFile(int lock);
// Flushes an open file's data to the disk; false when it cannot.
bool SyncFile(int file);
// Renames a file over another (replacing it at once, as a whole; both in one folder), then flushes the folder.
// False when the rename fails: both files are then as they were.
bool ReplaceFile(std::string_view fromGamePath, std::string_view toGamePath);
// Removes a file; false when there is none or it cannot be removed.
bool RemoveFile(std::string_view gamePath);
// Creates a folder when it is missing (its parent must exist); true when it exists afterwards.
bool MakeFolder(std::string_view gamePath);
// The file's last modification in seconds since the epoch; false when there is no such file.
bool FileModifiedTime(std::string_view gamePath, int64_t* seconds);

}  // namespace plat
