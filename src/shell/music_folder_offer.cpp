/*
 * Offers a first-time user a way to fill an empty library from a folder of this computer.
 * OfferMusicFolder checks that the offer applies, records it, asks, and on Yes gets a folder from
 * ChooseHostFolder, stores it as the card and rebuilds the library. ChooseHostFolder borrows the
 * run's storage card setting to show the host's folders, and puts it back before it returns.
 */
#include "shell/music_folder_offer.h"

#include <string>

#include "filedialog/file_browser.h"
#include "library/tables.h"
#include "platform/code_page.h"
#include "platform/device_config.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/storage_card.h"
#include "platform/ui/message_box.h"
#include "resources/product.h"
#include "shell/commands.h"
#include "text/messages.h"

namespace {

constexpr std::u16string_view kOfferedValue = u"MusicFolderOffered";

bool Offered() {
  platform::RegistryKey key = platform::OpenRegistryKey(platform::kStorageCardKey);
  // A missing key or a missing value both mean that the offer has not been made.
  return key && key.ReadDword(kOfferedValue).value_or(0) != 0;
}

void MarkOffered() {
  platform::RegistryKey key = platform::CreateRegistryKey(platform::kStorageCardKey);
  key.WriteDword(kOfferedValue, 1);
}

// "/home/ann" as the device path it has while "/" stands as the card: "\Storage Card\home\ann\".
std::u16string CardPathOf(const std::filesystem::path& hostFolder) {
  std::u16string path = u"\\" + std::u16string(platform::kStorageCardName) + u"\\";
  // The relative path leaves out the leading "/". A trailing "/" gives an empty last name, which
  // is skipped so that no doubled backslash appears.
  for (const std::filesystem::path& name : hostFolder.relative_path()) {
    if (name.empty()) continue;
    path += platform::NarrowToWide(name.native()) + u"\\";
  }
  return path;
}

}  // namespace

std::optional<std::filesystem::path> ChooseHostFolder() {
  // Kept so that the card can be restored after browsing, also when there was none.
  const std::optional<std::filesystem::path> runCard = platform::StorageCardForRun();
  platform::SetStorageCardForRun(std::filesystem::path("/"));
  PrepareBrowseRequest(BrowseRequest::SourceMusicFiles, CardPathOf(platform::HomeFolder()));
  FileBrowserRequest.title = u"Folder of Your Music:";
  FileBrowserRequest.nameLabel = u"Folder:";
  FileBrowserRequest.folderTapNames = true;
  std::optional<std::filesystem::path> chosen;
  // Must be resolved before the card is restored: "\Storage Card\home\ann\" means /home/ann only
  // while "/" is the card.
  if (Browse() == 1) chosen = platform::ResolveDevicePath(FileBrowserRequest.path);
  platform::SetStorageCardForRun(runCard);
  return chosen;
}

void OfferMusicFolder() {
  // Removed songs still count in the table, so they are subtracted: 5 entries with 5 removed is an
  // empty library.
  if (SongTable.count - RemovedCount > 0 || platform::StorageCardFolder() || Offered()) return;
  // Recorded before the question, so No, a cancelled browser or a failed store also uses up the
  // offer.
  MarkOffered();
  int answer = ShowMessage(
      u"The library is empty.  Choose the folder of your music?  It becomes this device's "
      u"\"\\Storage Card\" and its songs are read into the library.",
      kProductName, platform::kMbIconQuestion | platform::kMbYesNo);
  if (answer != platform::kIdYes) return;
  std::optional<std::filesystem::path> folder = ChooseHostFolder();
  if (!folder) return;
  // The rebuild reads from the stored card, so it is not started when storing fails.
  if (!platform::StoreStorageCard(*folder)) {
    ShowMessage(u"The folder could not be kept as the storage card: the registry file cannot be "
                u"written.",
                kProductName, platform::kMbIconWarning);
    return;
  }
  RebuildLibraryNow();
}
