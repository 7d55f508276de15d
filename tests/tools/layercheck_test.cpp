// layercheck: the findings on small fixture trees (tests/tools/layercheck/, each with its own map), the files
// it walks, and clean failures on a map that does not read or bad arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/support.h"

namespace {

// The tool runs as a process of its own, so these tests see just its exit code, standard output
// and standard error. It must be built before they run.
const std::string kBinary = std::string(VYK_BINARY_DIR) + "/tools/layercheck/layercheck";
// Ends in a slash, so a tree's name is appended to it directly.
const std::string kFixtures = std::string(VYK_SOURCE_DIR) + "/tests/tools/layercheck/";
// Stands in a row's may-include cell for a folder that may include no other. The refusal messages
// quote it too, so the map text and the expected errors both use this constant, and its bytes must
// match the tool's exactly.
const std::string kDash = "\xE2\x80\x94";  // the map's "none", in UTF-8 (narrow literals are not)

// Runs the tool with its two arguments in their fixed order, the map's file and then the root to
// walk. The test of bad arguments calls RunTool itself, as it needs other argument counts.
vyktest::ToolResult Check(const std::string& docs, const std::string& root) {
  return vyktest::RunTool(kBinary, {docs, root});
}

// Compares the whole of standard output, so the order of the findings, their wording and the
// closing counts are all pinned. Findings come by path and then by line number, 9 before 10. Line
// numbers count from the top of a fixture file, comments and blank lines included, so a line put
// in above a finding changes the expected text here.
TEST(Layercheck, FixtureTreesGiveTheirExactFindings) {
  struct Case {
    // The folder below kFixtures, which also labels a failed check.
    const char* tree;
    // 1 when there are findings and 0 when there are none; the tests below expect 2 for a map or
    // arguments the tool refuses.
    int code;
    std::string out;
  };
  const Case cases[] = {
      // Wrong-way, relative and unknown includes; the longest folder owns both the file and the included
      // path; local, own-folder and angle includes, comments, strings, text files and top-level files pass;
      // the map's fenced example is not the map; gfx/blit.inc opens with a byte-order mark.
      {"layers", 1,
       "battle/objects.h:2: battle/ may not include battle/scripts/run.h"
       " (battle/ may include: sound/, gfx/, base/, platform/)\n"
       "battle/scripts/run.cc:3: battle/scripts/ may not include sound/movie.h"
       " (battle/scripts/ may include: battle/, gfx/, base/, platform/)\n"
       "gfx/blit.inc:1: gfx/ may not include sound/mixer.hpp (gfx/ may include: base/, platform/)\n"
       "gfx/fade.h:5: gfx/ may not include sound/movie.h (gfx/ may include: base/, platform/)\n"
       "gfx/fade.h:8: gfx/ may not include sound/mixer.h, written \"../sound/mixer.h\""
       " (gfx/ may include: base/, platform/)\n"
       "gfx/fade.h:9: unknown folder: zzz/thing.h is in no folder of the layer map\n"
       "gfx/fade.h:10: \"../../outside.h\" leaves the source root\n"
       "gfx/fade.h:15: gfx/ may not include battle/objects.h (gfx/ may include: base/, platform/)\n"
       "platform/sdl/window.cc:3: platform/ may not include gfx/draw.h (platform/ may include no other folder)\n"
       "sound/mixer.hpp:1: sound/ may not include battle/objects.h (sound/ may include: gfx/, base/, platform/)\n"
       "tests/gfx/fade_test.cc:5: unknown folder: zzz/thing.h is in no folder of the layer map\n"
       "layercheck: 9 files, 11 findings\n"},
      // The multimedia libraries' headers, angle or quoted, anywhere but platform/, tests/platform/ and
      // tests/sdl/, each with the platform header to use.
      {"headers", 1,
       "tests/gfx/draw_test.cc:1: <png.h> is libpng's: game code uses platform/image.h\n"
       "tools/view.cc:1: <SDL.h> is SDL's: game code uses platform/window.h\n"
       "top.h:1: <SDL.h> is SDL's: game code uses platform/window.h\n"
       "ui/clock.h:2: <SDL2/SDL_timer.h> is SDL's: game code uses platform/system.h\n"
       "ui/clock.h:3: <libavcodec/codec.h> is FFmpeg's: game code uses platform/movie.h\n"
       "ui/clock.h:4: \"SDL.h\" is SDL's: game code uses platform/window.h\n"
       "ui/clock.h:5: <SDL_audio.h> is SDL's: game code uses platform/audio.h\n"
       "ui/clock.h:6: <SDL2/SDL_mouse.h> is SDL's: game code uses platform/input.h\n"
       "ui/clock.h:7: <SDL2/SDL_keyboard.h> is SDL's: game code uses platform/input.h\n"
       "ui/clock.h:8: <SDL2/SDL_hints.h> is SDL's: game code uses platform/window.h\n"
       "ui/clock.h:9: <SDL2/SDL_messagebox.h> is SDL's: game code uses platform/dialog.h\n"
       "ui/clock.h:10: <libswresample/swresample.h> is FFmpeg's: game code uses platform/movie.h\n"
       "ui/clock.h:11: <ft2build.h> is FreeType's: game code uses platform/font.h\n"
       "ui/clock.h:12: <freetype/freetype.h> is FreeType's: game code uses platform/font.h\n"
       "ui/clock.h:13: <fontconfig/fontconfig.h> is fontconfig's: game code uses platform/font.h\n"
       "ui/clock.h:14: <iconv.h> is iconv's: game code uses platform/text.h\n"
       "ui/clock.h:15: <png.h> is libpng's: game code uses platform/image.h\n"
       "ui/clock.h:16: <pnglibconf.h> is libpng's: game code uses platform/image.h\n"
       "ui/clock.h:17: <libpng16/png.h> is libpng's: game code uses platform/image.h\n"
       "layercheck: 8 files, 19 findings\n"},
      // Calls around the platform in game code only (not in platform/, setup/, tools/, tests/ or top-level
      // files); none in comments, literals, members, other namespaces' functions or longer names; a literal
      // left open ends at its line (a string) or at the end of the file (a comment, a raw string).
      {"calls", 1,
       "base/files.cc:5: std::fopen bypasses the platform: use platform/files.h\n"
       "base/files.cc:6: getenv bypasses the platform: use platform/system.h\n"
       "base/files.cc:7: std::exit bypasses the platform: use platform/system.h\n"
       "base/files.cc:8: ::fopen bypasses the platform: use platform/files.h\n"
       "base/files.cc:9: time bypasses the platform: use platform/system.h\n"
       "base/files.cc:10: abort bypasses the platform: use platform/system.h\n"
       "base/files.cc:10: _Exit bypasses the platform: use platform/system.h\n"
       "base/files.cc:16: exit bypasses the platform: use platform/system.h\n"
       "base/files.cc:20: exit bypasses the platform: use platform/system.h\n"
       "battle/scripts/op.inc:1: std::getenv bypasses the platform: use platform/system.h\n"
       "event/comment.h:1: exit bypasses the platform: use platform/system.h\n"
       "event/raw.h:2: exit bypasses the platform: use platform/system.h\n"
       "event/string.h:2: exit bypasses the platform: use platform/system.h\n"
       "gfx/clock.cc:2: freopen bypasses the platform: use platform/files.h\n"
       "gfx/clock.cc:3: std::tmpfile bypasses the platform: use platform/files.h\n"
       "gfx/clock.cc:4: secure_getenv bypasses the platform: use platform/system.h\n"
       "gfx/clock.cc:5: setenv bypasses the platform: use platform/system.h\n"
       "gfx/clock.cc:6: putenv bypasses the platform: use platform/system.h\n"
       "gfx/clock.cc:7: clock_gettime bypasses the platform: use platform/system.h\n"
       "gfx/clock.cc:8: gettimeofday bypasses the platform: use platform/system.h\n"
       "gfx/clock.cc:9: quick_exit bypasses the platform: use platform/system.h\n"
       "gfx/clock.cc:10: _exit bypasses the platform: use platform/system.h\n"
       "gfx/clock.cc:11: std::abort bypasses the platform: use platform/system.h\n"
       "gfx/clock.cc:12: std::time bypasses the platform: use platform/system.h\n"
       "layercheck: 11 files, 24 findings\n"},
      {"clean", 0, "layercheck: 2 files, 0 findings\n"},
  };
  for (const Case& c : cases) {
    std::string tree = kFixtures + c.tree;
    // Each tree carries its map at its own root. The map is not a source file, so the closing
    // count leaves it out: clean has two headers and reports 2 files.
    vyktest::ToolResult r = Check(tree + "/docs.md", tree);
    // These checks don't stop the loop, so one run shows every tree that differs.
    EXPECT_EQ(r.exitCode, c.code) << c.tree;
    EXPECT_EQ(r.out, c.out) << c.tree;
    // Findings belong on standard output; standard error stays empty even when the exit code is 1.
    EXPECT_EQ(r.err, "") << c.tree;
  }
}

// Plants the same forbidden include in files that must be walked and in files that must not. A
// file walked by mistake raises the file count in the last line, even where its folder would give
// it no finding.
TEST(Layercheck, WalksTheSourcesOutsideBuildHiddenAndSkippedFolders) {
  std::string root = vyktest::MakeTempDir("layercheck-walk");
  // With this map gfx/ may include nothing else, so sound/mixer.h is forbidden there, while sound/
  // may include gfx/.
  vyktest::WriteFile(root + "/docs.md", "| folder | owns | may include |\n|---|---|---|\n| `gfx/` | drawing | " +
                                            kDash + " |\n| `sound/` | sound | `gfx/` |\n");
  const std::string wrong = "#include \"sound/mixer.h\"\n";
  // Walked: every source extension, a folder whose name only begins like a build folder, the root even though
  // it holds the skip marker.
  vyktest::WriteFile(root + "/.layercheck-skip", "");
  vyktest::WriteFile(root + "/gfx/a.cpp", wrong);
  vyktest::WriteFile(root + "/gfx/builder/b.cpp", wrong);
  // Allowed by the map, so it adds a file but no finding. No gfx/a.h is written at that path: the
  // include is judged by its folder, and the file need not exist.
  vyktest::WriteFile(root + "/sound/mixer.h", "#include \"gfx/a.h\"\n");
  // Not walked: other files, build folders at the top, hidden folders, build trees, marked folders.
  vyktest::WriteFile(root + "/gfx/a.cpp.txt", wrong);
  // A name without an extension is no source, whatever it holds.
  vyktest::WriteFile(root + "/gfx/Makefile", wrong);
  vyktest::WriteFile(root + "/build/gfx/a.cpp", wrong);
  vyktest::WriteFile(root + "/build-release/gfx/a.cpp", wrong);
  // Hidden folders are passed over at the top and, in the next line, deeper down too.
  vyktest::WriteFile(root + "/.git/gfx/a.h", wrong);
  vyktest::WriteFile(root + "/gfx/.cache/a.h", wrong);
  // This file marks gfx/out as a build tree, though its name doesn't begin like one. It is empty,
  // so its presence is what counts.
  vyktest::WriteFile(root + "/gfx/out/CMakeCache.txt", "");
  vyktest::WriteFile(root + "/gfx/out/a.cpp", wrong);
  // Below the root the marker shuts out the whole folder with its subfolders, so the gfx/ inside
  // it is not reached. The same marker in the root itself changes nothing.
  vyktest::WriteFile(root + "/gfx/fixtures/.layercheck-skip", "");
  vyktest::WriteFile(root + "/gfx/fixtures/gfx/a.cpp", wrong);

  vyktest::ToolResult r = Check(root + "/docs.md", root);
  EXPECT_EQ(r.exitCode, 1);
  // The three files are gfx/a.cpp, gfx/builder/b.cpp and sound/mixer.h.
  EXPECT_EQ(r.out,
            "gfx/a.cpp:1: gfx/ may not include sound/mixer.h (gfx/ may include no other folder)\n"
            "gfx/builder/b.cpp:1: gfx/ may not include sound/mixer.h (gfx/ may include no other folder)\n"
            "layercheck: 3 files, 2 findings\n");
  EXPECT_EQ(r.err, "");

  // The root may be named with a trailing slash or as "."-relative; paths stay relative to it. One of each.
  vyktest::WriteFile(root + "/gfx/builder/b.cpp", "");
  // The emptied b.cpp is still walked, so the count stays at 3 files while the findings drop to
  // one, which also tests the singular "1 finding".
  r = Check(root + "/docs.md", root + "/");
  EXPECT_EQ(r.out,
            "gfx/a.cpp:1: gfx/ may not include sound/mixer.h (gfx/ may include no other folder)\n"
            "layercheck: 3 files, 1 finding\n");
  // A detour through gfx/ and back names the same root, and the finding must still read gfx/a.cpp.
  r = Check(root + "/docs.md", root + "/gfx/..");
  EXPECT_EQ(r.out,
            "gfx/a.cpp:1: gfx/ may not include sound/mixer.h (gfx/ may include no other folder)\n"
            "layercheck: 3 files, 1 finding\n");
  // With sound/ as the root, mixer.h becomes a top-level file, which no folder's row restricts, so
  // its include passes. The map lies outside this root, which shows that the two arguments are
  // independent.
  r = Check(root + "/docs.md", root + "/sound");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "layercheck: 1 file, 0 findings\n");
}

// Every map here has one fault, and the tool must name it with exit code 2 and print no findings.
// A map accepted in part would leave folders unchecked without a word.
TEST(Layercheck, RefusesAMapThatIsMissingOrDoesNotRead) {
  const std::string head = "| folder | owns | may include |\n|---|---|---|\n";
  struct Case {
    std::string markdown;
    // Begins with the colon that follows the file's path. A line number comes next where a line
    // can be blamed; a file with no table has none.
    std::string error;  // after "DOCS"
  };
  const Case cases[] = {
      {"# Architecture\n\nNo table here.\n", ": no layer map: the file has no table"},
      {"", ": no layer map: the file has no table"},
      {"```\n" + head + "| `gfx/` | drawing | anything |\n```\n", ": no layer map: the file has no table"},
      {"Text.\n\n| member | what |\n|---|---|\n| a | b |\n" + head + "| `gfx/` | drawing | anything |\n",
       ":3: the first table is not the layer map (its columns are: folder | owns | may include)"},
      {head + "\nText.\n", ":1: the layer map has no rows"},
      {head + "| gfx/ | drawing | " + kDash + " |\n", ":3: the folder cell names no folder in backticks"},
      {head + "| `gfx` | drawing | " + kDash + " |\n", ":3: `gfx` is not a folder (write it as `name/`)"},
      {head + "| `../gfx/` | drawing | " + kDash + " |\n", ":3: `../gfx/` is not a folder (write it as `name/`)"},
      {head + "| `gfx/ | drawing | " + kDash + " |\n", ":3: unclosed backtick in the folder cell"},
      {head + "| `gfx/` | " + kDash + " |\n", ":3: the row has 2 cells, not 3"},
      {head + "| `gfx/` |\n", ":3: the row has 1 cell, not 3"},
      {head + "| `gfx/` | drawing |  |\n",
       ":3: the may-include cell must be \"anything\", \"" + kDash + "\" or folders in backticks, not \"\""},
      {head + "| `gfx/` | drawing | everything |\n", ":3: the may-include cell must be \"anything\", \"" + kDash +
                                                         "\" or folders in backticks, not \"everything\""},
      {head + "| `base/` | files | " + kDash + " |\n| `tools/writers/` | writers | game folders, `base/` |\n",
       ":4: the may-include cell has words outside backticks: \"game folders,\" (write every folder in "
       "backticks)"},
      {head + "| `gfx/` | drawing | `core/` |\n", ":3: `core/` is no folder of the map"},
      {head + "| `gfx/` | drawing | anything |\n| `sound/`, `gfx/` | sound | anything |\n",
       ":4: `gfx/` has a row already"},
  };
  std::string dir = vyktest::MakeTempDir("layercheck-map");
  int n = 0;
  for (const Case& c : cases) {
    // Gives each case a file of its own, from map0.md up, so no case reads another's map.
    std::string docs = dir + "/map" + std::to_string(n++) + ".md";
    vyktest::WriteFile(docs, c.markdown);
    // The clean tree is a valid root, so the refusal can come only from the map.
    vyktest::ToolResult r = Check(docs, kFixtures + "clean");
    // The map's text labels a failure, since the numbered file name would not tell which case it
    // was.
    EXPECT_EQ(r.exitCode, 2) << c.markdown;
    EXPECT_EQ(r.out, "") << c.markdown;
    // The path must come back just as it was passed in.
    EXPECT_EQ(r.err, "layercheck: " + docs + c.error + "\n") << c.markdown;
  }
}

TEST(Layercheck, FailsCleanlyOnBadArguments) {
  // Both are valid by themselves, so each case below has one thing wrong with it.
  const std::string docs = kFixtures + "clean/docs.md";
  const std::string root = kFixtures + "clean";
  struct Case {
    // The arguments after the program's name; the first case passes none.
    std::vector<std::string> args;
    std::string err;
  };
  // A surplus argument is refused like a lacking one, not ignored. A folder given as the map fails
  // as unreadable, and a file given as the root gets the same message as a root that doesn't
  // exist.
  const Case cases[] = {
      {{}, "usage: layercheck DOCS.md ROOT\n"},
      {{docs}, "usage: layercheck DOCS.md ROOT\n"},
      {{docs, root, root}, "usage: layercheck DOCS.md ROOT\n"},
      {{root + "/missing.md", root}, "layercheck: cannot read " + root + "/missing.md\n"},
      {{root, root}, "layercheck: cannot read " + root + "\n"},
      {{docs, root + "/missing"}, "layercheck: " + root + "/missing is not a folder\n"},
      {{docs, docs}, "layercheck: " + docs + " is not a folder\n"},
  };
  for (const Case& c : cases) {
    vyktest::ToolResult r = vyktest::RunTool(kBinary, c.args);
    EXPECT_EQ(r.exitCode, 2) << c.err;
    // Nothing reaches standard output, so a script that reads the findings can't take a failed run
    // for a result.
    EXPECT_EQ(r.out, "") << c.err;
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
