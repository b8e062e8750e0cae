/*
 * Offers to save a changed library, stores the settings and then empties the tables, in that
 * order. A flag lets this happen once until ResetShutDown, which StartUp calls, clears it.
 */
#include "shell/shut_down.h"

#include "library/database_file.h"
#include "library/tables.h"
#include "platform/ui/message_box.h"
#include "preferences/preferences.h"
#include "shell/main_window.h"
#include "text/messages.h"
#include "views/library_tree.h"

namespace {

bool shutDownDone = false;

void FreeLibraryTables() {
  SongTable = {};
  ArtistTable = {};
  AlbumTitleTable = {};
  AlbumTable = {};
  GenreTable = {};
  SongListTable = {};
  PlaylistIndexTable = {};
}

}  // namespace

void ShutDown() {
  if (shutDownDone) return;
  // Set before the question is shown, so a further call made while it is open returns at once.
  shutDownDone = true;
  if (LibraryChanged && !Preferences.rebuild) {
    int answer = ShowMessage(
        u"Library Database has been changed and not yet saved.  Save it now?",
        u"Save Song Library", platform::kMbIconWarning | platform::kMbYesNo);
    if (answer == platform::kIdYes) {
      SaveLibrary();
      LibraryChanged = false;
    }
  }
  // Must precede SavePreferences, or the earlier view order would be stored.
  Preferences.viewOrder = ViewOrder;
  SavePreferences();
  FreeLibraryTables();
  TitleFont.created = false;
}

bool ShutDownDone() { return shutDownDone; }

void ResetShutDown() { shutDownDone = false; }
