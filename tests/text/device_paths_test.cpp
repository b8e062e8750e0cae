/*
 * Runs a table of device paths through the five path functions and compares each part with the
 * expected text, so that all of them split a path at the same separator and the same dot.
 */
#include "text/device_paths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/program_test.h"
#include "support/support.h"

namespace {

using DevicePathsTest = test::ProgramTest;

TEST_F(DevicePathsTest, FolderNameExtensionAndStemByOneRule) {
  struct Case {
    std::u16string path;
    // The folder keeps its closing separator, so folder and name joined give back the path in
    // every row: "C:" and "a.b" make "C:a.b".
    std::u16string folder, name;
    // No dot in the name gives nullopt, while a dot at its end gives an empty extension: "party"
    // against "name.".
    std::optional<std::u16string> extension;
    // The last dot of the name ends the stem, and folder plus stem is the path without extension;
    // for ".hidden" both are empty.
    std::u16string stem, withoutExtension;
  };
  const std::vector<Case> cases = {
      {u"\\Music\\Rock.Pop\\song.live.mp3", u"\\Music\\Rock.Pop\\", u"song.live.mp3", u"mp3",
       u"song.live", u"\\Music\\Rock.Pop\\song.live"},
      // A dot in a folder's name is no extension.
      {u"\\Lists.old\\party", u"\\Lists.old\\", u"party", std::nullopt, u"party",
       u"\\Lists.old\\party"},
      // A colon ends a folder as a backslash does.
      {u"\\NETWORK\\share:song.ogg", u"\\NETWORK\\share:", u"song.ogg", u"ogg", u"song",
       u"\\NETWORK\\share:song"},
      {u"C:a.b", u"C:", u"a.b", u"b", u"a", u"C:a"},
      {u"name.", u"", u"name.", u"", u"name", u"name"},
      {u".hidden", u"", u".hidden", u"hidden", u"", u""},
      {u"\\Storage Card\\", u"\\Storage Card\\", u"", std::nullopt, u"", u"\\Storage Card\\"},
      {u"", u"", u"", std::nullopt, u"", u""},
  };
  for (const Case& c : cases) {
    // Names the row in a failure, as the loop goes on after one.
    const std::string shown = test::Printable(c.path);
    EXPECT_EQ(PathFolder(c.path), c.folder) << shown;
    EXPECT_EQ(PathFileName(c.path), c.name) << shown;
    EXPECT_EQ(PathExtension(c.path), c.extension) << shown;
    EXPECT_EQ(PathStem(c.path), c.stem) << shown;
    EXPECT_EQ(PathWithoutExtension(c.path), c.withoutExtension) << shown;
  }
}

}  // namespace
