/*
 * Brings the global state behind the shell to a known start before each test and clears it again
 * afterwards. The headless model, its logs and scripts and the Preferences record live outside the
 * fixture, so they are reset before a test calls StartUp. The static helpers then prepare files
 * and registry values on the test's device or read back what the program left there.
 */
#pragma once
// What the shell's tests share: a fresh device and user-interface model per test, songs from
// the fixtures on the device, stored preferences, and the window pieces start-up made.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/tables.h"
#include "platform/registry.h"
#include "platform/single_instance.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_headless.h"
#include "platform/ui/ui_menu.h"
#include "platform/ui/ui_model.h"
#include "platform/ui/ui_tree_view.h"
#include "preferences/preferences.h"
#include "resources/program_resources.h"
#include "support/program_test.h"
#include "support/support.h"

namespace shell_test {

// Six real songs of the three formats, by five artists.
inline constexpr std::string_view kDeviceSongs[] = {
    "mp3/lame_id3v23.mp3",   "mp3/mutagen_id3v24_utf8.mp3", "mp3/id3v22.mp3",
    "wma/ffmpeg_tags.wma",   "wma/mutagen_track_dword.wma", "ogg/oggenc_tags.ogg"};

class ShellTest : public test::ProgramTest {
 protected:
  void SetUp() override {
    platform::ResetUiModel();
    platform::ClearUiEventLog();
    platform::ClearDialogScripts();
    platform::ClearScriptedAnswers();
    platform::ClearMessageLog();
    platform::SimulateRunningInstance(false);
    InstallProgramResources();
    Preferences = PreferencesRecord{};
  }
  void TearDown() override {
    platform::ResetUiModel();
    // Removes a backend that a test installed. Such a backend may refer to members of the fixture,
    // so it must be gone before they are.
    platform::InstallMessageBackend(nullptr);
    platform::SimulateRunningInstance(false);
  }

  // The fixture songs copied into "\Music\<name>".
  static void PutSongsOnDevice() {
    for (std::string_view name : kDeviceSongs) {
      // Cuts off the format folder: mp3/id3v22.mp3 goes to \Music\id3v22.mp3. The bare names must
      // therefore differ.
      std::string file(name.substr(name.find('/') + 1));
      test::CopyFixture(name, u"\\Music\\" + test::Wide(file));
    }
  }

  static void StorePreference(std::u16string_view name, uint32_t value) {
    platform::RegistryKey key = platform::CreateRegistryKey(kPreferencesKey);
    key.WriteDword(name, value);
  }
  static std::optional<uint32_t> StoredPreference(std::u16string_view name) {
    platform::RegistryKey key = platform::OpenRegistryKey(kPreferencesKey);
    // A missing key and a missing value give the same empty result.
    return key ? key.ReadDword(name) : std::nullopt;
  }

  // Needs a current menu bar; gives null when none of its menus holds the command.
  static const platform::MenuItem* Item(int command) {
    for (platform::MenuHandle menu : platform::CurrentMenuBar()->menus) {
      if (const platform::MenuItem* item = platform::FindMenuItem(menu, command)) return item;
    }
    return nullptr;
  }

  // The tab pages are dialogs as well, opened from 117, so they are taken out. The rest stays in
  // opening order.
  static std::vector<int> DialogsAfterPages() {
    std::vector<int> opened = platform::DialogsOpened();
    std::erase(opened, 117);
    return opened;
  }

  test::TempDevice device_;
};

}  // namespace shell_test
