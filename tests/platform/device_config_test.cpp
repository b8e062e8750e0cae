/*
 * Checks how the device root and registry file are chosen, how their options are parsed, and what
 * applying the choice does. Each source is added on top of the weaker ones, so a later expectation
 * also shows that the earlier source is overridden. Environment changes are wrapped in guards that
 * put the old values back when the test ends.
 */
#include <stdlib.h>

#include <gtest/gtest.h>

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
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    // Copied at once, because the setenv below may invalidate the pointer getenv returned.
    if (const char* old = getenv(name)) old_ = old;
    // Tells a variable that was unset from one that was set but empty, which old_ alone cannot.
    had_ = getenv(name) != nullptr;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; the tests pass literals.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

}  // namespace

using DeviceConfigTest = test::ProgramTest;

TEST_F(DeviceConfigTest, OptionsComeBeforeTheEnvironmentAndTheEnvironmentBeforeTheDefaults) {
  ScopedEnvironment home("HOME", "/home/tester");
  ScopedEnvironment data("XDG_DATA_HOME", nullptr);
  ScopedEnvironment config("XDG_CONFIG_HOME", nullptr);
  ScopedEnvironment root("MARROWTUNE_ROOT", nullptr);
  ScopedEnvironment registry("MARROWTUNE_REGISTRY", nullptr);

  DeviceConfig defaults = ResolveDeviceConfig("", "");
  EXPECT_EQ(defaults.root, "/home/tester/.local/share/marrowtune/device");
  EXPECT_EQ(defaults.registry, "/home/tester/.config/marrowtune/registry.reg");

  setenv("XDG_DATA_HOME", "/xdg/data", 1);
  // A relative XDG path is passed over and the HOME default is used instead.
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  DeviceConfig xdg = ResolveDeviceConfig("", "");
  EXPECT_EQ(xdg.root, "/xdg/data/marrowtune/device");
  EXPECT_EQ(xdg.registry, "/home/tester/.config/marrowtune/registry.reg");

  setenv("MARROWTUNE_ROOT", "/env/root", 1);
  setenv("MARROWTUNE_REGISTRY", "/env/r.reg", 1);
  DeviceConfig environment = ResolveDeviceConfig("", "");
  EXPECT_EQ(environment.root, "/env/root");
  EXPECT_EQ(environment.registry, "/env/r.reg");

  // The environment variables are still set here, so the options must beat them. The registry path
  // also loses its ".." step.
  DeviceConfig options = ResolveDeviceConfig("/opt/root/", "/opt/../opt/r.reg");
  EXPECT_EQ(options.root, "/opt/root/");
  EXPECT_EQ(options.registry, "/opt/r.reg");
  EXPECT_TRUE(ResolveDeviceConfig("relative", "").root.is_absolute());
}

TEST_F(DeviceConfigTest, OptionsAreTakenOutOfTheArguments) {
  std::vector<std::string> arguments = {"--root", "/r", "info", "--registry=/x.reg", "--verbose"};
  std::string root, registry, error;
  ASSERT_TRUE(TakeDeviceOptions(arguments, root, registry, error));
  EXPECT_EQ(root, "/r");
  EXPECT_EQ(registry, "/x.reg");
  EXPECT_EQ(arguments, (std::vector<std::string>{"info", "--verbose"}));

  // A missing value and an empty value are both errors.
  for (std::vector<std::string> bad : {std::vector<std::string>{"info", "--root"},
                                       std::vector<std::string>{"--registry="}}) {
    EXPECT_FALSE(TakeDeviceOptions(bad, root, registry, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(DeviceConfigTest, ApplyMakesTheRootAndLoadsTheRegistry) {
  test::TempDevice device;
  std::filesystem::path base = device.Root().parent_path();
  // Neither "new" nor "device" exists yet, and no registry file has been written at that path.
  DeviceConfig config{base / "new" / "device", base / "new.reg", {}};
  std::string error;
  ASSERT_TRUE(ApplyDeviceConfig(config, error)) << error;
  EXPECT_TRUE(std::filesystem::is_directory(config.root));
  EXPECT_EQ(DeviceRoot(), config.root);
  EXPECT_EQ(RegistryFile(), config.registry);

  test::WriteDeviceFile(u"\\file", "x");
  DeviceConfig onFile{DeviceRoot() / "file", base / "new.reg", {}};
  EXPECT_FALSE(ApplyDeviceConfig(onFile, error));
  EXPECT_NE(error.find("not a folder"), std::string::npos);
}
