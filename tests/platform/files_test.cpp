// Open files of the platform: modes, the injected faults, copying.
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/headless/control.h"
#include "platform/mmio.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "tests/support/support.h"

namespace {

// Runs the platform's file calls against real files in a temporary folder made for each test, with
// the headless backend started first. The tests lay out files with the support helpers, act
// through `plat`, and check the returned values together with what is left on disk. Failures that
// a real disk seldom gives are injected by name, as an operation and the end of a path. Such a
// fault stays in force until it is cleared, so a test clears it before it needs the same operation
// on that path to succeed.
class PlatformFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::StartupWith(plat::BackendKind::Headless);
    root_ = vyktest::MakeTempDir("pfiles");
  }
  std::string root_;
};

TEST_F(PlatformFiles, OpenModes) {
  vyktest::WriteFile(root_ + "/a.dat", "hello");
  vyktest::MakeDirs(root_ + "/folder");
  struct Case {
    std::string path;
    plat::FileMode mode;
    bool opens;
  };
  // An existing folder is refused as a file, and CreateWrite does not make missing parent folders.
  // OpenReadWrite does create a missing file, which the check after the loop confirms on disk.
  const Case cases[] = {
      {root_ + "/a.dat", plat::FileMode::Read, true},
      {root_ + "/missing.dat", plat::FileMode::Read, false},
      {root_ + "/folder", plat::FileMode::Read, false},
      {root_ + "/nofolder/new.dat", plat::FileMode::CreateWrite, false},
      {root_ + "/new.dat", plat::FileMode::OpenReadWrite, true},
      {"", plat::FileMode::Read, false},
  };
  for (const Case& c : cases) {
    int f = plat::OpenFile(c.path, c.mode);
    EXPECT_EQ(f != plat::kNoFile, c.opens) << c.path;
    // Refused opens reach this call as well, so CloseFile has to accept kNoFile.
    plat::CloseFile(f);
  }
  EXPECT_TRUE(std::filesystem::exists(root_ + "/new.dat"));
}

// Runs an open on another thread; true when it came back within seconds. One that waits is released by
// opening (and closing) both ends of the pipe, so a failing test still ends.
bool ReturnsAtOnce(const std::string& fifo, const std::function<void()>& open) {
  // Written by the opener thread and polled by this one, hence atomic.
  std::atomic<bool> done{false};
  std::thread opener([&] {
    open();
    done = true;
  });
  // At most 300 pauses of 10 ms, about 3 s, before the open counts as waiting.
  for (int i = 0; i < 300 && !done; ++i) usleep(10000);
  // The verdict is taken before the pipe is released: a waiting open finishes after the release
  // and sets `done` as well, which would otherwise pass for a prompt return.
  bool atOnce = done;
  // On Linux, opening a pipe for both reading and writing does not wait, and it supplies whichever
  // end the stuck open lacks. Without it the join below would hang.
  if (!atOnce) ::close(::open(fifo.c_str(), O_RDWR | O_NONBLOCK));
  opener.join();
  return atOnce;
}

TEST_F(PlatformFiles, SpecialFilesAreFilesThatCannotBeOpened) {
  std::string fifo = root_ + "/Vykran01.sav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  struct Case {
    const char* what;
    std::function<bool()> opens;
  };
  // Closes whatever it got and reports only whether there was a handle, so no case leaves the pipe
  // open for the next one.
  auto open = [](const std::string& path, plat::FileMode mode) {
    int f = plat::OpenFile(path, mode);
    plat::CloseFile(f);
    return f != plat::kNoFile;
  };
  const Case cases[] = {
      {"read", [&] { return open(fifo, plat::FileMode::Read); }},
      {"create", [&] { return open(fifo, plat::FileMode::CreateWrite); }},
      {"read-write", [&] { return open(fifo, plat::FileMode::OpenReadWrite); }},
      {"read by a case-blind name", [&] { return open(root_ + "/VYKRAN01.SAV", plat::FileMode::Read); }},
      {"a device", [&] { return open("/dev/null", plat::FileMode::Read); }},
      {"multimedia",
       [&] {
         plat::MmioFile* m = plat::MmioOpen(fifo);
         plat::MmioClose(m);
         return m != nullptr;
       }},
      {"registry",
       [&] {
         // The registry is pointed at the pipe only for this case. Creating a key is expected to
         // give 0, and the switch back to the memory registry keeps later registry calls off the
         // pipe.
         plat::UseRegistryFile(fifo);
         plat::RegKey key = plat::RegCreateKey("SOFTWARE\\Sorrel\\vyk_win", nullptr);
         plat::RegCloseKey(key);
         plat::UseMemoryRegistry();
         return key != 0;
       }},
  };
  for (const Case& c : cases) {
    // Starts as true so that the check below passes only if the case really ran and reported a
    // refusal. Reading it needs no lock, since the opener thread has been joined by then.
    bool opened = true;
    EXPECT_TRUE(ReturnsAtOnce(fifo, [&] { opened = c.opens(); })) << c.what << " waits on the pipe";
    EXPECT_FALSE(opened) << c.what;
  }
  // A refused create must not have replaced the pipe with an ordinary file. FileExists still
  // answers false for it, although the name is there.
  struct stat st;
  ASSERT_EQ(stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is left as it was";
  EXPECT_FALSE(plat::FileExists(fifo));
}

TEST_F(PlatformFiles, ReadWriteSeekAndSize) {
  int f = plat::OpenFile(root_ + "/rw.dat", plat::FileMode::OpenReadWrite);
  uint32_t done = 0;
  EXPECT_TRUE(plat::WriteFile(f, "abcdef", 6, &done));
  EXPECT_EQ(done, 6u);
  EXPECT_EQ(plat::FileSize(f), 6);
  // Two back from the end of six bytes is offset 4, so the read that follows gets "ef": 2 bytes of
  // the 8 asked for, and still a success. That leaves the position at 6, from where 10 back would
  // lie before the start, and the seek is refused with -1.
  EXPECT_EQ(plat::SeekFile(f, -2, plat::SeekFrom::End), 4);
  char buf[8];
  EXPECT_TRUE(plat::ReadFile(f, buf, 8, &done));
  EXPECT_EQ(done, 2u) << "a short read at the end of the file";
  EXPECT_EQ(plat::SeekFile(f, -10, plat::SeekFrom::Current), -1);
  plat::CloseFile(f);
  // The handle is used after its close on purpose: the read has to fail.
  EXPECT_FALSE(plat::ReadFile(f, buf, 1, &done));
  EXPECT_EQ(plat::FileSize(plat::kNoFile), -1);
}

TEST_F(PlatformFiles, InjectedFaultsNameTheEndOfThePath) {
  vyktest::WriteFile(root_ + "/objs/x.dat", "x");
  vyktest::WriteFile(root_ + "/objs/ax.dat", "x");
  // The fault is spelt in capitals with a backslash, yet it has to hit the lower-case path with
  // slashes. Clearing it takes the same spelling.
  ASSERT_TRUE(plat::headless::InjectFault("open:OBJS\\X.DAT"));
  EXPECT_EQ(plat::OpenFile(root_ + "/objs/x.dat", plat::FileMode::Read), plat::kNoFile);
  int other = plat::OpenFile(root_ + "/objs/ax.dat", plat::FileMode::Read);
  EXPECT_NE(other, plat::kNoFile) << "a fault matches whole parts only";
  plat::CloseFile(other);
  ASSERT_TRUE(plat::headless::ClearFault("open:OBJS\\X.DAT"));
  int again = plat::OpenFile(root_ + "/objs/x.dat", plat::FileMode::Read);
  EXPECT_NE(again, plat::kNoFile);
  plat::CloseFile(again);

  ASSERT_TRUE(plat::headless::InjectFault("write:x.dat"));
  // A write fault leaves the open alone; only the writing fails.
  int w = plat::OpenFile(root_ + "/objs/x.dat", plat::FileMode::OpenReadWrite);
  // Starts at 7 so that the 0 expected afterwards must have been stored by the failed write.
  uint32_t done = 7;
  EXPECT_FALSE(plat::WriteFile(w, "y", 1, &done));
  EXPECT_EQ(done, 0u);
  plat::CloseFile(w);
  EXPECT_EQ(vyktest::ReadFile(root_ + "/objs/x.dat"), "x");
  // The fault is still set and names the target, so the copy fails on its writing side.
  EXPECT_FALSE(plat::CopyFile(root_ + "/objs/ax.dat", root_ + "/objs/x.dat"));
  EXPECT_EQ(vyktest::ReadFile(root_ + "/objs/x.dat"), "x") << "a failed copy leaves the target whole";
}

TEST_F(PlatformFiles, CopyReplacesTheTargetWholeAndLeavesNoTemporaryFile) {
  std::string big(200000, 'b');
  vyktest::WriteFile(root_ + "/from.dat", big);
  vyktest::WriteFile(root_ + "/to.dat", "old");
  // These permissions are set on the old target so that the check after the copy can tell whether
  // they were carried over to the new content.
  chmod((root_ + "/to.dat").c_str(), 0600);
  EXPECT_TRUE(plat::CopyFile(root_ + "/FROM.DAT", root_ + "/to.dat"));
  EXPECT_EQ(vyktest::ReadFile(root_ + "/to.dat"), big);
  struct stat st;
  ASSERT_EQ(stat((root_ + "/to.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the target keeps its permissions";
  // Only from.dat and to.dat may be in the folder; a temporary file left by the copy would make it
  // three.
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(root_)) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 2);
  EXPECT_FALSE(plat::CopyFile(root_ + "/missing.dat", root_ + "/to.dat"));
}

// A "write-after:N" fault lets N bytes through, then writes fail as on a full disk; the count is per open.
TEST_F(PlatformFiles, WritesFailOnceTheInjectedRoomIsUsedUp) {
  ASSERT_TRUE(plat::headless::InjectFault("write-after:5:full.dat"));
  int f = plat::OpenFile(root_ + "/full.dat", plat::FileMode::CreateWrite);
  ASSERT_NE(f, plat::kNoFile);
  uint32_t done = 0;
  // Three of the 5 bytes are used here. The next write asks for 4 and gets 2 in, "de", so it fails
  // but reports 2. After that there is no room and even one byte reports 0, which leaves "abcde"
  // on disk.
  EXPECT_TRUE(plat::WriteFile(f, "abc", 3, &done));
  EXPECT_FALSE(plat::WriteFile(f, "defg", 4, &done));
  EXPECT_EQ(done, 2u);
  EXPECT_FALSE(plat::WriteFile(f, "h", 1, &done));
  EXPECT_EQ(done, 0u);
  plat::CloseFile(f);
  EXPECT_EQ(vyktest::ReadFile(root_ + "/full.dat"), "abcde");
  f = plat::OpenFile(root_ + "/full.dat", plat::FileMode::Read);
  plat::CloseFile(f);
  ASSERT_TRUE(plat::headless::ClearFault("write-after:5:full.dat"));
}

TEST_F(PlatformFiles, ReplaceRemoveFoldersAndTimes) {
  vyktest::WriteFile(root_ + "/new.tmp", "new");
  vyktest::WriteFile(root_ + "/Slot.sav", "old");
  // The target is given in lower case but must land on the existing Slot.sav, not beside it under
  // a second spelling.
  EXPECT_TRUE(plat::ReplaceFile(root_ + "/new.tmp", root_ + "/slot.sav")) << "an existing target in any case";
  EXPECT_EQ(vyktest::ReadFile(root_ + "/Slot.sav"), "new");
  EXPECT_FALSE(std::filesystem::exists(root_ + "/new.tmp"));
  EXPECT_FALSE(plat::ReplaceFile(root_ + "/missing.tmp", root_ + "/Slot.sav"));
  vyktest::WriteFile(root_ + "/b.tmp", "b");
  // The rename fault goes by the target's name. The refused replacement has to leave b.tmp in
  // place, since the first RemoveFile below expects to find it.
  ASSERT_TRUE(plat::headless::InjectFault("rename:Slot.sav"));
  EXPECT_FALSE(plat::ReplaceFile(root_ + "/b.tmp", root_ + "/Slot.sav"));
  ASSERT_TRUE(plat::headless::ClearFault("rename:Slot.sav"));
  EXPECT_EQ(vyktest::ReadFile(root_ + "/Slot.sav"), "new");

  EXPECT_TRUE(plat::RemoveFile(root_ + "/b.tmp"));
  EXPECT_FALSE(plat::RemoveFile(root_ + "/b.tmp"));

  EXPECT_TRUE(plat::MakeFolder(root_ + "/save"));
  EXPECT_TRUE(plat::MakeFolder(root_ + "/SAVE")) << "an existing folder in any case";
  EXPECT_FALSE(plat::MakeFolder(root_ + "/Slot.sav")) << "a file is no folder";
  EXPECT_FALSE(plat::MakeFolder(root_ + "/a/b")) << "the parent must exist";

  // Starts at 0, so the lower bound shows that a real time was stored.
  int64_t when = 0;
  ASSERT_TRUE(plat::FileModifiedTime(root_ + "/slot.sav", &when));
  EXPECT_GT(when, 1600000000);
  EXPECT_FALSE(plat::FileModifiedTime(root_ + "/save", &when)) << "a folder has no modification time here";
  EXPECT_FALSE(plat::FileModifiedTime(root_ + "/none", &when));
}

// A copy staged beside its target: the source's permissions, named after the target as it is spelt on disk,
// and nothing left behind when the copy cannot be written whole. A second name of a file outlives a rename
// over the first.
TEST_F(PlatformFiles, StagedCopiesAndSecondNames) {
  vyktest::WriteFile(root_ + "/update/GAME", "new program");
  chmod((root_ + "/update/GAME").c_str(), 0755);
  vyktest::WriteFile(root_ + "/install/Game", "old");
  // The target's permissions differ from the source's, so the staged copy's mode shows which of
  // the two it took.
  chmod((root_ + "/install/Game").c_str(), 0444);
  std::string staged;
  ASSERT_TRUE(plat::CopyToUniqueFile(root_ + "/update/game", root_ + "/install/GAME", &staged));
  EXPECT_EQ(staged.rfind(root_ + "/install/Game-", 0), 0u) << staged;
  // The unique part is six characters after the dash.
  EXPECT_EQ(staged.size(), (root_ + "/install/Game-").size() + 6);
  EXPECT_EQ(vyktest::ReadFile(staged), "new program");
  struct stat st;
  ASSERT_EQ(stat(staged.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u) << "an executable stays executable";
  EXPECT_EQ(vyktest::ReadFile(root_ + "/install/Game"), "old") << "the target is not touched";

  std::string second;
  ASSERT_TRUE(plat::LinkToUniqueFile(root_ + "/install/game", &second));
  EXPECT_EQ(second.rfind(root_ + "/install/Game-", 0), 0u) << second;
  // The staged file takes over the name Game, although the old one was read-only. The old content
  // is then reachable only through the second name.
  ASSERT_TRUE(plat::ReplaceFile(staged, root_ + "/install/Game"));
  EXPECT_EQ(vyktest::ReadFile(root_ + "/install/Game"), "new program");
  EXPECT_EQ(vyktest::ReadFile(second), "old") << "the old file lives on under its second name";
  EXPECT_FALSE(plat::LinkToUniqueFile(root_ + "/install/none", &second));

  std::string big(100000, 'x');
  vyktest::WriteFile(root_ + "/update/BIG", big);
  // The fault names the target, yet it has to stop the staged copy, whose own name is longer. Only
  // 70000 of the 100000 bytes fit, so the copy fails midway.
  ASSERT_TRUE(plat::headless::InjectFault("write-after:70000:install/big"));
  // The path is handed back only on success; a failed copy must leave the caller's string alone.
  std::string failed = "unchanged";
  EXPECT_FALSE(plat::CopyToUniqueFile(root_ + "/update/BIG", root_ + "/install/big", &failed));
  EXPECT_EQ(failed, "unchanged");
  EXPECT_FALSE(plat::CopyToUniqueFile(root_ + "/update/none", root_ + "/install/big", &failed));
  ASSERT_TRUE(plat::headless::ClearFault("write-after:70000:install/big"));
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(root_ + "/install")) entries += e.is_regular_file();
  EXPECT_EQ(entries, 2) << "the target and its second name; no half-written copy";
}

}  // namespace
