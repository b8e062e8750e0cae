/*
 * Gives each test a throwaway device folder on the host and runs scripts and the command-line
 * program against it. Device paths pass through one mapping to host paths below the current
 * platform::DeviceRoot, which is global state, so the free file helpers act on whichever root is
 * set when they are called. Programs run outside the test process hand back their results through
 * host files: RunCli waits for its child and reads them afterwards, while records of scripts are
 * polled until their last line arrives. Most helpers report trouble with ADD_FAILURE and return an
 * empty value, so the test carries on after it.
 */
#include "support/support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "platform/device_folders.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/shell_execution.h"
#include "platform/ui/message_box.h"

namespace test {

namespace {

// mkdtemp replaces the six X characters inside the string's own buffer, so `pattern` holds the
// real folder name afterwards.
std::filesystem::path MakeTemporaryFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "marrowtune-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a temporary folder";
    return {};
  }
  return pattern;
}

// Device path to a relative host path: backslashes become folder separators.
std::filesystem::path RelativeHostPath(std::u16string_view devicePath) {
  // Empty names are dropped, so the leading backslash adds nothing and the result stays relative:
  // "\Music\Rock\a.mp3" becomes Music/Rock/a.mp3. An absolute result would replace the root it is
  // appended to.
  std::string narrow = Printable(devicePath);
  std::filesystem::path relative;
  std::string name;
  auto flush = [&] {
    if (!name.empty()) relative /= name;
    name.clear();
  };
  for (char c : narrow) {
    if (c == '\\') {
      flush();
    } else {
      name += c;
    }
  }
  // The last name has no backslash after it to add it.
  flush();
  return relative;
}

// `ok` tells a file that cannot be opened from an empty one, as both return an empty string.
std::string ReadHostFile(const std::filesystem::path& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  if (!ok) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TempDevice::TempDevice() {
  // The previous root and registry must be read before the calls below replace them; the
  // destructor puts them back, so nested devices have to end in reverse order.
  previousRoot_ = platform::DeviceRoot();
  previousRegistry_ = platform::RegistryFile();
  base_ = MakeTemporaryFolder();
  root_ = base_ / "device";
  registry_ = base_ / "registry.reg";
  std::filesystem::create_directory(root_);
  platform::SetDeviceRoot(root_);
  platform::LoadRegistry(registry_);
  platform::ClearMessageLog();
  platform::ClearScriptedAnswers();
  platform::ClearFileFaults();
  platform::EndStartedProcesses();
  // No test may start the desktop's real opener; those that open documents set their own.
  setenv("MARROWTUNE_OPEN", "true", 1);
}

TempDevice::~TempDevice() {
  // Started processes end first, so that they no longer write into the folder while it is being
  // removed.
  platform::EndStartedProcesses();
  platform::ClearFileFaults();
  platform::ClearScriptedAnswers();
  platform::SetDeviceRoot(previousRoot_);
  platform::LoadRegistry(previousRegistry_);
  // The error_code overloads are used throughout because an exception leaving a destructor would
  // end the whole test program.
  std::error_code ignored;
  // Tests may leave read-only files or folders behind; make them removable first.
  for (auto it = std::filesystem::recursive_directory_iterator(
           base_, std::filesystem::directory_options::skip_permission_denied, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Setting permissions follows symbolic links, so a link is skipped to keep its target outside
    // the folder unchanged. Each folder gets its permissions before the iterator steps into it.
    if (!it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(base_, ignored);
}

std::filesystem::path TempDevice::Host(std::u16string_view devicePath) const {
  return root_ / RelativeHostPath(devicePath);
}

std::filesystem::path HostPath(std::u16string_view devicePath) {
  return platform::DeviceRoot() / RelativeHostPath(devicePath);
}

void WriteDeviceFile(std::u16string_view devicePath, std::string_view bytes) {
  std::filesystem::path path = HostPath(devicePath);
  std::error_code error;
  // The error is not looked at here: if the folder is missing, opening the file fails and the
  // stream check below reports it.
  std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

void MakeDeviceFolder(std::u16string_view devicePath) {
  std::error_code error;
  std::filesystem::create_directories(HostPath(devicePath), error);
  if (error) ADD_FAILURE() << "cannot make " << HostPath(devicePath) << ": " << error.message();
}

std::string ReadDeviceFile(std::u16string_view devicePath) {
  bool ok = false;
  std::string bytes = ReadHostFile(HostPath(devicePath), ok);
  if (!ok) ADD_FAILURE() << "cannot read " << HostPath(devicePath);
  return bytes;
}

bool DeviceFileExists(std::u16string_view devicePath) {
  std::error_code error;
  return std::filesystem::exists(HostPath(devicePath), error);
}

std::filesystem::path FixturePath(std::string_view name) {
  return std::filesystem::path(MARROWTUNE_FIXTURES) / std::filesystem::path(name);
}

std::string ReadFixture(std::string_view name) {
  bool ok = false;
  std::string bytes = ReadHostFile(FixturePath(name), ok);
  if (!ok) ADD_FAILURE() << "missing fixture " << FixturePath(name);
  return bytes;
}

void CopyFixture(std::string_view name, std::u16string_view devicePath) {
  WriteDeviceFile(devicePath, ReadFixture(name));
}

void PutFiveSongsInTwoFolders() {
  MakeDeviceFolder(u"\\My Documents");
  CopyFixture("mp3/lame_id3v23.mp3", u"\\Music\\Rock\\lame_id3v23.mp3");
  CopyFixture("mp3/lame_id3v1.mp3", u"\\Music\\Rock\\lame_id3v1.mp3");
  CopyFixture("mp3/id3v22.mp3", u"\\Music\\misc\\id3v22.mp3");
  CopyFixture("ogg/oggenc_tags.ogg", u"\\Music\\misc\\oggenc_tags.ogg");
  CopyFixture("wma/ffmpeg_tags.wma", u"\\Music\\misc\\ffmpeg_tags.wma");
}

std::string CaseName(std::string_view text, size_t index) {
  std::string name;
  // std::isalnum is undefined for negative values, hence the cast. Bytes are judged one at a time,
  // so in the C locale "é" with index 1 gives "___1".
  for (char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name + "_" + std::to_string(index);
}

std::string CaseName(std::u16string_view text, size_t index) {
  return CaseName(Printable(text), index);
}

std::string Printable(std::u16string_view text) {
  std::string out;
  size_t run = 0;  // start of the run of well-formed text not yet converted
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    bool high = c >= 0xD800 && c <= 0xDBFF;
    bool pairs = high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (pairs) {
      // Steps over the low half, which would otherwise be taken for an unpaired surrogate on the
      // next pass.
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      out += platform::WideToNarrow(text.substr(run, i - run));
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
      out += buffer;
      run = i + 1;
    }
  }
  out += platform::WideToNarrow(text.substr(run));
  return out;
}

std::u16string Wide(std::string_view utf8) { return platform::NarrowToWide(utf8); }

std::vector<std::string> ListDevice(std::u16string_view pattern) {
  std::vector<std::string> names;
  platform::FindData data;
  platform::FindHandle handle = platform::FindFirstFile(pattern, data);
  // Finding no first entry gives an empty list without a test failure, whatever the reason.
  if (!handle) return names;
  do {
    names.push_back(Printable(data.name) + (data.IsDirectory() ? "\\" : ""));
  } while (handle.Next(data));
  // Next returns false both at the end and on an error; only the last error tells them apart, so
  // it is read before any other platform call.
  if (platform::LastError() != platform::kErrorNoMoreFiles) {
    ADD_FAILURE() << "listing ended with error " << platform::LastError();
  }
  return names;
}

std::vector<std::string> LoggedMessages() {
  std::vector<std::string> texts;
  for (const platform::LoggedMessage& message : platform::MessageLog()) {
    texts.push_back(Printable(message.caption) + ": " + Printable(message.text));
  }
  return texts;
}

CliResult RunCli(const std::vector<std::string>& arguments, const std::filesystem::path& root,
                 const std::filesystem::path& registry, bool asMade) {
  CliResult result;
  if (asMade && std::filesystem::is_directory(root)) {
    // MakeDeviceFolders takes no root, so the global one is switched for the call and then
    // restored.
    const std::filesystem::path current = platform::DeviceRoot();
    platform::SetDeviceRoot(root);
    std::u16string failed;
    platform::MakeDeviceFolders(failed);
    platform::SetDeviceRoot(current);
  }
  // Output goes to files, not pipes, so the child cannot block on a full pipe while the parent
  // sits in waitpid.
  std::filesystem::path folder = MakeTemporaryFolder();
  std::filesystem::path outPath = folder / "out";
  std::filesystem::path errPath = folder / "err";
  std::vector<std::string> argv = {MARROWTUNE_CLI, "--root", root.string(), "--registry",
                                   registry.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  // These pointers refer to the strings in `argv`, which must not grow or change from here until
  // execv.
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  // Empties the stdio buffers so that the child does not inherit a copy of unwritten output.
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = open("/dev/null", O_RDONLY);
    // _exit keeps the child from running the test program's exit handlers. Status 126 means a
    // stream could not be opened, 127 that execv returned, which it does only on failure.
    if (out < 0 || err < 0 || in < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  if (child > 0) {
    int status = 0;
    // A child ended by a signal has no exit status, so `result.status` stays -1.
    if (waitpid(child, &status, 0) == child && WIFEXITED(status)) {
      result.status = WEXITSTATUS(status);
    }
  } else {
    ADD_FAILURE() << "cannot start " << MARROWTUNE_CLI;
  }
  bool ok = false;
  result.out = ReadHostFile(outPath, ok);
  result.err = ReadHostFile(errPath, ok);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return result;
}

}  // namespace test

namespace test {

void WriteDeviceScript(std::u16string_view devicePath, std::string_view body) {
  WriteDeviceFile(devicePath, "#!/bin/sh\n" + std::string(body) + "\n");
  std::filesystem::permissions(HostPath(devicePath), std::filesystem::perms::owner_all);
}

std::string WaitForHostFile(const std::filesystem::path& file) {
  // A started process writes its record in its own time; wait for the line that ends it.
  for (int i = 0; i < 1000; ++i) {
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The shell creates the record before writing to it, so existence is not enough; the closing
    // line shows that the text is complete.
    if (text.ends_with("end\n")) return text;
    usleep(10000);
  }
  ADD_FAILURE() << "no complete record in " << file;
  return {};
}

std::vector<std::string> RecordedLines(const std::filesystem::path& file) {
  const std::string text = WaitForHostFile(file);
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  // "/d\na.mp3\nend\n" splits into three lines and leaves {"/d", "a.mp3"}. After a timeout the
  // text is empty, and pop_back on an empty vector is undefined.
  if (!lines.empty()) lines.pop_back();  // "end"
  return lines;
}

std::string RecordingScript(const std::filesystem::path& record, bool stay) {
  // The braces put all output under one redirection, and "$@" keeps an argument with spaces on one
  // line. pwd -P prints the folder with symbolic links resolved. The record's path stands in
  // single quotes, so it must not contain one.
  std::string body = "{ pwd -P; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo end; } > '" +
                     record.string() + "'";
  // exec turns the shell itself into the sleep, so the started process stays the one that is
  // running.
  if (stay) body += "\nexec sleep 60";
  return body;
}

// `condition` may be called up to 1001 times, so it must bear repetition; the last call comes
// after the final pause.
bool WaitUntil(const std::function<bool()>& condition) {
  for (int i = 0; i < 1000; ++i) {
    if (condition()) return true;
    usleep(10000);
  }
  return condition();
}

}  // namespace test
