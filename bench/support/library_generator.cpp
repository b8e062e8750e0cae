/*
 * Builds a made-up song library in memory, loads it into the program's tables, and supplies the
 * scratch folder and process readings the benchmarks use. One seeded generator makes every random
 * choice, so the sequence of draws decides the whole library. Songs carry genre indices rather
 * than names, which is why generating and loading both register the genres in the same order.
 */
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <random>
#include <string>

#include "library/tables.h"
#include "platform/code_page.h"
#include "support/bench_support.h"
#include "text/text_helpers.h"

namespace bench {
namespace {

const std::array<std::u16string_view, 40> kWords = {
    u"Love",    u"Night",  u"Blue",    u"Road",    u"Fire",     u"Heart",   u"Rain",
    u"Summer",  u"Dream",  u"River",   u"Light",   u"Shadow",   u"Golden",  u"Electric",
    u"Silver",  u"Dance",  u"Morning", u"Stone",   u"Wild",     u"Ocean",   u"City",
    u"Lonely",  u"Sweet",  u"Thunder", u"Broken",  u"Midnight", u"Paper",   u"Velvet",
    u"Crystal", u"Winter", u"Echo",    u"Highway", u"Neon",     u"Garden",  u"Caf\u00E9",
    u"M\u00E4dchen", u"Coraz\u00F3n", u"\u00C9t\u00E9", u"Fj\u00E4ll", u"Stra\u00DFe",
};

// Names outside ASCII, as libraries from many countries hold them.
const std::array<std::u16string_view, 12> kForeignWords = {
    u"\u041A\u0438\u043D\u043E",                      // Кино
    u"\u0417\u0432\u0435\u0437\u0434\u0430",          // Звезда
    u"\u03A6\u03C9\u03C2",                            // Φως
    u"\u6D5C\u5D0E",                                  // 浜崎
    u"\u3042\u3086\u307F",                            // あゆみ
    u"\u590F\u306E\u5149",                            // 夏の光
    u"Bj\u00F6rk",           u"Sigur R\u00F3s",       u"Mot\u00F6rhead",
    u"H\u00FCsker D\u00FC",  u"Bl\u00E5",             u"\u00D1and\u00FA",
};

const std::array<std::u16string_view, 15> kOwnGenres = {
    u"Indie Rock", u"Post-Rock", u"Shoegaze", u"Dream Pop", u"Math Rock",
    u"Krautrock",  u"J-Rock",    u"K-Pop",    u"Chillout",  u"Downtempo",
    u"Dubstep",    u"Grime",     u"Afrobeat", u"Fado",      u"Nu Jazz",
};

// The C++ standard fixes the output of mt19937, and only a plain modulo is applied to it, so a
// seed gives the same names with any standard library. Adding, removing or reordering a draw
// changes everything generated after it.
class NameMaker {
 public:
  explicit NameMaker(uint32_t seed) : random_(seed) {}

  std::u16string Words(int count) {
    std::u16string text;
    for (int i = 0; i < count; ++i) {
      if (i > 0) text += u' ';
      // Six of the 40 entries in kWords are accented too, so about 10% + 90% * 6/40 = 23.5% of the
      // words fall outside ASCII.
      bool foreign = Below(10) == 0;
      text += foreign ? kForeignWords[Below(kForeignWords.size())] : kWords[Below(kWords.size())];
    }
    return text;
  }

  // Gives 0 to n - 1; n must not be zero.
  uint32_t Below(size_t n) { return static_cast<uint32_t>(random_() % n); }

 private:
  std::mt19937 random_;
};

// About 45 of the preset genres and 15 of our own; the same indices after every reset.
std::vector<int32_t> LibraryGenres() {
  std::vector<int32_t> genres;
  // Takes preset indices 0, 3, 6 and so on up to 132.
  for (int32_t g = 0; g < 45; ++g) genres.push_back(g * 3);
  for (std::u16string_view name : kOwnGenres) genres.push_back(FindOrAddGenre(name));
  return genres;
}

}  // namespace

std::vector<SongInfo> MakeLibrarySongs(int64_t songCount, uint32_t seed) {
  NameMaker names(seed);
  std::vector<int32_t> genres = LibraryGenres();

  std::vector<SongInfo> songs;
  songs.reserve(static_cast<size_t>(songCount));
  constexpr std::u16string_view kTypes[] = {u"mp3", u"mp3", u"wma", u"ogg"};
  uint64_t fileTime = 127'000'000'000'000'000ull;
  // Each loop checks the size again, so the count is met exactly: 25 songs give one artist with
  // two albums of 10, then a second artist with one album of 5.
  for (int64_t artistNumber = 0; static_cast<int64_t>(songs.size()) < songCount; ++artistNumber) {
    std::u16string artist = names.Words(1 + static_cast<int>(names.Below(3)));
    artist += u' ';
    artist += DecimalText(artistNumber);
    int32_t genre = genres[names.Below(genres.size())];
    for (int albumNumber = 0; albumNumber < 2 && static_cast<int64_t>(songs.size()) < songCount;
         ++albumNumber) {
      std::u16string album = names.Words(1 + static_cast<int>(names.Below(4)));
      // Drawn once per album, so its files share one extension; mp3 is listed twice and gets about
      // half the albums.
      std::u16string_view type = kTypes[names.Below(4)];
      for (int track = 1; track <= 10 && static_cast<int64_t>(songs.size()) < songCount; ++track) {
        SongInfo info;
        info.artist = artist;
        info.album = album;
        info.title = names.Words(1 + static_cast<int>(names.Below(5)));
        info.fileType = std::u16string(type);
        std::u16string number = DecimalText(track);
        if (track < 10) number.insert(number.begin(), u'0');
        info.path = u"\\Storage Card\\Music\\" + artist + u"\\" + album + u"\\" + number + u" " +
                    info.title + u"." + info.fileType;
        info.genreIndex = genre;
        info.fileSize = 2'000'000 + names.Below(8'000'000);
        // Steps by at least 10,000,000, so times rise strictly in scan order and no two songs
        // share one.
        fileTime += 10'000'000ull * (1 + names.Below(100'000));
        info.fileTime = fileTime;
        info.sortOrder = 1;
        // About one song in eight has no track number here, though its path still shows one.
        info.trackNumber = names.Below(8) == 0 ? -1 : track;
        songs.push_back(std::move(info));
      }
    }
  }
  return songs;
}

void FillLibrary(std::vector<SongInfo> songs) {
  ResetAllTables();
  // The reset came after the songs were generated, so the added genres are registered again to
  // keep each genreIndex pointing at the same name.
  LibraryGenres();
  AllocateSongTable(static_cast<int32_t>(songs.size()));
  for (SongInfo& info : songs) {
    const SongType type = CountedSongType(info.fileType);
    // Only songs that AddSong accepts are counted.
    if (AddSong(info)) ++SongTypeCounter(type);
  }
}

const std::filesystem::path& ScratchFolder() {
  struct Folder {
    std::filesystem::path path;
    Folder() {
      path = std::filesystem::temp_directory_path() /
             ("marrowtune-bench-" + std::to_string(::getpid()));
      std::filesystem::create_directories(path);
    }
    ~Folder() {
      // The error_code overload reports failure without throwing, since an exception leaving a
      // destructor would end the program.
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static Folder folder;
  return folder.path;
}

int64_t HeapBytesInUse() {
  struct mallinfo2 info = mallinfo2();
  return static_cast<int64_t>(info.uordblks + info.hblkhd);  // small blocks and mapped ones
}

// Linux gives ru_maxrss in kilobytes. The peak never falls, so a later reading includes earlier
// work.
int64_t PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<int64_t>(usage.ru_maxrss) * 1024;
}

int64_t BytesWrittenSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  int64_t value = 0;
  // Each line is a name and a number; 0 is returned if the file cannot be read.
  while (io >> key >> value) {
    if (key == "wchar:") return value;
  }
  return 0;
}

}  // namespace bench
