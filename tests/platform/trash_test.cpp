// The desktop trash: a deleted file goes to the trash of its file system with an info file
// naming where it was, and is restored by moving it back.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/trash.h"
#include "support/program_test.h"
#include "support/support.h"

using namespace platform;

namespace {

std::string ReadHost(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path DataHome() { return std::getenv("XDG_DATA_HOME"); }

using Trash = test::ProgramTest;

TEST_F(Trash, AFileGoesToTheHomeTrashWithItsInfoAndComesBackByMovingIt) {
  test::TempDevice device;
  test::WriteDeviceFile(u"\\Music\\A b%.mp3", "first");
  test::WriteDeviceFile(u"\\Other\\A b%.mp3", "second");
  const std::filesystem::path original = device.Host(u"\\Music\\A b%.mp3");

  std::filesystem::path first;
  std::filesystem::path second;
  ASSERT_TRUE(MoveFileToTrash(u"\\Music\\A b%.mp3", first));
  ASSERT_TRUE(MoveFileToTrash(u"\\other\\a B%.MP3", second));
  const std::filesystem::path trash = DataHome() / "Trash";
  EXPECT_EQ(first, trash / "files" / "A b%.mp3");
  EXPECT_EQ(second, trash / "files" / "A b%.2.mp3") << "a second file of the name keeps the first";
  EXPECT_FALSE(test::DeviceFileExists(u"\\Music\\A b%.mp3"));
  EXPECT_EQ(ReadHost(second), "second");

  std::string info = ReadHost(trash / "info" / "A b%.mp3.trashinfo");
  std::string encoded = original.string();
  encoded.replace(encoded.find("A b%.mp3"), 8, "A%20b%25.mp3");
  EXPECT_TRUE(info.starts_with("[Trash Info]\nPath=" + encoded + "\nDeletionDate=")) << info;
  EXPECT_EQ(info.size(), std::string("[Trash Info]\nPath=\nDeletionDate=2027-01-04T15:54:35\n").size() +
                             encoded.size());
  struct stat status {};
  ASSERT_EQ(stat(trash.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);

  // Restored as a file manager restores it: moved back, its info file taken away.
  std::filesystem::rename(first, original);
  std::filesystem::remove(trash / "info" / "A b%.mp3.trashinfo");
  EXPECT_EQ(test::ReadDeviceFile(u"\\Music\\A b%.mp3"), "first");
}

// What the device refuses to delete stays where it is; where no trash can be made the file
// is deleted for good.
TEST_F(Trash, RefusedFilesStayAndWithoutATrashTheFileIsDeleted) {
  test::TempDevice device;
  test::WriteDeviceFile(u"\\Music\\kept.mp3", "kept");
  std::filesystem::permissions(device.Host(u"\\Music\\kept.mp3"), std::filesystem::perms::owner_read);
  std::filesystem::path where;
  struct Case {
    std::u16string path;
    uint32_t error;
  };
  for (const Case& c : {Case{u"\\Music\\kept.mp3", kErrorAccessDenied},
                        Case{u"\\Music\\missing.mp3", kErrorFileNotFound},
                        Case{u"\\Music", kErrorAccessDenied}}) {
    EXPECT_FALSE(MoveFileToTrash(c.path, where)) << test::Printable(c.path);
    EXPECT_EQ(LastError(), c.error) << test::Printable(c.path);
  }
  EXPECT_TRUE(test::DeviceFileExists(u"\\Music\\kept.mp3"));

  // A data home below a file: no trash can be made there.
  test::WriteDeviceFile(u"\\gone.mp3", "gone");
  std::ofstream(DataHome()) << "not a folder";
  ASSERT_TRUE(MoveFileToTrash(u"\\gone.mp3", where));
  EXPECT_TRUE(where.empty());
  EXPECT_FALSE(test::DeviceFileExists(u"\\gone.mp3"));
}

// A file on another file system than the home trash goes to its volume's .Trash-UID.
TEST_F(Trash, AFileOnAnotherFileSystemGoesToItsVolumesTrash) {
  test::TempDevice device;
  struct stat shm {};
  struct stat home {};
  if (stat("/dev/shm", &shm) != 0 || access("/dev/shm", W_OK) != 0 ||
      stat(device.Root().c_str(), &home) != 0 || shm.st_dev == home.st_dev) {
    GTEST_SKIP() << "no writable second file system";
  }
  std::filesystem::path root = std::filesystem::path("/dev/shm") /
                               ("marrowtune_trash_" + std::to_string(getpid()) + "_" +
                                std::to_string(reinterpret_cast<uintptr_t>(&shm)));
  std::filesystem::create_directories(root / "Music");
  std::ofstream(root / "Music" / "song.ogg") << "song";
  SetDeviceRoot(root);
  std::filesystem::path where;
  bool moved = MoveFileToTrash(u"\\Music\\song.ogg", where);
  SetDeviceRoot(device.Root());
  const std::filesystem::path trash = std::filesystem::path("/dev/shm") /
                                      (".Trash-" + std::to_string(getuid()));
  const std::string name = where.filename().string();
  std::string info = ReadHost(trash / "info" / (name + ".trashinfo"));
  std::filesystem::rename(where, root / "Music" / "song.ogg");
  std::filesystem::remove(trash / "info" / (name + ".trashinfo"));
  std::string restored = ReadHost(root / "Music" / "song.ogg");
  std::filesystem::remove_all(root);
  ASSERT_TRUE(moved);
  EXPECT_EQ(where.parent_path(), trash / "files");
  // A volume trash names the path below the volume's top.
  EXPECT_TRUE(info.starts_with("[Trash Info]\nPath=" + root.filename().string() +
                               "/Music/song.ogg\n"))
      << info;
  EXPECT_EQ(restored, "song");
}

}  // namespace
