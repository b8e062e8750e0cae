// Writes that cannot or may not be done, run as the real command line: read-only targets, links,
// devices and pipes, a full output, and two runs that change the same registry at once.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/store_lock.h"
#include "support/program_test.h"
#include "support/support.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string HostText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class CliFailedWrites : public test::ProgramTest {
 protected:
  CliFailedWrites() { test::PutFiveSongsInTwoFolders(); }
  test::CliResult Run(const std::vector<std::string>& arguments,
                      const std::filesystem::path& outputTo = {}) {
    return test::RunCli(arguments, device_.Root(), device_.RegistryPath(), true, outputTo);
  }
  // Builds and saves the library, so that the commands below find the songs.
  void Rebuild() {
    test::CliResult built = Run({"rebuild"});
    ASSERT_EQ(built.status, 0) << built.err;
  }
  test::TempDevice device_;
};

// A read-only file (no write permission, and these tests run as root too) is refused by every
// rewrite with the usual failure text, exit 1, and left byte for byte as it was.
TEST_F(CliFailedWrites, ReadOnlyTargetsAreRefusedAndKeptAsTheyWere) {
  struct Case {
    const char* name;
    std::function<std::filesystem::path()> target;  // made read-only
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {"playlist",
       [] {
         test::WriteDeviceFile(u"\\My Documents\\Mix.m3u", "\\Music\\Rock\\lame_id3v1.mp3\r\n");
         return test::HostPath(u"\\My Documents\\Mix.m3u");
       },
       {"playlist", "save", "--player", "m3u", "--all", "\\My Documents\\Mix.m3u"},
       "Couldn't open \\My Documents\\Mix.m3u!\r\nError Code 5"},
      {"song",
       [] { return test::HostPath(u"\\Music\\Rock\\lame_id3v23.mp3"); },
       {"tags", "\\Music\\Rock\\lame_id3v23.mp3", "--title", "New Title Much Longer"},
       "File does not exist or is in use!"},
      {"library file",
       [] { return test::HostPath(u"\\My Documents\\Marrowtune.tsv"); },
       {"rebuild"},
       "Couldn't open or create Marrowtune.tsv! Library has not been saved."},
      {"registry: prefs set",
       [this] {
         EXPECT_EQ(Run({"prefs", "set", "viewOrder", "3"}).status, 0);
         return device_.RegistryPath();
       },
       {"prefs", "set", "viewOrder", "4"},
       "could not be saved (error 5)"},
      {"registry: map",
       [this] { return device_.RegistryPath(); },
       {"map", "Share", "/"},
       "could not be saved (error 5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rebuild();
    const std::filesystem::path target = c.target();
    const std::string before = HostText(target);
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    test::CliResult result = Run(c.arguments);
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_TRUE(Contains(result.err, c.message)) << result.err;
    EXPECT_EQ(HostText(target), before);
    chmod(target.c_str(), 0644);
  }
}

// A save of the registry that fails is a failed command; so is output that cannot be written.
TEST_F(CliFailedWrites, FailedRegistrySavesAndOutputEndWithStatusOne) {
  Rebuild();
  ASSERT_EQ(Run({"map", "Share", "/"}).status, 0);
  ASSERT_EQ(chmod(device_.RegistryPath().c_str(), 0444), 0);
  test::CliResult unmapped = Run({"unmap", "Share"});
  EXPECT_EQ(unmapped.status, 1) << unmapped.out << unmapped.err;
  chmod(device_.RegistryPath().c_str(), 0644);

  for (std::vector<std::string> arguments : std::vector<std::vector<std::string>>{
           {"stats"}, {"info"}, {"tree"}, {"prefs"}, {"--help"}}) {
    SCOPED_TRACE(arguments.front());
    test::CliResult full = Run(arguments, "/dev/full");
    EXPECT_EQ(full.status, 1) << full.err;
    EXPECT_TRUE(Contains(full.err, "the output could not be written")) << full.err;
    EXPECT_EQ(Run(arguments, "/dev/null").status, 0);
  }

  // A usage error stays a usage error when even its message cannot be written.
  const std::string usage = std::string(MARROWTUNE_CLI) + " --root '" +
                            device_.Root().string() + "' --registry '" +
                            device_.RegistryPath().string() + "' tree --view 9 2>/dev/full";
  const int status = std::system(usage.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
}

// A registry given as a link is saved at the link's target; a song that is a link beneath the
// root is edited where the link leads; an export to a device writes there and reports its
// failure; a pipe at the tag cache's place makes a rebuild wait for nothing.
TEST_F(CliFailedWrites, LinksDevicesAndPipesAreWrittenThroughOrRefused) {
  const std::filesystem::path folder = device_.RegistryPath().parent_path();
  const std::filesystem::path real = folder / "real.reg";
  const std::filesystem::path link = folder / "link.reg";
  std::filesystem::create_symlink("real.reg", link);
  test::CliResult set = test::RunCli({"prefs", "set", "viewOrder", "4"}, device_.Root(), link);
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_TRUE(Contains(HostText(real), "\"viewOrder\"=dword:00000004")) << HostText(real);

  std::filesystem::create_symlink("lame_id3v23.mp3", test::HostPath(u"\\Music\\Rock\\inlink.mp3"));
  ASSERT_EQ(mkfifo((device_.RegistryPath().string() + ".tag-cache").c_str(), 0644), 0);
  Rebuild();  // the pipe is passed by, not waited on
  test::CliResult edited =
      Run({"tags", "\\Music\\Rock\\inlink.mp3", "--title", "A Title Long Enough To Grow The Tag"});
  EXPECT_EQ(edited.status, 0) << edited.out << edited.err;
  EXPECT_TRUE(std::filesystem::is_symlink(test::HostPath(u"\\Music\\Rock\\inlink.mp3")));
  const std::u16string title = u"A Title Long Enough To Grow The Tag";
  EXPECT_TRUE(Contains(test::ReadDeviceFile(u"\\Music\\Rock\\lame_id3v23.mp3"),
                       std::string(reinterpret_cast<const char*>(title.data()), title.size() * 2)));

  test::WriteDeviceFile(u"\\My Documents\\Mix.m3u", "\\Music\\Rock\\lame_id3v1.mp3\r\n");
  test::CliResult exported = Run({"playlist", "export", "\\My Documents\\Mix.m3u", "/dev/full"});
  EXPECT_EQ(exported.status, 1);
  EXPECT_TRUE(Contains(exported.err, "Couldn't write /dev/full!\r\nError Code 112"))
      << exported.err;
  struct stat status {};
  ASSERT_EQ(stat("/dev/full", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  EXPECT_EQ(Run({"playlist", "export", "\\My Documents\\Mix.m3u", "/dev/null"}).status, 0);
}

// A run that changes the registry waits while another holds it, then starts from that run's
// result; while the window runs on the registry it refuses, and runs that only read go on.
TEST_F(CliFailedWrites, RunsThatChangeTheStoreTakeTurnsAndLeaveItToTheWindow) {
  ASSERT_EQ(Run({"prefs", "set", "viewOrder", "4"}).status, 0);
  const std::filesystem::path lockFile = platform::StoreLockFile(device_.RegistryPath());
  const std::filesystem::path errFile = device_.RegistryPath().parent_path() / "second.err";
  // This test's process is the first run: it holds the lock while the second starts.
  int first = open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(first, 0);
  ASSERT_EQ(flock(first, LOCK_EX), 0);
  pid_t second = fork();
  if (second == 0) {
    int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int out = open("/dev/null", O_WRONLY);
    dup2(err, 2);
    dup2(out, 1);
    execl(MARROWTUNE_CLI, MARROWTUNE_CLI, "--root", device_.Root().c_str(), "--registry",
          device_.RegistryPath().c_str(), "prefs", "set", "rebuild", "0", nullptr);
    _exit(127);
  }
  ASSERT_GT(second, 0);
  EXPECT_TRUE(test::WaitUntil([&] { return Contains(HostText(errFile), "waiting"); }));
  // The first run's change, made while the second waits.
  {
    std::string text = HostText(device_.RegistryPath());
    size_t at = text.find("\"viewOrder\"=dword:00000004");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 26, "\"viewOrder\"=dword:00000005");
    std::ofstream(device_.RegistryPath(), std::ios::binary) << text;
  }
  close(first);
  int status = -1;
  ASSERT_EQ(waitpid(second, &status, 0), second);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << HostText(errFile);
  const std::string registry = HostText(device_.RegistryPath());
  EXPECT_TRUE(Contains(registry, "\"viewOrder\"=dword:00000005")) << registry;
  EXPECT_TRUE(Contains(registry, "\"rebuild\"=dword:00000000")) << registry;

  platform::HoldStoreForWindow(device_.RegistryPath());
  test::CliResult refused = Run({"prefs", "set", "rebuild", "1"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(Contains(refused.err, "Marrowtune is open")) << refused.err;
  EXPECT_EQ(HostText(device_.RegistryPath()), registry);
  test::CliResult listed = Run({"prefs"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_TRUE(Contains(listed.out, "rebuild=0"));
  platform::ReleaseWindowHold();
  EXPECT_EQ(Run({"prefs", "set", "rebuild", "1"}).status, 0);
}

// While the window runs, every command that may change the registry, the library file or the
// tag cache is refused before it does anything; those that only read go on. (Arguments that
// would fail anyway keep a command that is wrongly let through from acting.)
TEST_F(CliFailedWrites, WhileTheWindowRunsOnlyCommandsThatLeaveTheStoreAloneRun) {
  Rebuild();
  test::WriteDeviceFile(u"\\My Documents\\Mix.m3u", "\\Music\\Rock\\lame_id3v1.mp3\r\n");
  const std::string exported = (device_.Root().parent_path() / "Mix.m3u8").string();
  const std::string card = device_.Root().string();
  const std::vector<std::vector<std::string>> refused = {
      {"rebuild"}, {"load"}, {"tree"}, {"playlists"}, {"stats"}, {"find", "x"},
      {"tags", "\\Music\\none.mp3", "--title", "T"},
      {"playlist", "read", "\\My Documents\\Mix.m3u"},
      {"playlist", "save", "\\My Documents\\New.m3u", "--all"},
      {"play", "--select", "No > Such"}, {"delete", "\\Music\\none.mp3"},
      {"map", "Share", "/"}, {"unmap", "Share"}, {"card", card}, {"card"}, {"help", "x"},
      {"prefs", "set", "rebuild", "0"}};
  const std::vector<std::vector<std::string>> running = {
      {"info"}, {"prefs"}, {"playlist", "show", "\\My Documents\\Mix.m3u"},
      {"playlist", "export", "\\My Documents\\Mix.m3u", exported}};
  const std::string registry = HostText(device_.RegistryPath());
  const std::string library = test::ReadDeviceFile(u"\\My Documents\\Marrowtune.tsv");
  platform::HoldStoreForWindow(device_.RegistryPath());
  for (const std::vector<std::string>& arguments : refused) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    test::CliResult result = Run(arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(Contains(result.err, "Marrowtune is open")) << result.err;
    EXPECT_EQ(result.out, "");
  }
  for (const std::vector<std::string>& arguments : running) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    test::CliResult result = Run(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
  }
  platform::ReleaseWindowHold();
  EXPECT_EQ(HostText(device_.RegistryPath()), registry);
  EXPECT_EQ(test::ReadDeviceFile(u"\\My Documents\\Marrowtune.tsv"), library);
  EXPECT_FALSE(test::DeviceFileExists(u"\\My Documents\\New.m3u"));
}

}  // namespace
