#pragma once
// What the tag writer tests share: a device with the preset genres, an edited song whose
// artist and album are added to the tables, a format update run on a device file as the tag
// update runs it, and the outside programs that judge the written files (skipped when absent).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "library/tables.h"
#include "platform/file_system.h"
#include "platform/ui/message_box.h"
#include "support/program_test.h"
#include "scan/tags_test_support.h"
#include "support/support.h"
#include "tags/tag_update.h"

namespace tag_write_test {

// A file's bytes as the format parsers take them.
inline std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The values of an edit, as UTF-8.
struct Edit {
  std::string title;
  std::string artist;
  std::string album;
  int32_t genre = 17;  // Rock
  int32_t track = 9;   // -1: the song has no track
};

// Values longer than every fixture's, with characters beyond U+00FF, and shorter ones.
inline const Edit kLongerValues{"Ωmega Ünïcode 東京 — a title longer than before", "Кино и друзья",
                                "Ágætis byrjun ☃ (deluxe edition)", 17, 9};
inline const Edit kShorterValues{"Ω", "Кн", "Å", 17, 9};

// A fault of a rewrite's step and the error box it brings.
struct RewriteFault {
  platform::FileOperation operation;
  uint32_t error;
  const char* message;
};

// A part of the question asked before the whole file is rewritten.
inline constexpr std::u16string_view kRewriteQuestion = u"the entire file must be re-written";
inline constexpr size_t kId3v1Bytes = 128;

struct UpdateRun {
  FormatUpdateResult result = FormatUpdateResult::Continue;
  TagUpdateFlags flags;
};

// An update run with a file fault injected: its result and flags, whether it left the song
// file open, and the messages it showed.
struct FaultedRun {
  FormatUpdateResult result = FormatUpdateResult::Continue;
  TagUpdateFlags flags;
  bool leftOpen = false;
  std::vector<std::string> messages;
};

class TagWriterTest : public test::ProgramTest {
 protected:
  void SetUp() override { ASSERT_TRUE(ResetAllTables()); }

  // The song record holding the edit's values, for the file at `path`.
  static SongRecord SongOf(const Edit& edit, std::u16string_view path) {
    SongRecord song;
    song.Title = test::Wide(edit.title);
    song.ArtistIndex = FindOrAddArtist(test::Wide(edit.artist));
    song.AlbumIndex = FindOrAddAlbum(test::Wide(edit.album), song.ArtistIndex);
    song.GenreIndex = edit.genre;
    song.TrackNumber = edit.track;
    song.TrackText = edit.track < 0 ? u"" : test::Wide(std::to_string(edit.track));
    song.Path = std::u16string(path);
    return song;
  }

  // Opens the file as the tag update does: read and write (unless told otherwise), no sharing.
  static platform::File OpenSong(std::u16string_view path,
                                 platform::Access access = platform::Access::ReadWrite) {
    return platform::CreateFile(path, access, platform::Share::None,
                                platform::Disposition::OpenExisting);
  }

  // Opens the file, runs the update and closes the file unless the update did.
  static UpdateRun RunUpdate(FormatTagUpdate update, const SongRecord& song, bool ask = true,
                             platform::Access access = platform::Access::ReadWrite) {
    UpdateRun run;
    platform::File file = OpenSong(song.Path, access);
    EXPECT_TRUE(file.IsOpen());
    if (!file.IsOpen()) return run;
    uint64_t size = 0;
    EXPECT_TRUE(file.Size(size));
    run.result = update(file, size, song, ask, run.flags);
    if (run.result == FormatUpdateResult::Continue) CloseSongFile(file, run.flags);
    return run;
  }

  // Copies the fixture to `path`, runs the update with the rewrite question answered OK, and
  // checks that it went through without an error box. The file's bytes afterwards.
  std::string EditFixture(FormatTagUpdate update, std::string_view fixture, const Edit& edit,
                          std::u16string_view path) {
    test::CopyFixture(fixture, path);
    platform::ScriptMessageAnswer(kRewriteQuestion, platform::kIdOk);
    const UpdateRun run = RunUpdate(update, SongOf(edit, path));
    EXPECT_EQ(run.result, FormatUpdateResult::Continue);
    EXPECT_TRUE(run.flags.UpdateOk && run.flags.IoOk);
    for (const platform::LoggedMessage& m : platform::MessageLog()) {
      EXPECT_EQ(m.caption, u"Song File Update") << test::Printable(m.text);
    }
    return test::ReadDeviceFile(path);
  }

  // Whether the rewrite question was asked.
  static bool AskedToRewrite() {
    return std::any_of(platform::MessageLog().begin(), platform::MessageLog().end(),
                       [](const platform::LoggedMessage& m) {
                         return m.caption == u"Song File Update";
                       });
  }

  // Reads the file at `path` back with `reader`: the edit's texts and genre, and `track`.
  static void ExpectReadBack(tags_test::Reader reader, std::u16string_view path, const Edit& edit,
                             int32_t track) {
    const tags_test::ReadResult read = tags_test::ReadDeviceSong(reader, path);
    EXPECT_TRUE(read.yielded);
    EXPECT_EQ(read.title, edit.title);
    EXPECT_EQ(read.artist, edit.artist);
    EXPECT_EQ(read.album, edit.album);
    EXPECT_EQ(read.song.genreIndex, edit.genre);
    EXPECT_EQ(read.song.trackNumber, track);
  }

  // Copies the fixture to `path` and runs an update that must rewrite the whole file, with the
  // question answered Cancel: the update ends Aborted with the file closed and as it was, and
  // the question was the only message.
  static void ExpectCancelLeavesTheFile(FormatTagUpdate update, std::string_view fixture,
                                        const Edit& edit, std::u16string_view path) {
    test::CopyFixture(fixture, path);
    platform::ScriptMessageAnswer(kRewriteQuestion, platform::kIdCancel);
    platform::File file = OpenSong(path);
    uint64_t size = 0;
    ASSERT_TRUE(file.Size(size));
    TagUpdateFlags flags;
    EXPECT_EQ(update(file, size, SongOf(edit, path), true, flags), FormatUpdateResult::Aborted);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(test::ReadDeviceFile(path) == test::ReadFixture(fixture));
    EXPECT_EQ(test::LoggedMessages(),
              std::vector<std::string>{
                  "Song File Update: New tags are larger than the old ones and this file does "
                  "not have any extra space - the entire file must be re-written.  This can "
                  "take quite a long time."});
  }

  // Copies the fixture to `path` and runs the update on it (the rewrite question, if `ask`,
  // answered OK) with the `skip`+1st `operation` after the file is open and sized failing with
  // `error`. The file is closed afterwards.
  static FaultedRun RunWithFault(FormatTagUpdate update, std::string_view fixture,
                                 const Edit& edit, std::u16string_view path, bool ask,
                                 platform::FileOperation operation, uint32_t error,
                                 uint32_t skip = 0) {
    FaultedRun run;
    test::CopyFixture(fixture, path);
    platform::ClearMessageLog();
    if (ask) platform::ScriptMessageAnswer(kRewriteQuestion, platform::kIdOk);
    platform::File file = OpenSong(path);
    uint64_t size = 0;
    EXPECT_TRUE(file.Size(size));
    platform::InjectFileFault(operation, error, skip);
    run.result = update(file, size, SongOf(edit, path), ask, run.flags);
    platform::ClearFileFaults();
    run.leftOpen = file.IsOpen();
    file.Close();
    run.messages = test::LoggedMessages();
    return run;
  }

  // The host file's inode: a file written through a copy gets a new one, one written in place
  // keeps its own.
  static uint64_t InodeOf(std::u16string_view path) {
    struct stat status {};
    EXPECT_EQ(stat(test::HostPath(path).c_str(), &status), 0);
    return status.st_ino;
  }

  // Copies the fixture to `path`, edits it and tells whether the edit went through a copy of
  // the file (rather than in place). The file's bytes afterwards in `after`.
  bool EditedThroughCopy(FormatTagUpdate update, std::string_view fixture, const Edit& edit,
                         std::u16string_view path, std::string& after) {
    test::CopyFixture(fixture, path);
    const uint64_t before = InodeOf(path);
    platform::ScriptMessageAnswer(kRewriteQuestion, platform::kIdOk);
    const UpdateRun run = RunUpdate(update, SongOf(edit, path));
    EXPECT_TRUE(run.flags.UpdateOk && run.flags.IoOk);
    platform::ClearScriptedAnswers();
    after = test::ReadDeviceFile(path);
    return InodeOf(path) != before;
  }

  // Strikes each of a table of file faults (a full disk on a write and on the flush before the
  // replace, a refused replace, a failed read, a failed open) at every occurrence in turn while
  // `fixture` takes `edit`: the file is then always either the one an unfaulted edit makes,
  // or the old one with an error shown and the edit refused; nothing is ever left beside it.
  // The one other outcome: the MP3 writer that cannot read the ID3v2 tag still writes the
  // ID3v1 record (whole), clearing IoOk.
  void ExpectAllOrNothingUnderFaults(FormatTagUpdate update, std::string_view fixture,
                                     const Edit& edit, std::u16string_view path) {
    const std::string old = test::ReadFixture(fixture);
    const std::string edited = EditFixture(update, fixture, edit, path);
    ASSERT_NE(edited, old);
    const std::u16string folder(path.substr(0, path.rfind(u'\\') + 1));
    const std::vector<std::string> alone{test::Printable(path.substr(folder.size()))};
    struct Fault {
      platform::FileOperation operation;
      uint32_t error;
    };
    const Fault faults[] = {
        {platform::FileOperation::Write, platform::kErrorDiskFull},
        {platform::FileOperation::Flush, platform::kErrorDiskFull},
        {platform::FileOperation::Replace, platform::kErrorAccessDenied},
        {platform::FileOperation::Read, platform::kErrorReadFault},
        {platform::FileOperation::Open, platform::kErrorAccessDenied},
    };
    for (const Fault& fault : faults) {
      int struck = 0;
      // Until several runs in a row show the fault struck nowhere that mattered.
      for (uint32_t skip = 0, clean = 0; clean < 4 && skip < 400; ++skip) {
        SCOPED_TRACE(testing::Message() << fixture << " operation " << int(fault.operation)
                                        << " at " << skip);
        const FaultedRun run =
            RunWithFault(update, fixture, edit, path, true, fault.operation, fault.error, skip);
        platform::ClearScriptedAnswers();
        const std::string now = test::ReadDeviceFile(path);
        EXPECT_EQ(test::ListDevice(folder + u"*"), alone);
        if (now != old && now != edited) {
          EXPECT_FALSE(run.flags.IoOk) << "neither the old file nor the new one";
          EXPECT_EQ(now.substr(0, old.size() - kId3v1Bytes), old.substr(0, old.size() - kId3v1Bytes));
          ++clean;
        } else if (now == old) {
          ++struck;
          clean = 0;
          // Refused: by the result (the file closed), or by the flags (a failed read of the
          // tags clears IoOk alone).
          EXPECT_TRUE(run.result != FormatUpdateResult::Continue || !run.flags.IoOk);
          EXPECT_TRUE(std::any_of(run.messages.begin(), run.messages.end(),
                                  [](const std::string& m) { return m.rfind("Error ", 0) == 0; }));
        } else {
          ++clean;
        }
      }
      EXPECT_GT(struck, 0) << "operation " << int(fault.operation) << " never struck";
    }
  }

  // Runs the update of the fixture with each fault at each occurrence of its operation in
  // turn, until the update runs past all of them: every run that fails leaves the original
  // byte for byte, no temporary file beside it (`listing` is the folder's only name), the file
  // closed; and each fault struck somewhere with its message.
  static void ExpectFailedRewritesLeaveTheOriginal(FormatTagUpdate update,
                                                   std::string_view fixture,
                                                   std::u16string_view path,
                                                   std::span<const RewriteFault> faults,
                                                   std::u16string_view folderPattern,
                                                   const std::string& listing) {
    const std::string original = test::ReadFixture(fixture);
    for (const RewriteFault& fault : faults) {
      bool struck = false;
      for (uint32_t skip = 0; skip < 200; ++skip) {
        SCOPED_TRACE(testing::Message() << fixture << " " << fault.message << " at " << skip);
        const FaultedRun run = RunWithFault(update, fixture, kLongerValues, path, true,
                                            fault.operation, fault.error, skip);
        if (run.result == FormatUpdateResult::Continue) break;
        EXPECT_FALSE(run.leftOpen);
        if (run.messages.size() >= 2 && run.messages[1] == fault.message) struck = true;
        EXPECT_TRUE(test::ReadDeviceFile(path) == original);
        EXPECT_EQ(test::ListDevice(folderPattern), std::vector<std::string>{listing});
      }
      EXPECT_TRUE(struck) << fixture << " " << fault.message;
    }
  }

  test::TempDevice device_;
};

// The standard output of a shell command, and whether it exited with 0.
struct ToolOutput {
  bool ok = false;
  std::string out;
};

inline ToolOutput RunTool(const std::string& command) {
  ToolOutput result;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, got);
  result.ok = pclose(pipe) == 0;
  return result;
}

inline bool HaveMutagen() {
  static const bool have = RunTool("/usr/bin/python3 -c 'import mutagen'").ok;
  return have;
}

inline bool HaveFfprobe() {
  static const bool have = RunTool("ffprobe -version").ok;
  return have;
}

inline bool HaveTaglib() {
  static const bool have = RunTool("/usr/bin/python3 -c 'import taglib'").ok;
  return have;
}

inline std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// ffmpeg's MD5 of the file's audio packets as they are (none when ffmpeg cannot read them).
inline std::string AudioMd5(const std::string& hostPath) {
  const ToolOutput md5 =
      RunTool("ffmpeg -v error -i " + Quoted(hostPath) + " -map 0:a -c copy -f md5 -");
  return md5.ok ? md5.out : std::string();
}

// Where ffmpeg is installed: it demuxes the same audio from the file at `path` as from
// `before`, the file's bytes before the edit.
inline void ExpectSameAudioStream(const std::string& before, std::u16string_view path) {
  if (!HaveFfprobe()) return;
  const std::u16string copy = std::u16string(path) + u".before";
  test::WriteDeviceFile(copy, before);
  const std::string was = AudioMd5(test::HostPath(copy).string());
  EXPECT_FALSE(was.empty());
  EXPECT_EQ(AudioMd5(test::HostPath(path).string()), was);
  platform::DeleteFile(copy);
}

// TagLib's reading of the file's title, artist, album, genre and track, one "NAME=[values]" a
// line.
inline std::string TaglibTags(const std::string& hostPath) {
  return RunTool("/usr/bin/python3 -c \"import sys, taglib\nt = taglib.File(sys.argv[1]).tags\n"
                 "for k in ('TITLE', 'ARTIST', 'ALBUM', 'GENRE', 'TRACKNUMBER'):\n"
                 "    print(k + '=' + repr(t.get(k, [])))\n\" " +
                 Quoted(hostPath))
      .out;
}

// What a Python script (run with python3, where mutagen lives) prints for the file at
// `hostPath`, given as its first argument.
inline std::string RunPythonOn(const std::string& script, const std::string& hostPath) {
  return RunTool("/usr/bin/python3 -c \"" + script + "\" " + Quoted(hostPath)).out;
}

inline bool HaveFfmpeg() {
  static const bool have = RunTool("ffmpeg -version").ok;
  return have;
}

// The values a mutagen reading of the five names gives ("name=value" lines, the track as
// given), as the mutagen scripts of the writer tests print them. `genre` is the edit's genre
// as the file spells it (a genre the file already held keeps its spelling).
inline std::string MutagenLines(const Edit& edit, const std::string& genre = "Rock") {
  return "title=" + edit.title + "\nartist=" + edit.artist + "\nalbum=" + edit.album +
         "\ngenre=" + genre + "\ntracknumber=" + std::to_string(edit.track) + "\n";
}

// Where they are installed: ffmpeg's checksum of the written file's audio packets is the
// fixture's, and ffprobe finds the edit's texts among the tags of `entries` (format_tags or
// stream_tags), where it joins the values of a name with ";".
inline void ExpectAudioAndTagsJudged(const std::string& hostPath, std::string_view fixture,
                                     const std::string& entries, const Edit& edit) {
  if (HaveFfmpeg()) {
    const std::string md5 = AudioMd5(hostPath);
    EXPECT_FALSE(md5.empty());
    EXPECT_EQ(md5, AudioMd5(test::FixturePath(fixture).string()));
  }
  if (HaveFfprobe()) {
    const std::string tags = RunTool("ffprobe -v error -show_entries " + entries +
                                     " -of default=noprint_wrappers=1 " + Quoted(hostPath))
                                 .out;
    for (const std::string& value : {edit.title, edit.artist, edit.album}) {
      EXPECT_NE(tags.find("=" + value), std::string::npos) << value << " in\n" << tags;
    }
  }
}

}  // namespace tag_write_test
