/*
 * Checks how the device root and the registry file are chosen from options, environment variables
 * and defaults, how those options are taken out of a command line, and what applying the result
 * creates on disk. Choosing the paths is tested without applying them, while the later tests apply
 * configurations inside the parent folder of a temporary device. The environment is shared by the
 * whole process, so changes to it are wrapped in guards that put the old values back.
 */
#include <stdlib.h>

#include <gtest/gtest.h>

#include <fstream>

#include "platform/device_config.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "support/program_test.h"
#include "support/support.h"

using namespace platform;

namespace {

// Sets an environment variable for the test's duration and restores it afterwards.
class ScopedEnvironment {
 public:
  // A null value removes the variable. Only the pointer to the name is kept, so the name must
  // outlive the object, as string literals do.
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv runs, because the text getenv points to may change
    // with the variable.
    if (const char* old = getenv(name)) old_ = old;
    had_ = getenv(name) != nullptr;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // A variable that was not set before is removed again. Setting it to an empty text would not be
  // the same, which is why had_ is kept beside old_.
  ~ScopedEnvironment() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

DeviceConfig Config(const std::filesystem::path& root, const std::filesystem::path& registry,
                    bool rootGiven = false, const std::filesystem::path& card = {}) {
  DeviceConfig config;
  config.root = root;
  config.registry = registry;
  config.rootGiven = rootGiven;
  config.card = card;
  return config;
}

// Reads in binary mode so that the comparison is byte for byte. A file that cannot be opened gives
// an empty string.
std::string SourceFile(const char* name) {
  std::ifstream file(std::filesystem::path(MARROWTUNE_SOURCE_DIR) / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace

using DeviceConfigTest = test::ProgramTest;

TEST_F(DeviceConfigTest, OptionsComeBeforeTheEnvironmentAndTheEnvironmentBeforeTheDefaults) {
  // All five variables are pinned, so the values of the user running the test have no influence.
  // The plain setenv calls further down need no guards of their own, since these restore the saved
  // values at the end.
  ScopedEnvironment home("HOME", "/home/tester");
  ScopedEnvironment data("XDG_DATA_HOME", nullptr);
  ScopedEnvironment config("XDG_CONFIG_HOME", nullptr);
  ScopedEnvironment root("MARROWTUNE_ROOT", nullptr);
  ScopedEnvironment registry("MARROWTUNE_REGISTRY", nullptr);

  DeviceConfig defaults = ResolveDeviceConfig("", "");
  EXPECT_EQ(defaults.root, "/home/tester/.local/share/marrowtune/device");
  EXPECT_EQ(defaults.registry, "/home/tester/.config/marrowtune/registry.reg");

  setenv("XDG_DATA_HOME", "/xdg/data", 1);
  // A relative path in this variable is passed over, and the registry stays under HOME.
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  DeviceConfig xdg = ResolveDeviceConfig("", "");
  EXPECT_EQ(xdg.root, "/xdg/data/marrowtune/device");
  EXPECT_EQ(xdg.registry, "/home/tester/.config/marrowtune/registry.reg");

  setenv("MARROWTUNE_ROOT", "/env/root", 1);
  setenv("MARROWTUNE_REGISTRY", "/env/r.reg", 1);
  DeviceConfig environment = ResolveDeviceConfig("", "");
  EXPECT_EQ(environment.root, "/env/root");
  EXPECT_EQ(environment.registry, "/env/r.reg");

  // The environment variables are still set here, so this shows the options winning. The registry
  // path has its ".." resolved, while the root keeps its trailing slash.
  DeviceConfig options = ResolveDeviceConfig("/opt/root/", "/opt/../opt/r.reg");
  EXPECT_EQ(options.root, "/opt/root/");
  EXPECT_EQ(options.registry, "/opt/r.reg");
  EXPECT_TRUE(ResolveDeviceConfig("relative", "").root.is_absolute());
}

TEST_F(DeviceConfigTest, OptionsAreTakenOutOfTheArguments) {
  // A value may follow as the next argument or after an equals sign. Both forms are removed, and
  // what is not a device option, such as "--verbose", stays in order.
  std::vector<std::string> arguments = {"--root", "/r", "info", "--registry=/x.reg", "--verbose"};
  std::string root, registry, error;
  ASSERT_TRUE(TakeDeviceOptions(arguments, root, registry, error));
  EXPECT_EQ(root, "/r");
  EXPECT_EQ(registry, "/x.reg");
  EXPECT_EQ(arguments, (std::vector<std::string>{"info", "--verbose"}));

  // An option at the end with nothing after it and one with nothing after the equals sign are both
  // errors.
  for (std::vector<std::string> bad : {std::vector<std::string>{"info", "--root"},
                                       std::vector<std::string>{"--registry="}}) {
    EXPECT_FALSE(TakeDeviceOptions(bad, root, registry, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(DeviceConfigTest, ApplyMakesTheRootAndLoadsTheRegistry) {
  test::TempDevice device;
  std::filesystem::path base = device.Root().parent_path();
  // Neither "new" nor "device" exists yet, so the parent folder has to be made as well.
  DeviceConfig config = Config(base / "new" / "device", base / "new.reg");
  std::string error;
  ASSERT_TRUE(ApplyDeviceConfig(config, error)) << error;
  EXPECT_TRUE(std::filesystem::is_directory(config.root));
  EXPECT_EQ(DeviceRoot(), config.root);
  EXPECT_EQ(RegistryFile(), config.registry);

  test::WriteDeviceFile(u"\\file", "x");
  DeviceConfig onFile = Config(DeviceRoot() / "file", base / "new.reg");
  EXPECT_FALSE(ApplyDeviceConfig(onFile, error));
  EXPECT_NE(error.find("not a folder"), std::string::npos);
}

// The default device is made whole at first start; a named one must exist and gets its
// missing folders once.
TEST_F(DeviceConfigTest, TheDeviceFoldersAndTheHelpPageAreMadeOnceAndANamedRootIsNeverMade) {
  test::TempDevice device;
  const std::filesystem::path base = device.Root().parent_path();
  // The list is in the order in which the entries are reported, and it includes the help page,
  // which is a file. The named root below relies on "My Documents" being first.
  const std::vector<std::u16string> everything = {
      u"\\My Documents", u"\\Program Files", u"\\Program Files\\Marrowtune",
      u"\\Program Files\\Marrowtune\\Help",
      u"\\Program Files\\Marrowtune\\Help\\marrowtune.htm", u"\\Windows"};
  std::string error;
  DeviceStart start;

  DeviceConfig fresh = Config(base / "default" / "device", base / "r.reg");
  ASSERT_TRUE(ApplyDeviceConfig(fresh, error, &start)) << error;
  EXPECT_EQ(start.madeFolders, everything);
  EXPECT_EQ(test::ReadDeviceFile(u"\\Program Files\\Marrowtune\\Help\\marrowtune.htm"),
            SourceFile("docs/Marrowtune.htm"));
  // The same start object is passed again, so an empty list also shows that the call clears what
  // the previous one reported.
  ASSERT_TRUE(ApplyDeviceConfig(fresh, error, &start)) << error;
  EXPECT_TRUE(start.madeFolders.empty());

  // A named root with a folder of its own in another case keeps it.
  std::filesystem::create_directories(base / "named" / "my documents");
  DeviceConfig named = Config(base / "named", base / "r.reg", true);
  ASSERT_TRUE(ApplyDeviceConfig(named, error, &start)) << error;
  EXPECT_EQ(start.madeFolders, std::vector<std::u16string>(everything.begin() + 1, everything.end()));
  EXPECT_FALSE(std::filesystem::exists(base / "named" / "My Documents"));

  // With rootGiven set, a missing root is an error, so a mistyped path leaves neither a new folder
  // nor a registry file behind.
  DeviceConfig missing = Config(base / "typo", base / "typo.reg", true);
  EXPECT_FALSE(ApplyDeviceConfig(missing, error, &start));
  EXPECT_TRUE(start.rootMissing);
  EXPECT_FALSE(std::filesystem::exists(base / "typo"));
  EXPECT_FALSE(std::filesystem::exists(base / "typo.reg"));

  // The root is valid here, so the failure comes from the missing card folder alone.
  DeviceConfig noCard = Config(base / "named", base / "r.reg", true, base / "no card");
  EXPECT_FALSE(ApplyDeviceConfig(noCard, error, &start));
  EXPECT_NE(error.find("storage card"), std::string::npos) << error;
}
