// The menu bar built from its resource, its menus found by command number, and the commands
// the user's taps send to the owner.

#include <vector>

#include "platform/ui/dialog_template.h"
#include "platform/ui/ui_menu.h"
#include "ui_test_fixture.h"

using namespace platform;

namespace {

// The resources are nested constant tables, written innermost first because each one refers to
// those above it: items, popups, the menu, its buttons, then the bar. The fixture installs them
// and keeps the command numbers its owner window receives.
constexpr MenuItemTemplate kPlayerItems[] = {
    {40052, u"Windows Media (asx)", kMfChecked},
    {40055, u"withMP3 (plt)"},
};
constexpr PopupTemplate kPlayer{u"Player", kPlayerItems};
// The separator and the Player entry both carry command 0. The Player entry points to a popup of
// its own, which nests its items one level below File.
constexpr MenuItemTemplate kFileItems[] = {
    {40018, u"New Playlist"},
    {0, u"", kMfSeparator},
    {0, u"Player", 0, &kPlayer},
    {40007, u"Quit"},
};
constexpr MenuItemTemplate kToolsItems[] = {
    {40003, u"About"},
    {40033, u"View File Data", kMfGrayed},
};
constexpr PopupTemplate kPopups[] = {{u"File", kFileItems}, {u"Tools", kToolsItems}};
constexpr MenuTemplate kMenus[] = {{102, kPopups}};
// Each button gives its command, image, style, caption string and popup index. Button 40001 takes
// string 40004, "File", and popup 0; button 40040 has an image, no caption and -1 for no popup.
constexpr MenuBarButtonTemplate kButtons[] = {
    {40001, kNoImage, kTbDropDown | kTbAutoSize, 40004, 0},
    {40009, kNoImage, kTbDropDown | kTbAutoSize, 104, 1},
    {40040, 1, kTbButton, 0, -1},
};
constexpr MenuBarTemplate kBars[] = {{102, 102, kButtons}};
constexpr StringTemplate kStrings[] = {{40004, u"File"}, {104, u"Tools"}};

class MenuTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Has to follow the base SetUp and come before any CreateMenuBar, which looks its bar up in
    // these tables.
    InstallResources({{}, kMenus, kBars, kStrings});
    owner_ = CreateMainWindow(u"Marrowtune", {0, 26, 240, 294},
                              [this](WindowHandle, const Message& message) {
                                if (message.kind == MessageKind::Command) commands_.push_back(message.id);
                                return true;
                              });
  }
  void TearDown() override {
    // Installs an empty set, so that tests run later in the same process don't find these menus.
    InstallResources({});
    UiTest::TearDown();
  }

  WindowHandle owner_ = 0;
  std::vector<int> commands_;
};

TEST_F(MenuTest, MenuBarComesFromItsResourceWithCaptionsAndSubMenus) {
  ASSERT_TRUE(CreateMenuBar(owner_, 102, 114));
  const MenuBar* bar = CurrentMenuBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->buttons.size(), 3u);
  EXPECT_EQ(test::Printable(bar->buttons[0].caption), "File");
  EXPECT_EQ(test::Printable(bar->buttons[1].caption), "Tools");
  EXPECT_EQ(bar->buttons[2].image, 1);
  EXPECT_EQ(bar->bitmap, 114);

  MenuHandle file = MenuBarSubMenu(40001);
  MenuHandle tools = MenuBarSubMenu(40009);
  EXPECT_EQ(MenuBarSubMenu(40040), 0u);
  EXPECT_EQ(test::Printable(FindMenu(tools)->text), "Tools");
  // The Player items are reached through the File menu.
  EXPECT_TRUE(IsMenuItemChecked(file, 40052));
  // The search starts at the given menu and goes down into its popups, which is why Tools can't
  // reach 40052 further on.
  EXPECT_TRUE(CheckMenuItem(file, 40055, true));
  EXPECT_TRUE(CheckMenuItem(file, 40052, false));
  EXPECT_TRUE(IsMenuItemChecked(file, 40055));
  EXPECT_FALSE(IsMenuItemChecked(file, 40052));
  EXPECT_FALSE(CheckMenuItem(tools, 40052, true));  // not in that menu
  EXPECT_TRUE(SetMenuItemText(tools, 40033, u"Edit Song File Tags"));
  EXPECT_EQ(test::Printable(FindMenuItem(tools, 40033)->text), "Edit Song File Tags");

  // Tooltips are matched to buttons by position, so the third text belongs to button 40040.
  const std::u16string_view tips[] = {u"", u"", u"Edit Song File Tags"};
  SetToolbarTooltips(tips);
  EXPECT_EQ(test::Printable(CurrentMenuBar()->buttons[2].tooltip), "Edit Song File Tags");
}

TEST_F(MenuTest, TapsSendCommandsOnlyForEnabledItemsAndPlainButtons) {
  ASSERT_TRUE(CreateMenuBar(owner_, 102, 114));
  EXPECT_TRUE(UserChooseMenuItem(40055));
  EXPECT_FALSE(UserChooseMenuItem(40033));  // grayed
  // Lifts the grayed state that came from the resource; the same tap that was just refused now
  // sends its command.
  EXPECT_TRUE(EnableMenuItem(MenuBarSubMenu(40009), 40033, true));
  EXPECT_TRUE(UserChooseMenuItem(40033));
  EXPECT_FALSE(UserChooseMenuItem(0));  // separator
  EXPECT_TRUE(UserTapMenuBarButton(40040));
  EXPECT_FALSE(UserTapMenuBarButton(40001));  // opens its menu, sends nothing
  EnableMenuBarButton(40040, false);
  EXPECT_FALSE(UserTapMenuBarButton(40040));
  ShowMenuBar(false);
  EXPECT_FALSE(UserChooseMenuItem(40055));
  // Only the accepted taps are here, in the order they were made; a refused tap must not reach the
  // owner.
  EXPECT_EQ(commands_, (std::vector<int>{40055, 40033, 40040}));
}

TEST_F(MenuTest, RecreatingTheBarReplacesItsMenusAndAMissingResourceLeavesNone) {
  ASSERT_TRUE(CreateMenuBar(owner_, 102, 114));
  // Kept across the second creation to show that a stale handle finds nothing and is not given to
  // the new File menu.
  MenuHandle oldFile = MenuBarSubMenu(40001);
  ASSERT_TRUE(CreateMenuBar(owner_, 102, 115));
  EXPECT_EQ(FindMenu(oldFile), nullptr);
  EXPECT_FALSE(CheckMenuItem(oldFile, 40052, true));
  EXPECT_NE(MenuBarSubMenu(40001), oldFile);
  EXPECT_EQ(CurrentMenuBar()->bitmap, 115);

  // A failed creation also takes away the bar that was there before, so callers can't count on the
  // old one staying.
  EXPECT_FALSE(CreateMenuBar(owner_, 999, 114));
  EXPECT_EQ(CurrentMenuBar(), nullptr);
  EXPECT_EQ(MenuBarSubMenu(40001), 0u);
}

}  // namespace
