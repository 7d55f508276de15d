// The fix-up program. Nothing in the install changes until everything is ready: the files beside the program
// and the install record are checked first, a running game is asked to close and waited for, every file is
// copied beside its target under a temporary name, and only then are the targets replaced, each old file kept
// under a second name until the last rename has gone through. A failure on the way removes the temporary
// files and puts back what was replaced: the install is the old one or the new one, never a new archive index
// over old data.
#include "setup/setup.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/text.h"
#include "platform/window.h"

const UpdateFile kUpdateFiles[kUpdateFileCount] = {
    {"Vykran", "", "Vykran"},
    {"VYK_DAT3.HDR", "", "vyk_dat3.hdr"},
    {"VYK_DAT3.LIB", "", "vyk_dat3.lib"},
    {"VYK_DAT2.HDR", "", "vyk_dat2.hdr"},
    {"VYKRAN.ATC", "objs/", "Vykran.Atc"},
    {"VYK_DAT2.LIB", "", "vyk_dat2.lib"},
};

namespace {

constexpr const char* kWindowClass = "Sorrel";
constexpr const char* kCaption = "ラノヴァ SETUP";
constexpr size_t kTextBytes = 1024;
// A folder is the game's when it holds the program and data archive 0.
constexpr const char* kInstallMarks[] = {"Vykran", "vyk_dat0.hdr", "vyk_dat0.lib"};

// One line on stderr: why the update did not happen.
__attribute__((format(printf, 1, 2))) void Say(const char* fmt, ...) {
  char line[1024];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  std::fprintf(stderr, "setup: %s\n", line);
}

// "<install>/<sub><name>", bounded; false when it does not fit.
bool FormatTarget(const std::string& folder, const UpdateFile& file, std::string* target) {
  char path[kInstallPathBytes];
  int n = std::snprintf(path, sizeof path, "%s/%s%s", folder.c_str(), file.subfolder, file.installedName);
  if (n < 0 || static_cast<size_t>(n) >= sizeof path) return false;
  // A file that is there keeps its name on disk, whatever its case.
  return plat::ResolvePath(path, target);
}

void FailureText(char* text, size_t size, const UpdateFile& file, const std::string& target) {
  std::snprintf(text, size, "更新に失敗しました。\n%s -> %s\n%sを手動で更新してください。", file.name,
                plat::Utf8ToCp932(target).c_str(), file.name);
}

// The installed game's folder from the install record; false (and the reason on stderr) when there is no
// record or it does not name the game's folder.
bool ReadInstallRecord(std::string* folder) {
  plat::RegKey key = plat::RegOpenKey(kInstallRecordKey);
  if (!key) {
    Say("no install record (%s)", kInstallRecordKey);
    return false;
  }
  char value[kInstallPathBytes];
  uint32_t length = sizeof value, type = 0;
  bool read = plat::RegQueryValue(key, kInstallRecordValue, value, &length, &type);
  plat::RegCloseKey(key);
  if (!read || type != plat::kRegString) {
    if (read) {
      Say("the install record's \"%s\" is not a string", kInstallRecordValue);
    } else {
      Say("the install record has no \"%s\" of at most %zu bytes", kInstallRecordValue, kInstallPathBytes - 1);
    }
    return false;
  }
  // The stored string need not end in a terminator.
  std::string path = plat::Cp932ToUtf8(std::string(value, strnlen(value, length)));
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  if (path.empty() || path[0] != '/' || plat::NameHasParentPart(path)) {
    Say("the install record \"%s\" is not an absolute folder", path.c_str());
    return false;
  }
  for (const UpdateFile& file : kUpdateFiles) {
    std::string target;
    if (!FormatTarget(path, file, &target)) {
      Say("the install folder %s is too long for its files", path.c_str());
      return false;
    }
  }
  for (const char* mark : kInstallMarks) {
    if (!plat::FileExists(path + "/" + mark)) {
      Say("%s is not the game's folder: it holds no %s", path.c_str(), mark);
      return false;
    }
  }
  *folder = path;
  return true;
}

// Removes what the update left beside the install and puts back every file it replaced.
void Undo(std::vector<StagedFile>* files) {
  for (auto it = files->rbegin(); it != files->rend(); ++it) {
    StagedFile& f = *it;
    if (!f.temp.empty()) plat::RemoveFile(f.temp);
    if (f.replaced) {
      bool back = f.kept.empty() ? plat::RemoveFile(f.target) : plat::ReplaceFile(f.kept, f.target);
      if (back) {
        plat::Trace("setup-restored %s", f.target.c_str());
      } else {
        Say("%s could not be put back (the old file is %s)", f.target.c_str(), f.kept.c_str());
      }
    } else if (!f.kept.empty()) {
      plat::RemoveFile(f.kept);
    }
  }
}

// The update itself; the text for the box.
bool Update(char* text, size_t size) {
  std::string folder;
  bool recordRead = false;
  for (const UpdateFile& file : kUpdateFiles) {
    if (!plat::FileExists(file.name)) {
      std::snprintf(text, size, "コピー元の%sが見つかりません。", file.name);
      Say("%s is not beside the program", file.name);
      return false;
    }
    if (!recordRead && !ReadInstallRecord(&folder)) {
      std::snprintf(text, size, "ラノヴァがインストールされていません。");
      return false;
    }
    recordRead = true;
  }
  std::vector<StagedFile> files(kUpdateFileCount);
  for (int i = 0; i < kUpdateFileCount; ++i) FormatTarget(folder, kUpdateFiles[i], &files[i].target);

  plat::CloseOutcome closed = plat::CloseRunningWindow(kWindowClass, kCloseWaitMs);
  if (closed == plat::CloseOutcome::NoAnswer || closed == plat::CloseOutcome::StillRunning) {
    FailureText(text, size, kUpdateFiles[0], files[0].target);
    if (closed == plat::CloseOutcome::NoAnswer) {
      Say("the running game does not answer; nothing was changed");
    } else {
      Say("the running game did not end within %u ms; nothing was changed", kCloseWaitMs);
    }
    return false;
  }

  for (int i = 0; i < kUpdateFileCount; ++i) {
    if (CopyIntoInstall(text, size, folder, kUpdateFiles[i], &files[i]) == 0) {
      Undo(&files);
      return false;
    }
  }
  for (int i = 0; i < kUpdateFileCount; ++i) {
    StagedFile& f = files[i];
    bool kept = plat::ExaminePath(f.target) != plat::PathKind::File || plat::LinkToUniqueFile(f.target, &f.kept) ||
                plat::CopyToUniqueFile(f.target, f.target, &f.kept);
    if (!kept || !plat::ReplaceFile(f.temp, f.target)) {
      FailureText(text, size, kUpdateFiles[i], f.target);
      Say("%s could not be replaced; the installed files were left as they were", f.target.c_str());
      Undo(&files);
      return false;
    }
    f.temp.clear();
    f.replaced = true;
    plat::Trace("setup-replaced %s", f.target.c_str());
  }
  for (StagedFile& f : files) {
    if (!f.kept.empty()) plat::RemoveFile(f.kept);
  }
  std::snprintf(text, size, "正常に更新しました。");
  return true;
}

}  // namespace

int CopyIntoInstall(char* text, size_t textSize, const std::string& installFolder, const UpdateFile& file,
                    StagedFile* staged) {
  if (staged->target.empty() && !FormatTarget(installFolder, file, &staged->target)) {
    std::snprintf(text, textSize, "ラノヴァがインストールされていません。");
    return 0;
  }
  if (!plat::CopyToUniqueFile(file.name, staged->target, &staged->temp)) {
    staged->temp.clear();
    FailureText(text, textSize, file, staged->target);
    Say("%s could not be copied to %s; the installed files were left as they were", file.name,
        staged->target.c_str());
    return 0;
  }
  std::snprintf(text, textSize, "正常に更新しました。");
  return 1;
}

int SetupMain() {
  std::string remembered = plat::CurrentDirectory();
  std::string self = plat::ExecutablePath();
  size_t cut = self.rfind('/');
  if (cut != std::string::npos) plat::SetCurrentDirectory(cut == 0 ? "/" : self.substr(0, cut));
  char text[kTextBytes] = "";
  bool updated = Update(text, sizeof text);
  plat::MessageBox(text, kCaption, plat::BoxButtons::Ok,
                   updated ? plat::BoxIcon::Information : plat::BoxIcon::Stop, plat::BoxOwner::None);
  plat::SetCurrentDirectory(remembered);
  return updated ? 0 : 1;
}
