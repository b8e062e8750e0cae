#pragma once
// The window's first start on an empty library: an offer to choose the folder of the user's
// music, which is then bound as the storage card and read.

#include <filesystem>
#include <optional>

// When the library holds no song, no storage card is bound and the offer was never made: asks
// whether to choose the music folder; on Yes the file browser shows this computer's folders
// (starting in the home folder), the chosen one is stored as the card and the library is
// rebuilt. Asked once per registry.
void OfferMusicFolder();

// The file browser over this computer's folders (the host's "/" shown as "\Storage Card" for
// the choice): the host folder chosen, or nullopt.
std::optional<std::filesystem::path> ChooseHostFolder();
