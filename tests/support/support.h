#pragma once
// Shared test helpers: a temporary device root with its own registry file, files written and
// read at device paths, fixtures copied into the device, and printable forms of UTF-16 text.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace test {

// A fresh device root and registry file for one test. The constructor makes an empty host
// folder, sets it as the device root, loads an empty registry from a file beside it and clears
// the message log, the scripted answers and the injected file faults; the destructor restores
// the previous device root and registry and removes both.
class TempDevice {
 public:
  TempDevice();
  ~TempDevice();
  TempDevice(const TempDevice&) = delete;
  TempDevice& operator=(const TempDevice&) = delete;

  // The host folder that stands for "\".
  const std::filesystem::path& Root() const { return root_; }
  // The host file of the registry store.
  const std::filesystem::path& RegistryPath() const { return registry_; }
  // The host path of a device path by plain mapping (no case matching): "\A\b.mp3" -> Root()/A/b.mp3.
  std::filesystem::path Host(std::u16string_view devicePath) const;

 private:
  std::filesystem::path base_;
  std::filesystem::path root_;
  std::filesystem::path registry_;
  std::filesystem::path previousRoot_;
  std::filesystem::path previousRegistry_;
};

// The host path of a device path below the current device root (plain mapping, as Host()).
std::filesystem::path HostPath(std::u16string_view devicePath);

// Writes `bytes` to the file at `devicePath`, making its folders. Fails the test on error.
void WriteDeviceFile(std::u16string_view devicePath, std::string_view bytes);
// Makes the folder at `devicePath` and its parents.
void MakeDeviceFolder(std::u16string_view devicePath);
// The bytes of the file at `devicePath`; empty (and a test failure) when it cannot be read.
std::string ReadDeviceFile(std::u16string_view devicePath);
bool DeviceFileExists(std::u16string_view devicePath);

// The names in a device folder listing, in listing order, folders marked with a trailing "\"
// ("\\Music\\*.mp3" -> {"a.mp3", "Live\\"}). Fails the test when the listing ends with an
// error other than "no more files".
std::vector<std::string> ListDevice(std::u16string_view pattern);

// The host path of a fixture in tests/fixtures/ ("mp3/lame_id3v23.mp3").
std::filesystem::path FixturePath(std::string_view name);
// The bytes of a fixture; empty (and a test failure) when it is missing.
std::string ReadFixture(std::string_view name);
// Copies a fixture to `devicePath`, making its folders.
void CopyFixture(std::string_view name, std::u16string_view devicePath);
// A small device for the command line's tests: "\My Documents" and five real songs of the three
// formats by four artists, two in "\Music\Rock" and three in "\Music\misc".
void PutFiveSongsInTwoFolders();

// UTF-16 text as UTF-8 for gtest messages (unpaired surrogates shown as \uXXXX).
std::string Printable(std::u16string_view text);
// UTF-8 text as UTF-16 (bytes that are not UTF-8 read as Windows-1252).
std::u16string Wide(std::string_view utf8);

// A parameterised case's name from its text, the same in every build: letters and digits kept,
// every other byte "_", and the case's index after it so that equal texts stay apart
// ("song.mp3", 2 gives "song_mp3_2").
std::string CaseName(std::string_view text, size_t index);
std::string CaseName(std::u16string_view text, size_t index);

// The texts and captions of the message boxes logged so far, as UTF-8, one per box:
// "caption: text".
std::vector<std::string> LoggedMessages();

// Runs marrowtune-cli with `arguments` (each passed as one argument) and the given device root
// and registry file; returns its exit status with standard output and standard error.
struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};
// The device folders the program makes at its first start are made in `root` before, so that
// the run says nothing of them; `asMade` false runs it on the root as it is.
CliResult RunCli(const std::vector<std::string>& arguments, const std::filesystem::path& root,
                 const std::filesystem::path& registry, bool asMade = true);

// Writes a shell script (the "#!/bin/sh" line added) to `devicePath` and makes it executable.
void WriteDeviceScript(std::u16string_view devicePath, std::string_view body);
// The text of a host file once it ends with the line "end" (a started process's record);
// empty, and a test failure, when that does not happen within ten seconds.
std::string WaitForHostFile(const std::filesystem::path& file);
// The lines of such a record (the working folder, then the arguments), without its "end".
std::vector<std::string> RecordedLines(const std::filesystem::path& file);
// The body of a script that writes its working folder and each of its arguments, one per
// line, then "end", to `record`; with `stay` it then sleeps for a minute (a running player).
std::string RecordingScript(const std::filesystem::path& record, bool stay = false);
// Waits up to ten seconds for `condition`; its last value.
bool WaitUntil(const std::function<bool()>& condition);

}  // namespace test
