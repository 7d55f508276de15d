// The drive table: drive letters and what each stands for.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

enum DriveType : uint32_t {
  kDriveUnknown = 0,
  kDriveNoRoot = 1,
  kDriveRemovable = 2,
  kDriveFixed = 3,
  kDriveRemote = 4,
  kDriveCdrom = 5,
  kDriveRam = 6,
};

// Fills the table from VYKRAN_DRIVES ("Q=/media/cdrom:cdrom;R=/srv/disc2", the type after the last colon is
// optional: cdrom, fixed, removable, remote, ram; default fixed) and from the iso9660 and udf file systems
// mounted in /proc/mounts, which take the free letters from D on as CD-ROM drives.
void LoadDriveTable();
// Sets one letter ('a'..'z', either case); an empty folder removes it.
void SetDrive(char letter, const std::string& folder, DriveType type);
void ClearDrives();
DriveType GetDriveType(char letter);
std::string DriveFolder(char letter);
// The letter of the drive whose folder holds the path, or 0.
char DriveOfPath(const std::string& hostPath);

}  // namespace plat
