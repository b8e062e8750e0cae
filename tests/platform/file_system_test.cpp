/*
 * Exercises a device file layer that takes backslash paths and reports Win32-style errors while
 * its files live in a real host folder. Most tests build a temporary device, prepare entries
 * either through device paths or straight on the host, call the layer, then check its result, its
 * last error and what the host folder holds. A temporary device sits one folder below a parent
 * that tests use as the outside world. The last error is shared state that later calls can
 * overwrite, so it is read right after the call it belongs to. Injected faults are shared too and
 * are cleared between cases.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/storage_card.h"
#include "support/program_test.h"
#include "support/support.h"

using namespace platform;

namespace {

// Returns the file's bytes, or the error number as text, so one string comparison covers both
// outcomes. A missing file gives "<error 2>", a missing folder on the way "<error 3>". A text
// result keeps the failure visible in the test's output instead of giving an empty string that an
// empty file would give too.
std::string ReadAll(std::u16string_view devicePath) {
  File file = CreateFile(devicePath, Access::Read, Share::Read, Disposition::OpenExisting);
  if (!file) return "<error " + std::to_string(LastError()) + ">";
  std::string bytes;
  char buffer[256];
  uint32_t got = 0;
  while (file.Read(buffer, sizeof buffer, got) && got > 0) bytes.append(buffer, got);
  return bytes;
}


// Writes by host path, past the device layer, which is how tests plant files outside the root and
// names whose bytes are not UTF-8. The stream is a temporary, so it is flushed and closed when the
// statement ends and the file is complete on return.
void WriteHost(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

using DeviceFileSystem = test::ProgramTest;

// Each name on the path is matched on its own. For "\twins\A.TXT" the folder has no exact "twins",
// so "Twins" is taken; inside it neither "A.txt" nor "a.txt" is exact, so the one listed first,
// "A.txt", gives "upper". The pair of twins needs a host file system that tells case apart.
TEST_F(DeviceFileSystem, ResolvesEachNameExactlyElseFirstCaseInsensitiveMatch) {
  test::TempDevice device;
  test::WriteDeviceFile(u"\\Music\\Björk\\Jóga.MP3", "song");
  test::WriteDeviceFile(u"\\Twins\\A.txt", "upper");
  test::WriteDeviceFile(u"\\Twins\\a.txt", "lower");

  EXPECT_EQ(ReadAll(u"\\MUSIC\\BJÖRK\\jóga.mp3"), "song");
  EXPECT_EQ(ReadAll(u"\\music\\björk\\\\Jóga.MP3"), "song");  // empty names are skipped
  EXPECT_EQ(ReadAll(u"\\Twins\\a.txt"), "lower");            // exact wins
  EXPECT_EQ(ReadAll(u"\\Twins\\A.txt"), "upper");
  EXPECT_EQ(ReadAll(u"\\twins\\A.TXT"), "upper");  // else the first in listing order
  // The bare backslash has no names to match, so it is the root itself.
  EXPECT_EQ(ResolveDevicePath(u"\\"), device.Root());
  // A missing last name still resolves, which is what lets a file be created: the existing folder
  // takes its host spelling, "Music", and the new name is kept as given.
  EXPECT_EQ(ResolveDevicePath(u"\\music\\New.mp3"), device.Root() / "Music" / "New.mp3");
}

// Tries each way a path could climb out, with every kind of call that takes a path, and then
// checks that neither the file inside nor the one outside was touched.
TEST_F(DeviceFileSystem, NoPathLeavesTheDeviceRoot) {
  test::TempDevice device;
  // registry.reg lies beside the device root, one folder up.
  ASSERT_TRUE(std::filesystem::exists(device.Root().parent_path()));
  // Real bytes at the place the climbing paths point to, so a path that got through would open
  // something and not merely fail for want of a file.
  WriteHost(device.Root().parent_path() / "secret.txt", "secret");
  test::WriteDeviceFile(u"\\Music\\a.mp3", "a");

  struct Case {
    std::u16string path;
    uint32_t error;
  };
  // Two kinds of refusal. Names "." and ".." count as folders that are not found, even in
  // "\Music\.\a.mp3", which would stay inside. A forward slash or a NUL makes the name itself
  // invalid. The last path is built with its length, 14, because 12 characters come before the NUL
  // and one after it, and a plain literal would end at the NUL.
  const Case cases[] = {
      {u"\\..\\secret.txt", kErrorPathNotFound},
      {u"\\Music\\..\\..\\secret.txt", kErrorPathNotFound},
      {u"\\Music\\.\\a.mp3", kErrorPathNotFound},
      {u"\\..", kErrorPathNotFound},
      {u"\\Music/../../secret.txt", kErrorInvalidName},
      {u"\\Music\\a.mp3/", kErrorInvalidName},
      {std::u16string(u"\\Music\\a.mp3\0x", 14), kErrorInvalidName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test::Printable(c.path));
    File file = CreateFile(c.path, Access::Read, Share::Read, Disposition::OpenExisting);
    EXPECT_FALSE(file);
    // Checked before the calls below, which set the last error themselves.
    EXPECT_EQ(LastError(), c.error);
    EXPECT_FALSE(ResolveDevicePath(c.path));
    // CreateAlways and DeleteFile are the calls that would do damage if a path such as
    // "\Music\a.mp3/" were quietly taken as "\Music\a.mp3"; the reads after the loop would show
    // it.
    EXPECT_FALSE(CreateFile(c.path, Access::Write, Share::None, Disposition::CreateAlways));
    EXPECT_FALSE(CreateDirectory(c.path));
    EXPECT_FALSE(DeleteFile(c.path));
  }
  EXPECT_EQ(test::ReadDeviceFile(u"\\Music\\a.mp3"), "a");
  std::ifstream secret(device.Root().parent_path() / "secret.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(secret), {}), "secret");
}

// Links are judged by where they lead. One that leaves the root acts as if it were not there:
// error 3 when it stands for a folder along the path, error 2 when it is the last name.
TEST_F(DeviceFileSystem, SymlinksAreFollowedOnlyInsideTheRoot) {
  test::TempDevice device;
  std::filesystem::path outside = device.Root().parent_path() / "outside";
  WriteHost(outside / "song.mp3", "outside");
  test::WriteDeviceFile(u"\\Music\\inside.mp3", "inside");
  std::filesystem::create_directory_symlink(outside, device.Host(u"\\OutDir"));
  std::filesystem::create_symlink(outside / "song.mp3", device.Host(u"\\out.mp3"));
  test::MakeDeviceFolder(u"\\Links");
  // A relative target counts from the folder that holds the link, so "../Music/inside.mp3" in
  // "\Links" climbs to the root and no further.
  std::filesystem::create_symlink("../Music/inside.mp3", device.Host(u"\\Links\\in.mp3"));
  std::filesystem::create_directory_symlink("../Music", device.Host(u"\\Links\\MusicLink"));
  // The two links point at each other, so following them never reaches a file; the resolver has to
  // give up with an error and not hang.
  std::filesystem::create_symlink("loop2", device.Host(u"\\loop1"));
  std::filesystem::create_symlink("loop1", device.Host(u"\\loop2"));
  std::filesystem::create_symlink("missing", device.Host(u"\\dangling"));
  // From the root, ".." is the parent folder, so "\Up\outside" would reach the outside folder
  // without a ".." in the device path.
  std::filesystem::create_directory_symlink("..", device.Host(u"\\Up"));

  EXPECT_EQ(ReadAll(u"\\OutDir\\song.mp3"), "<error 3>");
  EXPECT_EQ(ReadAll(u"\\Up\\outside\\song.mp3"), "<error 3>");
  EXPECT_EQ(ReadAll(u"\\out.mp3"), "<error 2>");
  EXPECT_EQ(ReadAll(u"\\loop1"), "<error 2>");
  EXPECT_EQ(ReadAll(u"\\Links\\in.mp3"), "inside");
  EXPECT_EQ(ReadAll(u"\\links\\musiclink\\INSIDE.mp3"), "inside");
  // Eight entries lie in the root, but the six links that leave it, loop or lead nowhere are left
  // out of the listing.
  EXPECT_EQ(test::ListDevice(u"\\*"), (std::vector<std::string>{"Links\\", "Music\\"}));
  EXPECT_EQ(test::ListDevice(u"\\Links\\*"), (std::vector<std::string>{"in.mp3", "MusicLink\\"}));
  EXPECT_FALSE(ResolveDevicePath(u"\\out.mp3"));
  EXPECT_FALSE(CreateFile(u"\\out.mp3", Access::Write, Share::None, Disposition::CreateAlways));
  // The target "missing" would lie inside the root, yet an open that may create still refuses to
  // make a file through a dangling link. The check below shows that nothing appeared under the
  // target's name.
  EXPECT_FALSE(CreateFile(u"\\dangling", Access::Write, Share::None, Disposition::OpenAlways));
  EXPECT_FALSE(std::filesystem::exists(device.Root() / "missing"));
  // Writing through a link that leaves the root must not create anything outside.
  EXPECT_FALSE(CreateFile(u"\\OutDir\\new.mp3", Access::Write, Share::None,
                          Disposition::CreateAlways));
  EXPECT_FALSE(std::filesystem::exists(outside / "new.mp3"));
}

// Pins the error number for each way a call can fail. Callers tell cases apart by these numbers,
// above all a missing file from a missing folder.
TEST_F(DeviceFileSystem, Win32ErrorNumbers) {
  test::TempDevice device;
  test::WriteDeviceFile(u"\\Folder\\file.txt", "x");
  test::WriteDeviceFile(u"\\Other.txt", "y");
  test::MakeDeviceFolder(u"\\Empty");

  EXPECT_FALSE(CreateFile(u"\\Folder\\none.txt", Access::Read, Share::Read,
                          Disposition::OpenExisting));
  EXPECT_EQ(LastError(), kErrorFileNotFound);
  EXPECT_FALSE(CreateFile(u"\\None\\file.txt", Access::Read, Share::Read,
                          Disposition::OpenExisting));
  EXPECT_EQ(LastError(), kErrorPathNotFound);
  // Creating a file does not create its folders, so a missing parent is a path error even with
  // CreateAlways.
  EXPECT_FALSE(CreateFile(u"\\None\\file.txt", Access::Write, Share::None,
                          Disposition::CreateAlways));
  EXPECT_EQ(LastError(), kErrorPathNotFound);
  // "file.txt" exists but is no folder, so the path to "x" breaks there: a path error, not a
  // missing file.
  EXPECT_FALSE(CreateFile(u"\\Folder\\file.txt\\x", Access::Read, Share::Read,
                          Disposition::OpenExisting));
  EXPECT_EQ(LastError(), kErrorPathNotFound);
  // The existing "file.txt" is found in another case, so CreateNew refuses it; an exact-only check
  // would have made a second file beside it.
  EXPECT_FALSE(CreateFile(u"\\Folder\\FILE.txt", Access::Write, Share::None,
                          Disposition::CreateNew));
  EXPECT_EQ(LastError(), kErrorFileExists);
  // A folder cannot be opened as a file, and the refusal is about access, not about a missing
  // name.
  EXPECT_FALSE(CreateFile(u"\\Folder", Access::Read, Share::Read, Disposition::OpenExisting));
  EXPECT_EQ(LastError(), kErrorAccessDenied);
  EXPECT_FALSE(CreateFile(u"\\Folder\\none.txt", Access::Write, Share::None,
                          Disposition::TruncateExisting));
  EXPECT_EQ(LastError(), kErrorFileNotFound);

  // The returned file is a temporary and is closed at the end of the statement, so its exclusive
  // open does not stand in the way of the calls that follow.
  EXPECT_TRUE(CreateFile(u"\\Folder\\file.txt", Access::Write, Share::None,
                         Disposition::OpenAlways));
  EXPECT_EQ(LastError(), kErrorAlreadyExists);  // success that reports an existing file
  // When OpenAlways makes the file, the last error becomes success, replacing the value left by
  // the call before. A caller can thus tell a new file from one that was there.
  EXPECT_TRUE(CreateFile(u"\\Folder\\new.txt", Access::Write, Share::None,
                         Disposition::OpenAlways));
  EXPECT_EQ(LastError(), kErrorSuccess);

  EXPECT_FALSE(CreateDirectory(u"\\folder"));
  EXPECT_EQ(LastError(), kErrorAlreadyExists);
  EXPECT_FALSE(CreateDirectory(u"\\None\\Sub"));
  EXPECT_EQ(LastError(), kErrorPathNotFound);
  EXPECT_FALSE(RemoveDirectory(u"\\Folder"));
  EXPECT_EQ(LastError(), kErrorDirNotEmpty);
  // A move does not overwrite: the target holds "x" and stays, and the source stays where it was,
  // as the later steps on "\Other.txt" need.
  EXPECT_FALSE(MoveFile(u"\\Other.txt", u"\\Folder\\file.txt"));
  EXPECT_EQ(LastError(), kErrorAlreadyExists);
  EXPECT_FALSE(MoveFile(u"\\Missing.txt", u"\\Folder\\m.txt"));
  EXPECT_EQ(LastError(), kErrorFileNotFound);
  EXPECT_FALSE(DeleteFile(u"\\Folder"));
  EXPECT_EQ(LastError(), kErrorAccessDenied);
  // On a POSIX host, removing a file needs write access to its folder and not to the file, so the
  // refusal for a read-only file has to come from the device layer.
  std::filesystem::permissions(test::HostPath(u"\\Other.txt"), std::filesystem::perms::owner_read);
  EXPECT_FALSE(DeleteFile(u"\\Other.txt")) << "a read-only file stays";
  EXPECT_EQ(LastError(), kErrorAccessDenied);
  EXPECT_TRUE(test::DeviceFileExists(u"\\Other.txt"));
  EXPECT_FALSE(GetFileAttributes(u"\\None\\x"));
  EXPECT_EQ(LastError(), kErrorPathNotFound);

  FindData data;
  // Three different ways to find nothing: the folder is missing (path not found), the folder has
  // entries but none match (file not found), the folder is empty (no more files).
  EXPECT_FALSE(FindFirstFile(u"\\None\\*", data));
  EXPECT_EQ(LastError(), kErrorPathNotFound);
  EXPECT_FALSE(FindFirstFile(u"\\Folder\\*.mp3", data));
  EXPECT_EQ(LastError(), kErrorFileNotFound);
  EXPECT_FALSE(FindFirstFile(u"\\Empty\\*", data));
  EXPECT_EQ(LastError(), kErrorNoMoreFiles);
}

// Sharing is kept per file, not per spelling of its path. A refused open must also leave the bytes
// alone, so the sharing check has to come before any truncation.
TEST_F(DeviceFileSystem, ExclusiveOpenRefusesOtherOpensAndTruncatesNothing) {
  test::TempDevice device;
  test::WriteDeviceFile(u"\\Marrowtune.tsv", "library");
  {
    // Lives in its own block so that leaving the block closes it, which the shared opens further
    // down depend on.
    File held = CreateFile(u"\\Marrowtune.tsv", Access::ReadWrite, Share::None,
                           Disposition::OpenExisting);
    ASSERT_TRUE(held);
    // The first open allows no sharing, so whatever the second one offers makes no difference. The
    // other-case name shows that both spellings lead to the same lock.
    for (Share share : {Share::None, Share::Read, Share::ReadWrite}) {
      EXPECT_FALSE(CreateFile(u"\\marrowtune.TSV", Access::Read, share, Disposition::OpenExisting));
      EXPECT_EQ(LastError(), kErrorSharingViolation);
    }
    // CreateAlways empties an existing file. If it did so before finding the conflict, "library"
    // would be lost although the call failed.
    EXPECT_FALSE(CreateFile(u"\\Marrowtune.tsv", Access::Write, Share::None,
                            Disposition::CreateAlways));
    EXPECT_EQ(LastError(), kErrorSharingViolation);
    EXPECT_FALSE(DeleteFile(u"\\Marrowtune.tsv"));
    EXPECT_EQ(LastError(), kErrorSharingViolation);
    // A fully written replacement does not take the place of a file another open holds.
    test::WriteDeviceFile(u"\\new.tmp", "replacement");
    EXPECT_FALSE(ReplaceFileWith(u"\\new.tmp", u"\\Marrowtune.tsv"));
    EXPECT_EQ(LastError(), kErrorSharingViolation);
    EXPECT_EQ(test::ReadDeviceFile(u"\\Marrowtune.tsv"), "library");
  }
  // Two readers that both allow reading can hold the file together.
  File first = CreateFile(u"\\Marrowtune.tsv", Access::Read, Share::Read, Disposition::OpenExisting);
  File second = CreateFile(u"\\Marrowtune.tsv", Access::Read, Share::Read, Disposition::OpenExisting);
  EXPECT_TRUE(first && second);
  // This open fails on both counts: it wants to write while the readers share reading only, and it
  // allows no sharing while others hold the file.
  EXPECT_FALSE(CreateFile(u"\\Marrowtune.tsv", Access::Write, Share::None,
                          Disposition::OpenExisting));
  EXPECT_EQ(LastError(), kErrorSharingViolation);
  // Both readers have to go before the exclusive writer below can get in; one left open would keep
  // refusing it.
  EXPECT_TRUE(first.Close());
  EXPECT_TRUE(second.Close());
  EXPECT_TRUE(CreateFile(u"\\Marrowtune.tsv", Access::Write, Share::None,
                         Disposition::OpenExisting));
}

// Covers order, patterns and times of listings. The order ignores case, so "b.mp3" comes before
// "B.wma" by what follows the letter, and "Ärger.ogg" comes after the ASCII names.
TEST_F(DeviceFileSystem, ListingsAreSortedFilteredAndCarryFileTimes) {
  test::TempDevice device;
  for (const char16_t* name : {u"b.mp3", u"B.wma", u"a.MP3", u"Ärger.ogg", u"README", u"c.mp3x"}) {
    test::WriteDeviceFile(std::u16string(u"\\M\\") + name, "12345");
  }
  test::MakeDeviceFolder(u"\\M\\Sub.mp3");
  // The pattern "*.*" takes every entry, "README" without a dot included.
  EXPECT_EQ(test::ListDevice(u"\\M\\*.*"), (std::vector<std::string>{"a.MP3", "b.mp3", "B.wma", "c.mp3x",
                                                         "README", "Sub.mp3\\", "Ärger.ogg"}));
  // "c.mp3x" is left out because the pattern has to match the whole name, while the folder
  // "Sub.mp3" is taken because patterns do not look at the kind of entry.
  EXPECT_EQ(test::ListDevice(u"\\m\\*.mp3"), (std::vector<std::string>{"a.MP3", "b.mp3", "Sub.mp3\\"}));
  // The question mark stands for exactly one character before the dot, which leaves out
  // "Ärger.ogg", "Sub.mp3" and "README".
  EXPECT_EQ(test::ListDevice(u"\\M\\?.*"), (std::vector<std::string>{"a.MP3", "b.mp3", "B.wma", "c.mp3x"}));
  EXPECT_EQ(test::ListDevice(u"\\M\\readme"), (std::vector<std::string>{"README"}));

  // 2004-05-06 07:08:09 UTC
  struct timespec times[2] = {{1083827289, 0}, {1083827289, 500000000}};
  // The first time is the access time, the second the modification time. Only the second has half
  // a second, so mixing the two up would show in the value below.
  ASSERT_EQ(utimensat(AT_FDCWD, device.Host(u"\\M\\README").c_str(), times, 0), 0);
  FindData data;
  FindHandle handle = FindFirstFile(u"\\M\\README", data);
  ASSERT_TRUE(handle);
  EXPECT_EQ(data.size, 5u);
  EXPECT_EQ(data.attributes, kAttributeNormal);
  // File times count steps of 100 ns from 1601, which is 11644473600 seconds before 1970. So
  // 1083827289 + 11644473600 = 12728300889 seconds, times 10000000, plus 5000000 for the half
  // second, gives this value.
  EXPECT_EQ(data.lastWriteTime, 127283008895000000ULL);
  SystemTime time;
  ASSERT_TRUE(FileTimeToSystemTime(data.lastWriteTime, time));
  EXPECT_EQ(std::vector<int>({time.year, time.month, time.day, time.hour, time.minute,
                              time.second, time.milliseconds}),
            std::vector<int>({2004, 5, 6, 7, 8, 9, 500}));
}

// Names with the folder and link flags ("\" after a folder, "@" after a link), or the error.
std::vector<std::string> ListAt(std::u16string_view pattern, FindInfoLevel level) {
  std::vector<std::string> names;
  FindData data;
  FindHandle handle = FindFirstFileEx(pattern, level, data);
  if (!handle) return {"<error " + std::to_string(LastError()) + ">"};
  // The first find has already filled the data, so the entry is taken before Next is asked; a
  // plain while loop would lose the first name.
  do {
    names.push_back(test::Printable(data.name) + (data.IsDirectory() ? "\\" : "") +
                    ((data.attributes & kAttributeReparsePoint) != 0 ? "@" : ""));
    // A basic listing leaves sizes and times at zero. The check keeps callers from relying on
    // values that only the standard level fills in.
    if (level == FindInfoLevel::Basic) {
      EXPECT_EQ(data.size + data.lastWriteTime + data.creationTime + data.lastAccessTime, 0u);
    }
  } while (handle.Next(data));
  return names;
}

// The basic level saves work on sizes and times, but it must not change which entries appear,
// their order, their folder and link flags, or the errors.
TEST_F(DeviceFileSystem, BasicListingsHoldTheSameEntriesAsStandardOnes) {
  test::TempDevice device;
  std::filesystem::path outside = device.Root().parent_path() / "outside";
  WriteHost(outside / "song.mp3", "outside");
  test::WriteDeviceFile(u"\\Music\\b.mp3", "b");
  test::WriteDeviceFile(u"\\Music\\A.MP3", "a");
  test::WriteDeviceFile(u"\\Music\\Deep\\c.ogg", "c");
  test::MakeDeviceFolder(u"\\Music\\Empty");
  // The byte E9 alone is not valid UTF-8; the listing below shows it as "é".
  WriteHost(device.Root() / "Music" / "Caf\xE9.wma", "latin");
  std::filesystem::create_symlink("b.mp3", device.Host(u"\\Music\\link.mp3"));
  std::filesystem::create_directory_symlink("Deep", device.Host(u"\\Music\\DeepLink"));
  std::filesystem::create_directory_symlink(outside, device.Host(u"\\Music\\Out"));
  std::filesystem::create_symlink(outside / "song.mp3", device.Host(u"\\Music\\out.mp3"));
  std::filesystem::create_symlink("missing", device.Host(u"\\Music\\dangling.mp3"));
  // A pipe is neither a file nor a folder to the device, so it is missing from the listing
  // although its name ends in ".mp3".
  ASSERT_EQ(mkfifo(device.Host(u"\\Music\\pipe.mp3").c_str(), 0600), 0);

  // Of eleven entries seven are listed. The two links that leave the root, the dangling one and
  // the pipe are gone, and a link to a folder carries both flags.
  EXPECT_EQ(ListAt(u"\\Music\\*.*", FindInfoLevel::Basic),
            (std::vector<std::string>{"A.MP3", "b.mp3", "Café.wma", "Deep\\", "DeepLink\\@",
                                      "Empty\\", "link.mp3@"}));
  // Patterns, a folder reached in other case or through a link, and the errors of each kind.
  for (const char16_t* pattern :
       {u"\\Music\\*.*", u"\\music\\*.MP3", u"\\MUSIC\\deeplink\\*", u"\\*", u"*.*",
        u"\\Music\\Empty\\*.*", u"\\Music\\*.txt", u"\\Music\\b.mp3\\*", u"\\None\\*",
        u"\\Music\\Out\\*"}) {
    SCOPED_TRACE(test::Printable(pattern));
    // ListAt turns a failure into text, so this one comparison also checks that both levels fail
    // with the same error.
    EXPECT_EQ(ListAt(pattern, FindInfoLevel::Basic), ListAt(pattern, FindInfoLevel::Standard));
  }
}

// A walk's listing holds the entries of a basic listing in the same order: names that differ
// only in case, ASCII marks that sort between upper and lower case letters, names beyond ASCII
// and names that are not UTF-8 on the host, links.
TEST_F(DeviceFileSystem, WalkListingsHoldTheEntriesOfABasicListingInItsOrder) {
  test::TempDevice device;
  // Some literals are split because a hex escape takes in every hex digit that follows:
  // "\xA9clair" in one piece would swallow the "c". The names that differ only in case need a host
  // that keeps them apart.
  for (const char* name : {"zed", "ZED", "Zed", "[x]", "_y", "a", "A", "ab", "a b", "a.b",
                           "\xC3\xA9" "clair", "\xC3\x89" "clair", "e", "stra\xC3\x9F" "e", "STRASSE",
                           "Caf\xE9", "\x93Q\x94", "~", "\x7F", "Ab"}) {
    WriteHost(device.Root() / "Music" / name, "x");
  }
  test::MakeDeviceFolder(u"\\Music\\Deep");
  test::MakeDeviceFolder(u"\\Music\\deep2");
  std::filesystem::create_directory_symlink("Deep", device.Host(u"\\Music\\DeepLink"));
  std::filesystem::create_symlink("a", device.Host(u"\\Music\\link"));
  OpenFolder folder;
  // The folder is opened once and then listed through the open folder, not by a pattern. Entries
  // are read by index, from 0 up to Count() - 1.
  ASSERT_TRUE(folder.Open(u"\\Music\\"));
  FolderListing listing;
  ASSERT_TRUE(folder.List(listing));
  std::vector<std::string> walked;
  for (size_t i = 0; i < listing.Count(); ++i) {
    std::u16string name;
    listing.AppendName(i, name);
    // Built in the same form as ListAt's names, so that the two lists can be compared entry by
    // entry, flags included.
    walked.push_back(test::Printable(name) + (listing.IsDirectory(i) ? "\\" : "") +
                     ((listing.Attributes(i) & kAttributeReparsePoint) != 0 ? "@" : ""));
  }
  EXPECT_EQ(walked, ListAt(u"\\Music\\*.*", FindInfoLevel::Basic));
  // 20 files, two folders and two links. The count guards against both listings dropping the same
  // entry, which the comparison alone would not notice.
  EXPECT_EQ(walked.size(), 24u);
}

// In Windows-1252 the bytes 93 and 94 are curly quotes and E9 is "é". A name shown this way has to
// lead back to its original bytes, or a listed file could not be opened.
TEST_F(DeviceFileSystem, HostNamesThatAreNotUtf8AreListedAsWindows1252AndStillOpen) {
  test::TempDevice device;
  WriteHost(device.Root() / "Caf\xE9" / "\x93Quote\x94.mp3", "latin");
  WriteHost(device.Root() / "Caf\xE9" / "plain.mp3", "plain");
  EXPECT_EQ(test::ListDevice(u"\\*"), (std::vector<std::string>{"Café\\"}));
  // Plain ASCII names come first, since the curly quote lies beyond ASCII.
  EXPECT_EQ(test::ListDevice(u"\\Café\\*"), (std::vector<std::string>{"plain.mp3", "“Quote”.mp3"}));
  EXPECT_EQ(ReadAll(u"\\Café\\“Quote”.mp3"), "latin");
  // Case is ignored on the converted name, so "É" finds the host byte E9.
  EXPECT_EQ(ReadAll(u"\\CAFÉ\\“QUOTE”.MP3"), "latin");
  EXPECT_EQ(ReadAll(u"\\Café\\plain.mp3"), "plain");
  // Deleting needs the way back too: had the name been encoded as UTF-8, no such host file would
  // exist.
  EXPECT_TRUE(DeleteFile(u"\\Café\\“Quote”.mp3"));
  EXPECT_FALSE(std::filesystem::exists(device.Root() / "Caf\xE9" / "\x93Quote\x94.mp3"));
}

// Walks one file through its whole life, with the position carried from step to step, so the order
// of the calls matters.
TEST_F(DeviceFileSystem, ReadWriteSeekAndSetEnd) {
  test::TempDevice device;
  File file = CreateFile(u"\\f.bin", Access::ReadWrite, Share::None, Disposition::CreateNew);
  ASSERT_TRUE(file);
  uint32_t n = 0;
  ASSERT_TRUE(file.Write("0123456789", 10, n));
  EXPECT_EQ(n, 10u);
  uint64_t position = 0;
  // Ten bytes were written, so four before the end is position 6.
  ASSERT_TRUE(file.Seek(-4, SeekOrigin::End, &position));
  EXPECT_EQ(position, 6u);
  char buffer[8] = {};
  // Eight bytes are asked for but four are left. A short read is a success, and the count says how
  // much of the buffer is valid.
  ASSERT_TRUE(file.Read(buffer, 8, n));
  EXPECT_EQ(std::string(buffer, n), "6789");
  ASSERT_TRUE(file.Read(buffer, 8, n));
  EXPECT_EQ(n, 0u);  // end of file
  // The position is 10 here, so 20 back would be -10. A position before the start is refused.
  EXPECT_FALSE(file.Seek(-20, SeekOrigin::Current));
  ASSERT_TRUE(file.Seek(3, SeekOrigin::Begin));
  // The end is set at the current position, 3, which cuts "0123456789" down to "012".
  ASSERT_TRUE(file.SetEnd());
  uint64_t size = 0;
  ASSERT_TRUE(file.Size(size));
  EXPECT_EQ(size, 3u);
  FileInformation info;
  ASSERT_TRUE(file.Information(info));
  EXPECT_EQ(info.size, 3u);
  EXPECT_TRUE(file.Close());
  // A closed file has no handle left, so a second close is an error and not a silent success.
  EXPECT_FALSE(file.Close());
  EXPECT_EQ(LastError(), kErrorInvalidHandle);
  EXPECT_EQ(test::ReadDeviceFile(u"\\f.bin"), "012");

  // A handle does only what it was opened for.
  File reader = CreateFile(u"\\f.bin", Access::Read, Share::Read, Disposition::OpenExisting);
  EXPECT_FALSE(reader.Write("x", 1, n));
  EXPECT_EQ(LastError(), kErrorAccessDenied);
  // Uses a second file because the reader above still holds "\f.bin" and shares reading only.
  File writer = CreateFile(u"\\g.bin", Access::Write, Share::Read, Disposition::CreateNew);
  EXPECT_FALSE(writer.Read(buffer, 1, n));
  EXPECT_EQ(LastError(), kErrorAccessDenied);
}

// A fault waits until its kind of call comes, strikes once and is then used up. Faults for
// different operations can wait side by side.
TEST_F(DeviceFileSystem, InjectedFaultsStrikeTheChosenCall) {
  test::TempDevice device;
  test::WriteDeviceFile(u"\\f.bin", "abcdef");
  // The last argument lets that many calls pass first: with 1, the first read works and the second
  // fails.
  InjectFileFault(FileOperation::Read, kErrorReadFault, 1);
  InjectFileFault(FileOperation::Close, kErrorWriteFault);
  File file = CreateFile(u"\\f.bin", Access::Read, Share::Read, Disposition::OpenExisting);
  char buffer[2];
  uint32_t n = 0;
  EXPECT_TRUE(file.Read(buffer, 2, n));
  EXPECT_FALSE(file.Read(buffer, 2, n));
  EXPECT_EQ(LastError(), kErrorReadFault);
  // The failed read did not move the position. The first read took "ab", so this one gives "cd"
  // and not "ef".
  EXPECT_TRUE(file.Read(buffer, 2, n));  // used once
  EXPECT_EQ(std::string(buffer, n), "cd");
  EXPECT_FALSE(file.Close());
  EXPECT_EQ(LastError(), kErrorWriteFault);
  EXPECT_FALSE(file.IsOpen());  // closed all the same

  InjectFileFault(FileOperation::Open, kErrorAccessDenied);
  EXPECT_FALSE(CreateFile(u"\\f.bin", Access::Read, Share::Read, Disposition::OpenExisting));
  EXPECT_EQ(LastError(), kErrorAccessDenied);
  InjectFileFault(FileOperation::Replace, kErrorAccessDenied);
  test::WriteDeviceFile(u"\\new.bin", "new");
  EXPECT_FALSE(ReplaceFileWith(u"\\new.bin", u"\\f.bin"));
  // The fault strikes before the exchange, so the target keeps its bytes.
  EXPECT_EQ(test::ReadDeviceFile(u"\\f.bin"), "abcdef");
  ClearFileFaults();
  // Armed and cleared at once: the write below would fail if clearing missed a fault that had not
  // struck yet.
  InjectFileFault(FileOperation::Write, kErrorDiskFull);
  ClearFileFaults();
  File writer = CreateFile(u"\\f.bin", Access::Write, Share::None, Disposition::OpenExisting);
  EXPECT_TRUE(writer.Write("x", 1, n));
}

// Follows a saved library through the safe way to replace a file: write a temporary one beside it,
// close it, then put it in the place of the old one.
TEST_F(DeviceFileSystem, ReplaceMoveAndTemporaryNames) {
  test::TempDevice device;
  test::WriteDeviceFile(u"\\Docs\\Marrowtune.tsv", "old");
  std::u16string temporary = TemporaryPathBeside(u"\\Docs\\Marrowtune.tsv");
  // The temporary file has to lie in the target's own folder, because a rename puts one file in
  // another's place only within one file system.
  EXPECT_EQ(temporary.rfind(u"\\Docs\\", 0), 0u);
  // No attributes means that the name is free, which the CreateNew below needs.
  EXPECT_FALSE(GetFileAttributes(temporary));
  File file = CreateFile(temporary, Access::Write, Share::None, Disposition::CreateNew);
  uint32_t n = 0;
  ASSERT_TRUE(file.Write("new", 3, n));
  // Closed first, since its exclusive open would otherwise still hold the file that is about to be
  // moved.
  ASSERT_TRUE(file.Close());
  // The target is found in another case and keeps its own spelling, as the listing shows.
  ASSERT_TRUE(ReplaceFileWith(temporary, u"\\docs\\marrowtune.TSV"));
  EXPECT_EQ(test::ReadDeviceFile(u"\\Docs\\Marrowtune.tsv"), "new");
  EXPECT_EQ(test::ListDevice(u"\\Docs\\*"), (std::vector<std::string>{"Marrowtune.tsv"}));

  // The new name finds the file itself, because case is ignored. That must not count as an
  // existing target, or a change of case would be impossible.
  EXPECT_TRUE(MoveFile(u"\\Docs\\Marrowtune.tsv", u"\\Docs\\MARROWTUNE.tsv"));  // case only
  EXPECT_EQ(test::ListDevice(u"\\Docs\\*"), (std::vector<std::string>{"MARROWTUNE.tsv"}));
  EXPECT_TRUE(CreateDirectory(u"\\Docs\\Old"));
  EXPECT_TRUE(MoveFile(u"\\docs\\marrowtune.tsv", u"\\Docs\\old\\Kept.tsv"));
  EXPECT_EQ(test::ReadDeviceFile(u"\\Docs\\Old\\Kept.tsv"), "new");
  // A folder cannot be moved into a folder beneath itself.
  EXPECT_FALSE(MoveFile(u"\\Docs", u"\\Docs\\Old\\Docs"));
  EXPECT_TRUE(DeleteFile(u"\\Docs\\Old\\Kept.tsv"));
  // Works only because the file inside was deleted just before; a folder with entries is refused.
  EXPECT_TRUE(RemoveDirectory(u"\\Docs\\Old"));
  EXPECT_EQ(GetFileAttributes(u"\\Docs"), kAttributeDirectory);
}

// Only a change of case renames a file onto a name that finds it: another name of the same file
// (a link to it, a second hard link) is a file that exists, and stays.
TEST_F(DeviceFileSystem, AMoveOntoAnotherNameOfTheSameFileIsRefused) {
  test::TempDevice device;
  test::WriteDeviceFile(u"\\Lists\\Mix.m3u", "mix");
  std::filesystem::create_symlink("Mix.m3u", device.Host(u"\\Lists\\Link.m3u"));
  std::filesystem::create_hard_link(device.Host(u"\\Lists\\Mix.m3u"),
                                    device.Host(u"\\Lists\\Hard.m3u"));
  // Comparing file identity is not enough to spot a change of case, as a hard link shares it. A
  // POSIX rename between two hard links of one file does nothing and reports success, so the
  // refusal has to come before it. "hard.M3U" checks this through another case as well.
  for (std::u16string_view other : {u"\\Lists\\Link.m3u", u"\\Lists\\hard.M3U"}) {
    SCOPED_TRACE(test::Printable(other));
    EXPECT_FALSE(MoveFile(u"\\Lists\\Mix.m3u", other));
    EXPECT_EQ(LastError(), kErrorAlreadyExists);
    EXPECT_EQ(test::ListDevice(u"\\Lists\\*"),
              (std::vector<std::string>{"Hard.m3u", "Link.m3u", "Mix.m3u"}));
    EXPECT_TRUE(std::filesystem::is_symlink(device.Host(u"\\Lists\\Link.m3u")));
  }
}

// Links are followed by handle, by both ways of resolving: in one call and name by name.
class LinkResolutionTest : public test::ProgramTestWithParam<bool> {
 protected:
  // The device is a member, so it is already built when the way of resolving is chosen here.
  void SetUp() override { ResolveNameByName(GetParam()); }
  test::TempDevice device;
};

// Runs the same links, reads and changes under both ways of resolving, which must not differ in
// any result.
TEST_P(LinkResolutionTest, LinksStayingInsideAreFollowedAndNoOtherIs) {
  std::filesystem::path outside = device.Root().parent_path() / "outside";
  WriteHost(outside / "song.mp3", "outside");
  test::WriteDeviceFile(u"\\Music\\Deep\\in.mp3", "inside");
  // Takes the target as text and stores it as written, so that relative targets and those with
  // ".." reach the resolver unchanged.
  auto link = [&](const std::string& target, std::u16string_view at) {
    std::filesystem::create_symlink(target, device.Host(at));
  };
  test::MakeDeviceFolder(u"\\Links");
  link((device.Root() / "Music").string(), u"\\Links\\Absolute");  // absolute, inside
  link("../Music/Deep/../Deep", u"\\Links\\Climbs");                // ".." that stays inside
  link("Absolute", u"\\Links\\Chained");                            // a link to a link
  link("../../outside", u"\\Links\\Out");                           // climbs out
  link("../Links/Out/song.mp3", u"\\Links\\ThroughOut.mp3");       // through a link that leaves
  link((outside / "song.mp3").string(), u"\\Links\\Abs.mp3");       // absolute, outside
  link("Music/Deep/in.mp3", u"\\in.mp3");

  struct Case {
    std::u16string path;
    std::string read;
  };
  // Leaving the root gives error 3 where the link is a folder on the way and error 2 where it is
  // the last name. "\Links\ThroughOut.mp3" is of the second kind, although the folder that leaves
  // lies inside its target.
  const Case cases[] = {
      {u"\\Links\\Absolute\\Deep\\in.mp3", "inside"},
      {u"\\links\\absolute\\deep\\IN.MP3", "inside"},
      {u"\\Links\\Climbs\\in.mp3", "inside"},
      {u"\\Links\\Chained\\Deep\\in.mp3", "inside"},
      {u"\\IN.mp3", "inside"},
      {u"\\Links\\Out\\song.mp3", "<error 3>"},
      {u"\\Links\\ThroughOut.mp3", "<error 2>"},
      {u"\\Links\\Abs.mp3", "<error 2>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test::Printable(c.path));
    EXPECT_EQ(ReadAll(c.path), c.read);
  }
  // The three links that end up outside are not listed, while those that stay inside appear as
  // folders.
  EXPECT_EQ(test::ListDevice(u"\\Links\\*"),
            (std::vector<std::string>{"Absolute\\", "Chained\\", "Climbs\\"}));
  EXPECT_EQ(test::ListDevice(u"\\links\\chained\\deep\\*"), (std::vector<std::string>{"in.mp3"}));
  // Made, moved and deleted through a link, each change lands inside.
  ASSERT_TRUE(CreateFile(u"\\Links\\Absolute\\new.mp3", Access::Write, Share::None,
                         Disposition::CreateNew));
  // Both ends go through links: "Climbs" leads to "\Music\Deep", and "Chained" leads through
  // "Absolute" to "\Music". The file therefore moves from "\Music\Deep\in.mp3" to
  // "\Music\moved.mp3".
  EXPECT_TRUE(MoveFile(u"\\Links\\Climbs\\in.mp3", u"\\Links\\Chained\\moved.mp3"));
  EXPECT_TRUE(CreateDirectory(u"\\Links\\Climbs\\Sub"));
  EXPECT_FALSE(CreateFile(u"\\Links\\Out\\new.mp3", Access::Write, Share::None,
                          Disposition::CreateAlways));
  EXPECT_FALSE(CreateDirectory(u"\\Links\\Out\\Sub"));
  EXPECT_EQ(test::ListDevice(u"\\Music\\*"),
            (std::vector<std::string>{"Deep\\", "moved.mp3", "new.mp3"}));
  // "in.mp3" has been moved away, so only the folder made through "Climbs" is left.
  EXPECT_EQ(test::ListDevice(u"\\Music\\Deep\\*"), (std::vector<std::string>{"Sub\\"}));
  // Deleting a link deletes the link, not what it leads to.
  test::WriteDeviceFile(u"\\Music\\kept.mp3", "kept");
  link("Music/kept.mp3", u"\\kept.mp3");
  EXPECT_TRUE(DeleteFile(u"\\kept.mp3"));
  EXPECT_EQ(test::ReadDeviceFile(u"\\Music\\kept.mp3"), "kept");
  std::vector<std::string> outsideNames;
  for (const auto& entry : std::filesystem::directory_iterator(outside)) {
    outsideNames.push_back(entry.path().filename().string());
  }
  // The refused create and the refused folder left no trace outside.
  EXPECT_EQ(outsideNames, std::vector<std::string>{"song.mp3"});
}

// Bool() runs each test twice, with false and with true, and SetUp hands the value on.
INSTANTIATE_TEST_SUITE_P(OneCallAndNameByName, LinkResolutionTest, ::testing::Bool());

// The host names in a device folder, sorted.
std::vector<std::string> HostNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator gives names in no set order. Reading the host folder directly also keeps
  // the check from changing what it looks at, since a device listing can remove temporary files.
  std::sort(names.begin(), names.end());
  return names;
}

// A rewrite collects the new bytes in a temporary file and puts it in place only in Commit. Each
// turn makes one step of that fail and expects the old bytes, the step's error and no temporary
// file.
TEST_F(DeviceFileSystem, RewritesReplaceOnlyWhenFlushedAndKeepTheOriginalOtherwise) {
  test::TempDevice device;
  test::WriteDeviceFile(u"\\Docs\\list.m3u", "old");
  struct Case {
    FileOperation operation;  // the fault, or Open for none
    bool replaced;
  };
  // The failing cases come first because they must leave "old" behind; the successful one changes
  // the file for good.
  for (const Case& c : {Case{FileOperation::Flush, false}, Case{FileOperation::Close, false},
                        Case{FileOperation::Replace, false}, Case{FileOperation::Open, true}}) {
    SCOPED_TRACE(static_cast<int>(c.operation));
    FileRewrite rewrite;
    ASSERT_TRUE(rewrite.Begin(u"\\docs\\LIST.m3u"));
    uint32_t n = 0;
    ASSERT_TRUE(rewrite.Output().Write("new", 3, n));
    // Armed after Begin and Write, so the fault can only meet a call that Commit makes.
    if (c.operation != FileOperation::Open) InjectFileFault(c.operation, kErrorWriteFault);
    EXPECT_EQ(rewrite.Commit(), c.replaced);
    if (!c.replaced) {
      EXPECT_EQ(LastError(), kErrorWriteFault);
    }
    ClearFileFaults();
    EXPECT_EQ(test::ReadDeviceFile(u"\\Docs\\list.m3u"), c.replaced ? "new" : "old");
    EXPECT_EQ(HostNames(device.Host(u"\\Docs")), std::vector<std::string>{"list.m3u"});
  }
  // An abandoned rewrite leaves nothing behind.
  {
    FileRewrite rewrite;
    // The block ends without Commit, so cleaning up is left to the destructor.
    ASSERT_TRUE(rewrite.Begin(u"\\Docs\\list.m3u"));
  }
  EXPECT_EQ(HostNames(device.Host(u"\\Docs")), std::vector<std::string>{"list.m3u"});
  // A name as long as a name can be still has room for its temporary file beside it.
  std::u16string longest = u"\\Docs\\" + std::u16string(251, u'x') + u".m3u";
  // 251 letters and ".m3u" make 255 characters, so a temporary name formed by adding to the
  // target's name would be too long.
  std::u16string temporary = TemporaryPathBeside(longest);
  // "\Docs\" is six characters. The rest has a fixed length, whatever the target is called.
  EXPECT_EQ(temporary.size(), 6 + kTemporaryNameLength);
  FileRewrite rewrite;
  ASSERT_TRUE(rewrite.Begin(longest));
  // The target did not exist and nothing was written, so the commit makes a new, empty file.
  EXPECT_TRUE(rewrite.Commit());
  EXPECT_TRUE(GetFileAttributes(longest));
}

// A rewritten file (a song whose tags grew, a saved playlist, the library) keeps the access
// its owner gave it: a private file stays private, a read-only bit for others stays so. Run as
// root, it keeps its owner too (another user's song does not become root's).
TEST_F(DeviceFileSystem, RewritesKeepTheReplacedFilesPermissions) {
  test::TempDevice device;
  // Only root may give a file to another user, so the checks on owner and group run for root
  // alone.
  const bool asRoot = geteuid() == 0;
  constexpr uid_t kOwner = 4321;
  constexpr gid_t kGroup = 4322;
  // A new file put in place of the old one would have whatever access it was created with. Four
  // different modes make sure that a fixed one cannot pass by chance.
  for (mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0664}, mode_t{0755}}) {
    SCOPED_TRACE(mode);
    test::WriteDeviceFile(u"\\Music\\song.mp3", "old");
    const std::filesystem::path host = device.Host(u"\\Music\\song.mp3");
    // Set by chmod, because the mode given when a file is created is cut down by the process's
    // umask.
    ASSERT_EQ(chmod(host.c_str(), mode), 0);
    if (asRoot) {
      ASSERT_EQ(chown(host.c_str(), kOwner, kGroup), 0);
    }
    FileRewrite rewrite;
    ASSERT_TRUE(rewrite.Begin(u"\\Music\\song.mp3"));
    uint32_t n = 0;
    ASSERT_TRUE(rewrite.Output().Write("new", 3, n));
    ASSERT_TRUE(rewrite.Commit());
    EXPECT_EQ(test::ReadDeviceFile(u"\\Music\\song.mp3"), "new");
    struct stat status {};
    ASSERT_EQ(stat(host.c_str(), &status), 0);
    // The mask drops the bits that tell the kind of file and keeps the permission bits.
    EXPECT_EQ(status.st_mode & 07777, mode);
    if (asRoot) {
      EXPECT_EQ(status.st_uid, kOwner);
      EXPECT_EQ(status.st_gid, kGroup);
    }
  }
}

// A process that has ended, for temporary files whose writer is gone.
pid_t EndedProcess() {
  pid_t child = fork();
  // The child leaves by _exit, so it runs none of the test program's exit handlers and does not
  // flush its copied output buffers a second time.
  if (child == 0) _exit(0);
  // Until it is waited for, an ended child stays in the process table and its id still seems to be
  // in use.
  waitpid(child, nullptr, 0);
  return child;
}

// A temporary file's name as a writer of that process id and start time gives it.
std::string TemporaryNameOf(pid_t pid, unsigned long long start) {
  char name[64];
  // The name takes 12 + 8 + 1 + 16 + 1 + 8 + 4 = 50 characters, so with its closing zero it fits
  // the buffer of 64.
  std::snprintf(name, sizeof name, ".marrowtune-%08x-%016llx-0badf00d.tmp",
                static_cast<unsigned>(pid), start);
  return name;
}

// A child process that makes a temporary file of its own in `folder` (a device path ending in
// a backslash) and stays until ended; its file's name.
struct LiveWriter {
  // -1 means that there is no child to wait for.
  pid_t pid = -1;
  // Stays empty when the pipes, the fork or the child's file failed, which the test checks before
  // going on.
  std::string name;
  explicit LiveWriter(std::u16string_view folder) {
    // One pipe brings the file's name to the parent; the other keeps the child waiting until the
    // parent closes its end.
    int report[2], hold[2];
    if (pipe(report) != 0 || pipe(hold) != 0) return;
    pid = fork();
    if (pid == 0) {
      // The child has to drop its own copy of the writing end, or its read below would never see
      // the pipe close and the child would never end.
      close(hold[1]);
      close(report[0]);
      // Called in the child, so that the name tells the child as its writer. The "x" only stands
      // for a target in the folder.
      std::u16string path = TemporaryPathBeside(std::u16string(folder) + u"x");
      File file = CreateFile(path, Access::Write, Share::None, Disposition::CreateNew);
      std::string written = WideToNarrow(path.substr(path.rfind(u'\\') + 1));
      if (!file || write(report[1], written.data(), written.size()) < 0) _exit(1);
      char byte;
      // Closed before the wait, so that the file is kept because its writer lives and not because
      // an open holds it.
      file.Close();
      [[maybe_unused]] ssize_t ignored = read(hold[0], &byte, 1);  // until the parent ends it
      _exit(0);
    }
    // With the parent's copy closed, the read below returns at once if the child ends without a
    // report; otherwise it would wait forever.
    close(report[1]);
    char buffer[128];
    ssize_t got = read(report[0], buffer, sizeof buffer);
    if (got > 0) name.assign(buffer, static_cast<size_t>(got));
    close(report[0]);
    holdFd = hold[1];
    close(hold[0]);
  }
  // Closing the pipe ends the child's read and so the child, which is then waited for. Both fields
  // go back to -1, so a second call, as from the destructor, does nothing.
  void End() {
    if (holdFd >= 0) close(holdFd);
    holdFd = -1;
    if (pid > 0) waitpid(pid, nullptr, 0);
    pid = -1;
  }
  ~LiveWriter() { End(); }
  // Initialized before the constructor's body runs, wherever it is declared, so an early return
  // leaves it at -1 and End has nothing to close.
  int holdFd = -1;
};

// A temporary file goes as soon as a rewrite in its folder or a listing of it meets it once
// its writer has ended: only ours, only plain files, never one an open still holds.
TEST_F(DeviceFileSystem, TemporariesOfEndedWritersGoWhenARewriteOrAListingMeetsThem) {
  enum class Meeting { DeviceRewrite, Listing, HostRewrite };
  // Every turn gets a fresh device and the same mix of leftovers, since each way of meeting them
  // has to remove the same ones.
  for (Meeting meeting : {Meeting::DeviceRewrite, Meeting::Listing, Meeting::HostRewrite}) {
    SCOPED_TRACE(static_cast<int>(meeting));
    test::TempDevice device;
    test::WriteDeviceFile(u"\\Docs\\Marrowtune.tsv", "library");
    const std::filesystem::path docs = device.Host(u"\\Docs");
    const pid_t ended = EndedProcess();
    const std::string abandoned = TemporaryNameOf(ended, 12345);
    // The process id is alive but the start time is not ours, so the writer must have been an
    // earlier process with that id. Checking the id alone would keep the file for as long as this
    // process runs.
    const std::string reusedPid = TemporaryNameOf(getpid(), 1);  // our id, an earlier start
    const std::string held = TemporaryNameOf(ended, 777);
    const std::string folderNamed = TemporaryNameOf(ended, 888);
    const std::string linkNamed = TemporaryNameOf(ended, 999);
    // The prefix is 12 characters and the process id 8, so cutting at 20 keeps the rest of a real
    // name behind eight letters that are no hex number. Such a name is not one of ours and stays.
    const std::string lookAlike = ".marrowtune-" + std::string(8, 'X') + abandoned.substr(20);
    // Names of the earlier kind, which tell no writer: removed once long unchanged.
    const std::string earlierStale = ".marrowtune-0123456789abcdef-01234567.tmp";
    const std::string earlierRecent = ".marrowtune-0123456789abcdef-89abcdef.tmp";
    for (const std::string& name :
         {abandoned, reusedPid, held, lookAlike, earlierStale, earlierRecent}) {
      WriteHost(docs / name, "left by a killed run");
    }
    // An hour without change makes one file of the earlier kind stale; the other keeps the time of
    // its writing and stays.
    const struct timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (docs / earlierStale).c_str(), hourAgo, 0), 0);
    std::filesystem::create_directory(docs / folderNamed);
    std::filesystem::create_symlink("Marrowtune.tsv", docs / linkNamed);
    std::u16string ownPath = TemporaryPathBeside(u"\\Docs\\Marrowtune.tsv");
    test::WriteDeviceFile(ownPath, "this run's own");
    // Drops the six characters of "\Docs\" to get the host name.
    const std::string own = WideToNarrow(ownPath.substr(6));
    // Its writer has ended, so this open is the one thing that keeps the file.
    File holder = CreateFile(test::Wide("\\Docs\\" + held), Access::Read, Share::Read,
                             Disposition::OpenExisting);
    ASSERT_TRUE(holder);
    LiveWriter live(u"\\Docs\\");
    ASSERT_FALSE(live.name.empty());

    auto meet = [&] {
      if (meeting == Meeting::DeviceRewrite) {
        FileRewrite rewrite;
        // The rewrite is for another file in the same folder, and it is abandoned at the end of
        // its block; starting it is enough to clear the folder.
        ASSERT_TRUE(rewrite.Begin(u"\\Docs\\other.m3u"));
      } else if (meeting == Meeting::Listing) {
        // No temporary file matches the pattern, so they are removed while the folder is read and
        // not because they were asked for.
        test::ListDevice(u"\\Docs\\*.tsv");
      } else {
        ASSERT_TRUE(WriteHostFile(docs / "copy.m3u8", "#EXTM3U\n"));
        // Takes the copy away again, so the same list of names is expected for all three ways.
        std::filesystem::remove(docs / "copy.m3u8");
      }
    };
    meet();
    // Three of the leftovers are gone: the abandoned one, the one with our reused id and the stale
    // one of the earlier kind.
    std::vector<std::string> kept = {"Marrowtune.tsv", held, folderNamed, linkNamed,
                                     lookAlike, own, live.name, earlierRecent};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(HostNames(docs), kept);
    // End also waits for the child, so from here its process is truly gone and the next meeting
    // may take its file.
    live.End();
    meet();
    kept.erase(std::find(kept.begin(), kept.end(), live.name));
    EXPECT_EQ(HostNames(docs), kept);
  }
}

// What a rewrite of each kind of device target does: a link that stays beneath the root is
// rewritten where it leads and stays a link; a read-only file (also for root), a folder, a
// pipe and a link that leaves the root are refused, left as they were, and nothing waits.
TEST_F(DeviceFileSystem, RewritesOfLinksReadOnlyAndSpecialTargets) {
  struct Case {
    const char* name;
    std::function<void(const test::TempDevice&)> make;  // makes "\Music\target.mp3"
    uint32_t error;                                     // 0: rewritten
  };
  const std::filesystem::path outsideName = "outside.mp3";
  // Each case starts from a plain "\Music\target.mp3" holding "old" and turns it into the kind
  // under test; the first leaves it as it is.
  const Case cases[] = {
      {"plain file", [](const test::TempDevice&) {}, 0},
      {"link beneath the root",
       [](const test::TempDevice& d) {
         // The file is moved aside first because the link needs its name.
         std::filesystem::rename(d.Host(u"\\Music\\target.mp3"), d.Host(u"\\Music\\real.mp3"));
         std::filesystem::create_symlink("real.mp3", d.Host(u"\\Music\\target.mp3"));
       },
       0},
      {"link to another folder beneath the root",
       [](const test::TempDevice& d) {
         test::WriteDeviceFile(u"\\Other\\real.mp3", "old");
         std::filesystem::remove(d.Host(u"\\Music\\target.mp3"));
         std::filesystem::create_symlink("../Other/real.mp3", d.Host(u"\\Music\\target.mp3"));
       },
       0},
      {"read-only file",
       [](const test::TempDevice& d) { chmod(d.Host(u"\\Music\\target.mp3").c_str(), 0444); },
       kErrorAccessDenied},
      {"link leaving the root",
       [&](const test::TempDevice& d) {
         WriteHost(d.Root().parent_path() / outsideName, "old");
         std::filesystem::remove(d.Host(u"\\Music\\target.mp3"));
         std::filesystem::create_symlink(d.Root().parent_path() / outsideName,
                                         d.Host(u"\\Music\\target.mp3"));
       },
       kErrorFileNotFound},
      {"pipe",
       [](const test::TempDevice& d) {
         std::filesystem::remove(d.Host(u"\\Music\\target.mp3"));
         mkfifo(d.Host(u"\\Music\\target.mp3").c_str(), 0644);
       },
       kErrorAccessDenied},
      {"folder",
       [](const test::TempDevice& d) {
         std::filesystem::remove(d.Host(u"\\Music\\target.mp3"));
         std::filesystem::create_directory(d.Host(u"\\Music\\target.mp3"));
       },
       kErrorAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDevice device;
    test::WriteDeviceFile(u"\\Music\\target.mp3", "old");
    c.make(device);
    const std::filesystem::path host = device.Host(u"\\Music\\target.mp3");
    // symlink_status looks at the entry itself. Following the link would hide that a link had been
    // replaced by a plain file.
    const auto kindBefore = std::filesystem::symlink_status(host).type();
    // For a target that cannot be read this holds the error text, so the comparison at the end
    // also works for links that leave the root, pipes and folders.
    const std::string before = test::Printable(test::Wide(ReadAll(u"\\Music\\target.mp3")));

    FileRewrite rewrite;
    const bool begun = rewrite.Begin(u"\\Music\\target.mp3");
    uint32_t n = 0;
    // Stops at the first step that fails, so the last error checked below belongs to that step.
    const bool done = begun && rewrite.Output().Write("new", 3, n) && rewrite.Commit();
    EXPECT_EQ(done, c.error == 0);
    if (c.error != 0) {
      EXPECT_EQ(LastError(), c.error);
    }
    // An open for writing meets the same refusals (a missing or outside file aside).
    File opened = CreateFile(u"\\Music\\target.mp3", Access::ReadWrite, Share::None,
                             Disposition::OpenExisting);
    EXPECT_EQ(opened.IsOpen(), c.error == 0);
    // The open allows no sharing, so it has to go before the target is read again.
    opened.Close();

    EXPECT_EQ(std::filesystem::symlink_status(host).type(), kindBefore) << "the entry stays";
    EXPECT_EQ(ReadAll(u"\\Music\\target.mp3"), c.error == 0 ? "new" : before);
    // The outside file exists in one case only. It must still hold "old" there, although the link
    // led to it.
    if (std::filesystem::exists(device.Root().parent_path() / outsideName)) {
      std::ifstream in(device.Root().parent_path() / outsideName);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    }
    EXPECT_EQ(test::ListDevice(u"\\Music\\.marrowtune-*"), std::vector<std::string>{});
  }
}

// Host files (the registry, the tag cache, an exported copy): a link is written through to
// its target and stays a link; a read-only file is refused; a device or a pipe is written in
// place by an export and refused otherwise; nothing waits for a pipe's other end.
TEST_F(DeviceFileSystem, HostRewritesOfLinksReadOnlyAndSpecialTargets) {
  test::TempDevice device;
  // The parent of the root serves as a host folder; host rewrites take host paths and are not
  // bound to the root.
  const std::filesystem::path folder = device.Root().parent_path();
  WriteHost(folder / "real.reg", "old");
  std::filesystem::create_symlink("real.reg", folder / "link.reg");
  WriteHost(folder / "locked.reg", "old");
  chmod((folder / "locked.reg").c_str(), 0444);
  mkfifo((folder / "pipe").c_str(), 0644);
  struct Case {
    std::filesystem::path file;
    SpecialTarget special;
    bool written;
    uint32_t error;  // when not written
  };
  // The pipe is refused even when writing in place is allowed, because nobody reads from it and a
  // plain open for writing would wait for a reader. Every write to /dev/full fails for want of
  // space, which gives the disk full error without filling a disk.
  const Case cases[] = {
      {folder / "link.reg", SpecialTarget::Refuse, true, 0},
      {folder / "locked.reg", SpecialTarget::Refuse, false, kErrorAccessDenied},
      {folder / "locked.reg", SpecialTarget::WriteInPlace, false, kErrorAccessDenied},
      {folder / "pipe", SpecialTarget::Refuse, false, kErrorAccessDenied},
      {folder / "pipe", SpecialTarget::WriteInPlace, false, kErrorAccessDenied},  // no reader
      {"/dev/null", SpecialTarget::Refuse, false, kErrorAccessDenied},
      {"/dev/null", SpecialTarget::WriteInPlace, true, 0},
      {"/dev/full", SpecialTarget::WriteInPlace, false, kErrorDiskFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string() + (c.special == SpecialTarget::Refuse ? " refused" : " in place"));
    const auto kindBefore = std::filesystem::symlink_status(c.file).type();
    HostFileRewrite rewrite;
    const bool done = rewrite.Begin(c.file, 0600, c.special) && rewrite.Write("new") &&
                      rewrite.Commit();
    EXPECT_EQ(done, c.written);
    if (!c.written) {
      EXPECT_EQ(LastError(), c.error);
    }
    // Shows that the link is still a link and that no plain file has taken the place of a pipe or
    // a device.
    EXPECT_EQ(std::filesystem::symlink_status(c.file).type(), kindBefore);
  }
  std::ifstream real(folder / "real.reg"), locked(folder / "locked.reg");
  // Read through the link's target: the new bytes went into the file that the link leads to.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(real), {}), "new");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(locked), {}), "old");
  // Reading follows a link and refuses a pipe at once.
  HostFileReader reader;
  EXPECT_TRUE(reader.Open(folder / "link.reg"));
  // A plain open for reading would wait here until some process opened the pipe for writing.
  EXPECT_FALSE(reader.Open(folder / "pipe"));
  EXPECT_EQ(LastError(), kErrorAccessDenied);
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".marrowtune-")) << entry.path();
  }
}

// A host rewrite (the registry, the tag cache, an exported copy) that fails at any step, a
// full disk while writing, the flush to disk or the rename, reports that step's error and
// leaves the file as it was, with no temporary file beside it.
TEST_F(DeviceFileSystem, HostRewritesThatFailKeepTheFile) {
  test::TempDevice device;
  // A folder of its own, so that its listing holds nothing but the target and whatever a rewrite
  // leaves behind.
  const std::filesystem::path folder = device.Root().parent_path() / "host";
  WriteHost(folder / "kept.reg", "old");
  const std::pair<FileOperation, uint32_t> faults[] = {
      {FileOperation::Write, kErrorDiskFull},
      {FileOperation::Flush, kErrorWriteFault},
      {FileOperation::Replace, kErrorAccessDenied},
  };
  for (const auto& [operation, error] : faults) {
    SCOPED_TRACE(static_cast<int>(operation));
    // Armed before the rewrite begins; each kind strikes when the rewrite reaches that step.
    InjectFileFault(operation, error);
    {
      HostFileRewrite rewrite;  // gone at the end of the block, as after a failed write
      // After a failed write Commit is not called, so the destructor has to clean up. The last
      // error is read inside the block, before that cleaning can change it.
      EXPECT_FALSE(rewrite.Begin(folder / "kept.reg") && rewrite.Write("new") && rewrite.Commit());
      EXPECT_EQ(LastError(), error);
    }
    ClearFileFaults();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"kept.reg"});
    std::ifstream in(folder / "kept.reg");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  }
}

// A failed rewrite removes its temporary file from the folder it made it in, even when a link
// has taken that folder's name since: nothing is deleted where the link leads.
TEST_F(DeviceFileSystem, AnAbandonedRewriteRemovesItsTemporaryFileThroughItsOwnFolder) {
  test::TempDevice device;
  test::WriteDeviceFile(u"\\Docs\\list.m3u", "old");
  test::MakeDeviceFolder(u"\\Other");
  FileRewrite rewrite;
  ASSERT_TRUE(rewrite.Begin(u"\\Docs\\list.m3u"));
  // The folder moves while the rewrite is under way, and then a link to "\Other" takes its old
  // name. The old path to the temporary file now leads to another folder.
  std::filesystem::rename(device.Host(u"\\Docs"), device.Host(u"\\Moved"));
  std::filesystem::create_directory_symlink("Other", device.Host(u"\\Docs"));
  std::vector<std::string> moved = HostNames(device.Host(u"\\Moved"));
  ASSERT_EQ(moved.size(), 2u);
  const std::string temporary = moved[0];  // ".marrowtune-..." sorts before "list.m3u"
  // A decoy under the very same name: removing the file by its path would delete this one and
  // leave the real one in "\Moved".
  WriteHost(device.Host(u"\\Other") / temporary, "another file of that name");

  rewrite.Abandon();
  EXPECT_EQ(HostNames(device.Host(u"\\Moved")), std::vector<std::string>{"list.m3u"});
  EXPECT_EQ(HostNames(device.Host(u"\\Other")), std::vector<std::string>{temporary});
}

// The resolver for many paths gives what resolving each path name by name gives, in the order
// a playlist asks: folders met again after others, links, case, missing names and odd paths.
TEST_F(DeviceFileSystem, ResolverForManyPathsResolvesAsEachPathAlone) {
  test::TempDevice device;
  std::filesystem::path outside = device.Root().parent_path() / "outside";
  WriteHost(outside / "song.mp3", "outside");
  test::WriteDeviceFile(u"\\Music\\A\\one.mp3", "1");
  test::WriteDeviceFile(u"\\Music\\A\\Two.mp3", "2");
  test::WriteDeviceFile(u"\\Music\\B\\Björk.mp3", "3");
  test::WriteDeviceFile(u"\\root.mp3", "4");
  std::filesystem::create_directory_symlink("A", device.Host(u"\\Music\\Linked"));
  std::filesystem::create_symlink(outside / "song.mp3", device.Host(u"\\Music\\A\\out.mp3"));
  std::filesystem::create_symlink("one.mp3", device.Host(u"\\Music\\A\\in.mp3"));
  std::filesystem::create_directory_symlink(outside, device.Host(u"\\OutDir"));
  // The order matters, since a resolver that remembers folders could go wrong when it comes back.
  // "\Music\A" is met, left for "\Music\B", met again, then reached through a link and once more
  // after odd and missing paths.
  const std::u16string paths[] = {
      u"\\Music\\A\\one.mp3",  u"\\Music\\A\\two.mp3",   u"\\Music\\A\\Two.mp3",
      u"\\music\\a\\ONE.mp3",  u"\\Music\\B\\Björk.mp3", u"\\Music\\A\\missing.mp3",
      u"\\Music\\A\\out.mp3",  u"\\Music\\A\\in.mp3",    u"\\Music\\Linked\\one.mp3",
      u"\\OutDir\\song.mp3",   u"\\root.mp3",            u"\\Missing\\x.mp3",
      u"\\Music\\A\\..",       u"\\Music\\A\\.",         u"\\Music\\A\\one.mp3/",
      u"\\Music\\A\\one.mp3",  u"\\Music\\A",            u"\\",
  };
  // Both live through the whole loop, so what one path leaves behind meets the next. They are
  // separate so that neither kind of call can help or disturb the other.
  DevicePathResolver resolver;
  DevicePathResolver files;
  for (const std::u16string& path : paths) {
    SCOPED_TRACE(test::Printable(path));
    // The single call starts afresh for each path and so serves as the measure.
    EXPECT_EQ(resolver.Resolve(path), ResolveDevicePath(path));
    // Only a path that names an existing file gives one.
    const std::optional<uint32_t> attributes = GetFileAttributes(path);
    const bool file = attributes && (*attributes & kAttributeDirectory) == 0;
    // The two calls part for "\Music\A\missing.mp3", whose path resolves although no file is
    // there, and for the folders "\Music\A" and "\", which exist but are not files.
    EXPECT_EQ(files.ResolveFile(path), file ? ResolveDevicePath(path) : std::nullopt);
  }
}

// A bound folder of "\\" hides the root's own entry of its name, for the resolver too.
TEST_F(DeviceFileSystem, ResolverTakesTheStorageCardOverTheRootsFolderOfItsName) {
  test::TempDevice device;
  // Lies beside the root, not beneath it, so the path can lead there only through the binding.
  const std::filesystem::path card = device.Root().parent_path() / "card";
  WriteHost(card / "song.mp3", "card");
  // The same device path names a file in the root as well, so the result tells which of the two
  // was chosen.
  test::WriteDeviceFile(u"\\Storage Card\\song.mp3", "root");
  // Bound before the resolver is made, so its very first lookup has to see the card.
  SetStorageCardForRun(card);
  DevicePathResolver resolver;
  EXPECT_EQ(resolver.ResolveFile(u"\\Storage Card\\song.mp3"), card / "song.mp3");
}
