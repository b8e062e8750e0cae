// Map Network Connection through the headless dialog: the share typed, the folder mapped under
// "\NETWORK", the notice of success; refusals keep the dialog up.

#include <filesystem>

#include "platform/network_share.h"
#include "shell/main_window.h"
#include "shell/network_dialog.h"
#include "shell/start_up.h"
#include "shell_test_support.h"

namespace {

using namespace shell_test;

// The dialog is driven by scripted actions: text into the name and folder fields, then OK or
// Cancel. A success is checked through the message log and by listing the mapped folder with a
// device path; a refusal is checked by its message and an empty list of shares. The shared folder
// is a real host folder beside the device root, with one subfolder that shows up in the listing.
class NetworkDialogTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(StartUp());
    share_ = device_.Root().parent_path() / "share";
    std::filesystem::create_directories(share_ / "Albums");
    // On Windows CE this redirector value makes the network folder appear in the root of the
    // device, which the listing in the first test depends on.
    platform::CreateRegistryKey(platform::kRedirectorKey).WriteDword(platform::kRegisterFSRoot, 1);
  }
  // Control 1160 takes the share's name and 1161 the folder it stands for. The script ends with
  // OK, so it suits only input that is accepted.
  static void ScriptShare(std::u16string_view name, std::u16string_view folder) {
    platform::ScriptDialog(152, {platform::SetTextAction(1160, name),
                                 platform::SetTextAction(1161, folder),
                                 platform::TapAction(platform::kIdOk)});
  }
  std::filesystem::path share_;
};

TEST_F(NetworkDialogTest, ATypedShareIsMappedUnderTheNetworkFolder) {
  ScriptShare(u"Music", test::Wide(share_.string()));
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandMapNetwork));
  ASSERT_EQ(platform::MessageLog().size(), 1u);
  EXPECT_EQ(test::LoggedMessages().front(),
            "Network Mapping: Network Connection has been successfully mapped.");
  EXPECT_EQ(platform::MessageLog().front().style, platform::kMbOk);
  // The subfolder made in SetUp is seen through the device path, which shows that the share leads
  // to the host folder and not just that a name was registered.
  EXPECT_EQ(test::ListDevice(u"\\NETWORK\\Music\\*"), (std::vector<std::string>{"Albums\\"}));
}

TEST_F(NetworkDialogTest, ABadNameOrAMissingFolderIsRefusedAndCancelMapsNothing) {
  struct Case {
    std::u16string name, folder;
  };
  // Each case has one wrong field and one valid one: a name with a backslash, a name of two dots,
  // a folder that does not exist, and an empty name.
  const Case cases[] = {
      {u"a\\b", test::Wide(share_.string())},
      {u"..", test::Wide(share_.string())},
      {u"Music", test::Wide((share_ / "missing").string())},
      {u"", test::Wide(share_.string())},
  };
  for (const Case& c : cases) {
    platform::ClearMessageLog();
    // A refused OK leaves the dialog open, so Cancel must follow to end it. The call then returns
    // 1, and the refusal is the only message.
    platform::ScriptDialog(152, {platform::SetTextAction(1160, c.name),
                                 platform::SetTextAction(1161, c.folder),
                                 platform::TapAction(platform::kIdOk),
                                 platform::TapAction(platform::kIdCancel)});
    EXPECT_EQ(RunNetworkConnectionDialog(), 1) << test::Printable(c.name);
    ASSERT_EQ(platform::MessageLog().size(), 1u) << "the refusal, no success";
    EXPECT_EQ(platform::MessageLog().front().caption, u"Map Network Connection");
  }
  EXPECT_TRUE(platform::NetworkShares().empty());

  platform::ClearMessageLog();
  // Both fields are valid here, so it is Cancel alone that prevents the mapping, and it does so
  // without a message.
  platform::ScriptDialog(152, {platform::SetTextAction(1160, u"Music"),
                               platform::SetTextAction(1161, test::Wide(share_.string())),
                               platform::TapAction(platform::kIdCancel)});
  ASSERT_TRUE(platform::UserChooseMenuItem(kCommandMapNetwork));
  EXPECT_TRUE(platform::MessageLog().empty());
  EXPECT_TRUE(platform::NetworkShares().empty());
}

}  // namespace
