// map, unmap and info's network lines, run as the real command line on a temporary device.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/program_test.h"
#include "support/support.h"

namespace {

// Each Run passes the same device root and registry path, which is how a share mapped by one run
// can be listed or unmapped by a later one.
class CliNetwork : public test::ProgramTest {
 protected:
  void SetUp() override {
    // The shared folder lies beside the device root, not inside it, so the device can reach it
    // only through a mapping.
    share_ = device_.Root().parent_path() / "share";
    std::filesystem::create_directories(share_);
    std::ofstream(share_ / "song.mp3") << "x";
  }
  test::CliResult Run(const std::vector<std::string>& arguments) {
    return test::RunCli(arguments, device_.Root(), device_.RegistryPath());
  }
  // info's lines from the network folder on.
  std::string NetworkLines() {
    std::string out = Run({"info"}).out;
    size_t start = out.find("Network folder:");
    // When the heading is missing the whole output is returned, so the failed comparison shows
    // what info printed.
    return start == std::string::npos ? out : out.substr(start);
  }
  test::TempDevice device_;
  std::filesystem::path share_;
};

TEST_F(CliNetwork, MapUnmapAndInfoListTheShares) {
  EXPECT_EQ(NetworkLines(),
            "Network folder:   hidden (RegisterFSRoot is not set)\n"
            "Network shares:   none\n");

  // Mapping succeeds while the network folder is still hidden; the second sentence of the output
  // tells the user how to make it appear.
  test::CliResult mapped = Run({"map", "Music", share_.string()});
  EXPECT_EQ(mapped.status, 0) << mapped.err;
  EXPECT_EQ(mapped.out, "Mapped \\NETWORK\\Music to " + share_.string() +
                            "\n\"\\NETWORK\" appears once RegisterFSRoot is set: switch on a "
                            "\"Net\" box in the Preferences.\n");
  // Aardvark is mapped after Music yet expected before it, so the listing does not follow the
  // order of mapping.
  ASSERT_EQ(Run({"map", "Aardvark", share_.string()}).status, 0);
  EXPECT_EQ(NetworkLines(),
            "Network folder:   hidden (RegisterFSRoot is not set)\n"
            "Network share:    \\NETWORK\\Aardvark = " + share_.string() + "\n"
            "Network share:    \\NETWORK\\Music = " + share_.string() + "\n");

  // Unmapping one share must leave the other listed.
  test::CliResult unmapped = Run({"unmap", "Aardvark"});
  EXPECT_EQ(unmapped.status, 0) << unmapped.err;
  EXPECT_EQ(unmapped.out, "Unmapped \\NETWORK\\Aardvark\n");
  EXPECT_EQ(NetworkLines(),
            "Network folder:   hidden (RegisterFSRoot is not set)\n"
            "Network share:    \\NETWORK\\Music = " + share_.string() + "\n");
}

TEST_F(CliNetwork, RefusalsAndUsageErrors) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string complaint;
  };
  // Status 1 is for a complete request that cannot be carried out, such as a missing folder, and
  // status 2 for one that lacks arguments.
  const Case cases[] = {
      {{"map", "a\\b", share_.string()}, 1, "cannot map \"a\\b\""},
      {{"map", "Music", (share_ / "missing").string()}, 1, "the folder must exist"},
      {{"unmap", "Music"}, 1, "no share is mapped as \"Music\""},
      {{"map", "Music"}, 2, "expects a share name and a folder"},
      {{"unmap"}, 2, "expects a share name"},
  };
  for (const Case& c : cases) {
    test::CliResult result = Run(c.arguments);
    EXPECT_EQ(result.status, c.status) << c.complaint;
    EXPECT_NE(result.err.find(c.complaint), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
  // Checked once after the whole table: had a refused map left a share behind, it would be listed
  // here.
  EXPECT_EQ(NetworkLines(),
            "Network folder:   hidden (RegisterFSRoot is not set)\n"
            "Network shares:   none\n");
}

}  // namespace
