/*
 * Checks that registry values survive the trip through the registry file, and that damaged,
 * oversized or unwritable files lose nothing silently. The tests either write values through keys
 * or plant raw bytes at the device's registry path, then call LoadRegistry so that later reads
 * come from the file and not from memory. Closing a written key is what saves, so keys are kept in
 * inner blocks or used as temporaries that end before the reload. Several tests also compare the
 * file byte for byte, to show when it must stay untouched.
 */
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/ui/message_box.h"
#include "platform/registry.h"
#include "support/program_test.h"
#include "support/support.h"

using namespace platform;

namespace {

constexpr std::u16string_view kKey = u"HKEY_LOCAL_MACHINE\\Software\\Vorn\\Marrowtune";

// Binary mode keeps "\r\n" as it is on disk. A file that can't be opened reads as an empty string,
// so a missing copy shows up as a failed comparison.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole file. The temporary stream closes at the end of the statement, so the bytes
// are on disk before a following LoadRegistry.
void WriteText(const std::filesystem::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

using RegistryStore = test::ProgramTest;

// Pins the exact text: header, blank line, bracketed key, then values in the order written.
// Backslashes and quotes are escaped, and numbers take eight lower-case hex digits, so 10 becomes
// 0000000a.
TEST_F(RegistryStore, WritesTheExportFormatAndReadsItBack) {
  test::TempDevice device;
  {
    RegistryKey key = CreateRegistryKey(kKey);
    ASSERT_TRUE(key);
    key.WriteString(u"defaultPath", u"\\My Documents\\Marrowtune.tsv");
    key.WriteString(u"quoted", u"say \"hi\" \\ Björk 𝄞");
    key.WriteDword(u"viewOrder", 10);
    key.WriteDword(u"repeatCount", 0xFFFFFFFF);
  }  // closing a written key saves
  EXPECT_EQ(ReadText(device.RegistryPath()),
            "Windows Registry Editor Version 5.00\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Vorn\\Marrowtune]\r\n"
            "\"defaultPath\"=\"\\\\My Documents\\\\Marrowtune.tsv\"\r\n"
            "\"quoted\"=\"say \\\"hi\\\" \\\\ Björk 𝄞\"\r\n"
            "\"viewOrder\"=dword:0000000a\r\n"
            "\"repeatCount\"=dword:ffffffff\r\n");

  LoadRegistry(device.RegistryPath());
  // Spelled in other capitals than the stored key, since key names ignore case.
  RegistryKey key = OpenRegistryKey(u"hkey_local_machine\\SOFTWARE\\vorn\\marrowtune");
  ASSERT_TRUE(key);
  EXPECT_EQ(key.ReadString(u"DEFAULTPATH"), u"\\My Documents\\Marrowtune.tsv");
  EXPECT_EQ(key.ReadString(u"quoted"), u"say \"hi\" \\ Björk 𝄞");
  EXPECT_EQ(key.ReadDword(u"viewOrder"), 10u);
  EXPECT_EQ(key.ReadDword(u"repeatCount"), 0xFFFFFFFFu);
  EXPECT_EQ(key.ReadDword(u"defaultPath"), std::nullopt);  // the other type
  EXPECT_EQ(key.ReadString(u"missing"), std::nullopt);
  EXPECT_TRUE(OpenRegistryKey(u"HKEY_LOCAL_MACHINE\\Software"));  // a parent exists
  // A space sorts before a backslash, so this key lands between "Software" and
  // "Software\Vorn\Marrowtune". A search that looked only at the next key in order would no longer
  // find the child and would deny the parent.
  CreateRegistryKey(u"HKEY_LOCAL_MACHINE\\Software Extra");  // sorts between parent and child
  EXPECT_TRUE(OpenRegistryKey(u"HKEY_LOCAL_MACHINE\\Software"));
  // "Soft" begins an existing key's name but ends in the middle of a part, so it is no parent.
  EXPECT_FALSE(OpenRegistryKey(u"HKEY_LOCAL_MACHINE\\Soft"));
  EXPECT_FALSE(OpenRegistryKey(u"HKEY_LOCAL_MACHINE\\Comm\\Redir"));
}

// The text closes its own quote and goes on with a value line and a key header. Written out raw,
// it would add a "rebuild" of 0 and a key named Evil; it has to come back as one string, with the
// real "rebuild" still 1.
TEST_F(RegistryStore, TextsWithLineBreaksCannotForgeOtherValues) {
  test::TempDevice device;
  {
    RegistryKey key = CreateRegistryKey(kKey);
    key.WriteString(u"defaultPath", u"x\"\r\n\"rebuild\"=dword:00000000\r\n[HKEY_LOCAL_MACHINE\\Evil]");
    key.WriteDword(u"rebuild", 1);
  }
  LoadRegistry(device.RegistryPath());
  RegistryKey key = OpenRegistryKey(kKey);
  EXPECT_EQ(key.ReadString(u"defaultPath"),
            u"x\"\r\n\"rebuild\"=dword:00000000\r\n[HKEY_LOCAL_MACHINE\\Evil]");
  EXPECT_EQ(key.ReadDword(u"rebuild"), 1u);
  EXPECT_FALSE(OpenRegistryKey(u"HKEY_LOCAL_MACHINE\\Evil"));
}

TEST_F(RegistryStore, UnpairedSurrogatesComeBackWhole) {
  // A device name taken from a host file name that was not valid UTF-8 may hold one.
  test::TempDevice device;
  // The high half is followed by "x" and the low half ends the text, so neither finds a partner
  // and plain UTF-8 has no valid form for them.
  const std::u16string lone = u"\\Music\\" + std::u16string(1, char16_t(0xD800)) + u"x" +
                              std::u16string(1, char16_t(0xDC00));
  CreateRegistryKey(kKey).WriteString(u"defaultSourcePath", lone);
  LoadRegistry(device.RegistryPath());
  EXPECT_EQ(OpenRegistryKey(kKey).ReadString(u"defaultSourcePath"), lone);
}

TEST_F(RegistryStore, BrokenLinesAreSkippedAndTheFileKeptUntilTheNextSave) {
  test::TempDevice device;
  // Mixes good and bad lines, all with bare "\n" ends. "orphan" comes before any key, and "lost"
  // follows a header without "]", so it must not fall to the key before it. A short "dword:1" is
  // accepted, nine digits are not. The hex(1) bytes are UTF-16 text, low byte first, carried over
  // a line by the backslash: 41,00,42,00 gives "AB", and the closing 00,00 is dropped.
  const std::string damaged =
      "Windows Registry Editor Version 5.00\n"
      "\n"
      "\"orphan\"=dword:00000001\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Vorn\\Marrowtune]\n"
      "\"good\"=\"text\"\n"
      "\"unterminated\"=\"text\n"
      "\"badEscape\"=\"a\\qb\"\n"
      "\"tooLong\"=dword:123456789\n"
      "\"notHex\"=dword:00zz0000\n"
      "\"binary\"=hex:01,02\n"
      "garbage \x01\xff\xfe line\n"
      "\"number\"=dword:0000002a\n"
      "[HKEY_LOCAL_MACHINE\\Broken\n"
      "\"lost\"=dword:00000001\n"
      "[HKEY_LOCAL_MACHINE\\Comm\\Redir]\n"
      "\"RegisterFSRoot\"=dword:1\n"
      "\"hexText\"=hex(1):41,00,42,00,\\\n"
      "  00,00\n"
      "\"last\"=\"no line end\"";
  WriteText(device.RegistryPath(), damaged);
  LoadRegistry(device.RegistryPath());

  RegistryKey key = OpenRegistryKey(kKey);
  ASSERT_TRUE(key);
  EXPECT_EQ(key.ReadString(u"good"), u"text");
  EXPECT_EQ(key.ReadDword(u"number"), 42u);
  for (const char16_t* name : {u"orphan", u"unterminated", u"badEscape", u"tooLong", u"notHex",
                               u"binary", u"lost"}) {
    // Asks for both types, since a misread line could have been stored as either.
    EXPECT_FALSE(key.ReadString(name) || key.ReadDword(name)) << test::Printable(name);
  }
  RegistryKey redir = OpenRegistryKey(u"HKEY_LOCAL_MACHINE\\Comm\\Redir");
  EXPECT_EQ(redir.ReadDword(u"RegisterFSRoot"), 1u);
  EXPECT_EQ(redir.ReadString(u"hexText"), u"AB");
  EXPECT_EQ(redir.ReadString(u"last"), u"no line end");
  key.Close();
  redir.Close();
  EXPECT_TRUE(SaveRegistry());  // nothing changed: nothing written
  EXPECT_EQ(ReadText(device.RegistryPath()), damaged);

  // The first real change rewrites the file, which drops the unreadable lines; the old bytes must
  // therefore be set aside first.
  CreateRegistryKey(kKey).WriteDword(u"number", 7);
  EXPECT_NE(ReadText(device.RegistryPath()), damaged);
  std::filesystem::path copy = device.RegistryPath();
  // Appends to the file name itself, where "/=" would have made a folder level of it.
  copy += ".damaged";
  EXPECT_EQ(ReadText(copy), damaged);  // what could not be read is not thrown away
  LoadRegistry(device.RegistryPath());
  EXPECT_EQ(OpenRegistryKey(kKey).ReadDword(u"number"), 7u);
  // Values that could be read are carried over into the rewritten file.
  EXPECT_EQ(OpenRegistryKey(kKey).ReadString(u"good"), u"text");
}

TEST_F(RegistryStore, ReadsUtf16FilesAsRegeditWritesThem) {
  test::TempDevice device;
  std::u16string text =
      u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Vorn\\Marrowtune]\r\n"
      u"\"myDocuments\"=\"\\\\Мои документы\\\\\"\r\n";
  // The byte order mark for UTF-16 with the low byte first; the loop below writes each unit in
  // that order, so U+041C becomes 1C 04.
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  WriteText(device.RegistryPath(), bytes);
  LoadRegistry(device.RegistryPath());
  EXPECT_EQ(OpenRegistryKey(kKey).ReadString(u"myDocuments"), u"\\Мои документы\\");
}

TEST_F(RegistryStore, MissingOrUnreadableFilesNeverCrash) {
  test::TempDevice device;
  // A missing file, in a folder that does not exist yet: empty, and made by the first save.
  std::filesystem::path nested = device.Root().parent_path() / "config" / "marrowtune" / "r.reg";
  LoadRegistry(nested);
  EXPECT_FALSE(OpenRegistryKey(kKey));
  CreateRegistryKey(kKey).WriteDword(u"rebuild", 0);
  EXPECT_TRUE(std::filesystem::exists(nested));

  // A folder where the file should be: nothing can be read or written, and nothing crashes.
  std::filesystem::path folder = device.Root().parent_path() / "folder.reg";
  std::filesystem::create_directory(folder);
  LoadRegistry(folder);
  EXPECT_FALSE(OpenRegistryKey(kKey));
  CreateRegistryKey(kKey).WriteDword(u"rebuild", 0);
  // The value written above is still waiting to be saved, so the failure is reported here instead
  // of passing as nothing to do.
  EXPECT_FALSE(SaveRegistry());
  EXPECT_TRUE(std::filesystem::is_directory(folder));

  // Binary garbage.
  std::string garbage;
  // The multiplier is odd, so the low byte runs through all 256 values, 16 times over in 4096
  // steps. The largest product, about 32 million, fits an int.
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919) & 0xFF);
  WriteText(device.RegistryPath(), garbage);
  LoadRegistry(device.RegistryPath());
  // Loading alone never rewrites the file, even when nothing in it makes sense.
  EXPECT_EQ(ReadText(device.RegistryPath()), garbage);
}

TEST_F(RegistryStore, DeletedValuesAndKeyOrder) {
  test::TempDevice device;
  {
    RegistryKey key = CreateRegistryKey(kKey);
    key.WriteDword(u"a", 1);
    key.WriteDword(u"b", 2);
    key.WriteDword(u"A", 3);  // names ignore case: replaces "a" in place
    key.DeleteValue(u"B");
    // One name is left, in its first spelling "a", though the last write used "A"; its value is
    // now 3.
    EXPECT_EQ(key.ValueNames(), std::vector<std::u16string>{u"a"});
  }
  LoadRegistry(device.RegistryPath());
  EXPECT_EQ(OpenRegistryKey(kKey).ReadDword(u"a"), 3u);
  EXPECT_FALSE(OpenRegistryKey(kKey).ReadDword(u"b"));
  EXPECT_FALSE(CreateRegistryKey(u""));
  // Key names stand between brackets in the file, where a "]" inside the name would be taken for
  // the end of the header. Such a name, like the empty one, yields a key that tests false.
  EXPECT_FALSE(CreateRegistryKey(u"HKEY_LOCAL_MACHINE\\Bad]Name"));
}

TEST_F(RegistryStore, TextsHoldingNulsComeBackWhole) {
  test::TempDevice device;
  // The lengths are given because a string built from the bare pointer would stop at the first
  // NUL: "a\0b" would shrink to "a". NULs at the start, in the middle and at the end are covered.
  const std::u16string texts[] = {std::u16string(u"a\0b", 3), std::u16string(u"\0", 1),
                                  std::u16string(u"end\0", 4), std::u16string(u"\0\0x\0", 4)};
  {
    RegistryKey key = CreateRegistryKey(kKey);
    for (size_t i = 0; i < std::size(texts); ++i) {
      // Names the values v0 to v3; adding the index to '0' gives a digit only while there are at
      // most ten texts.
      key.WriteString(u"v" + std::u16string(1, static_cast<char16_t>(u'0' + i)), texts[i]);
    }
  }
  LoadRegistry(device.RegistryPath());
  RegistryKey key = OpenRegistryKey(kKey);
  for (size_t i = 0; i < std::size(texts); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(key.ReadString(u"v" + std::u16string(1, static_cast<char16_t>(u'0' + i))), texts[i]);
  }
}

TEST_F(RegistryStore, AFileTooLargeToReadIsNamedAndKept) {
  test::TempDevice device;
  std::string big = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n";
  // 16 << 20 is 16,777,216 bytes, so the padding alone is one byte over the limit, whatever the
  // other lines add.
  big += "\"pad\"=\"" + std::string((16 << 20) + 1, 'x') + "\"\r\n";
  WriteText(device.RegistryPath(), big);
  LoadRegistry(device.RegistryPath());
  std::vector<std::string> messages = test::LoggedMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Registry: The registry file " + device.RegistryPath().string() +
                             " is larger than 16 MB"),
            std::string::npos);
  // The command line says so on standard error.
  test::CliResult result = test::RunCli({"info"}, device.Root(), device.RegistryPath());
  EXPECT_NE(result.err.find("is larger than 16 MB and was not read"), std::string::npos);
  // The refused file is still in place, so this save has to move its content aside before writing
  // a new one.
  CreateRegistryKey(kKey).WriteDword(u"rebuild", 0);
  EXPECT_EQ(ReadText(device.RegistryPath().string() + ".damaged"), big);
}

TEST_F(RegistryStore, AFailedSaveKeepsTheFileAndIsReportedOnce) {
  test::TempDevice device;
  CreateRegistryKey(kKey).WriteDword(u"rebuild", 1);
  const std::string saved = ReadText(device.RegistryPath());
  // Leaves only messages from the failing saves below in the log.
  ClearMessageLog();
  // Breaks the save at three different steps. Each time the file must still hold the old value 1,
  // so new content may not touch it before it is complete.
  for (FileOperation fault : {FileOperation::Flush, FileOperation::Replace, FileOperation::Write}) {
    InjectFileFault(fault, kErrorWriteFault);
    CreateRegistryKey(kKey).WriteDword(u"rebuild", 0);  // closing the key saves
    ClearFileFaults();
    EXPECT_EQ(ReadText(device.RegistryPath()), saved);
  }
  // Three saves failed, yet one message is expected: later failures don't repeat it.
  EXPECT_EQ(test::LoggedMessages(),
            std::vector<std::string>{"Registry: The registry file " +
                                     device.RegistryPath().string() +
                                     " could not be saved (error 29): changed preferences last "
                                     "only until the program ends."});
  std::vector<std::string> beside;
  for (const auto& entry : std::filesystem::directory_iterator(device.RegistryPath().parent_path())) {
    beside.push_back(entry.path().filename().string());
  }
  // A directory is listed in no fixed order, so the names are sorted before comparing.
  std::sort(beside.begin(), beside.end());
  EXPECT_EQ(beside, (std::vector<std::string>{"device", "registry.reg"}));  // no temporary left
  // The 0 that could not be saved is still held in memory. With the faults cleared this save
  // writes it, and the reload below finds 0 instead of 1.
  EXPECT_TRUE(SaveRegistry());
  LoadRegistry(device.RegistryPath());
  EXPECT_EQ(OpenRegistryKey(kKey).ReadDword(u"rebuild"), 0u);
}
