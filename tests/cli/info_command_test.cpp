/*
 * Runs the command line against a temporary device and checks what info reports while the library
 * file goes from absent to readable to corrupt. It then checks the help text and the exit status 2
 * that argument errors give. The first test keeps one device for its three runs, so each write of
 * the library file sets the state that the next run describes.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/program_test.h"
#include "support/support.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

using CliInfo = test::ProgramTest;

TEST_F(CliInfo, ReportsDeviceRegistryAndLibraryFile) {
  test::TempDevice device;
  test::CliResult missing = test::RunCli({"info"}, device.Root(), device.RegistryPath());
  EXPECT_EQ(missing.status, 0) << missing.err;
  EXPECT_TRUE(Contains(missing.out, "Device root:      " + device.Root().string() + "\n"))
      << missing.out;
  EXPECT_TRUE(Contains(missing.out, "Registry file:    " + device.RegistryPath().string()));
  EXPECT_TRUE(Contains(missing.out, "Library database: \\My Documents\\Marrowtune.tsv\n"));
  EXPECT_TRUE(Contains(missing.out, "Library file:     not found\n")) << missing.out;

  // The T line opens with the song total, so its 2 has to agree with the two S lines; info then
  // prints "exists, 2 songs".
  test::WriteDeviceFile(u"\\My Documents\\Marrowtune.tsv",
                        "V\t1.0\t" MARROWTUNE_VERSION "\r\nT\t2\t1\t0\t1\r\n"
                        "S\tA\tB\tOne\t1\t0\t0\tmp3\t1\t1\tRock\t\\One.mp3\r\n"
                        "S\tA\tB\tTwo\t1\t0\t0\togg\t1\t2\tRock\t\\Two.ogg\r\n");
  test::CliResult present = test::RunCli({"info"}, device.Root(), device.RegistryPath());
  EXPECT_EQ(present.status, 0) << present.err;
  EXPECT_TRUE(Contains(present.out, "Library file:     exists, 2 songs\n")) << present.out;
  EXPECT_TRUE(Contains(present.out,
                       "Host file:        " + device.Host(u"\\My Documents\\Marrowtune.tsv").string()))
      << present.out;

  // This text claims 900 songs but has no S line at all and no V line. The run has to describe
  // such a file instead of counting from it.
  test::WriteDeviceFile(u"\\My Documents\\Marrowtune.tsv", "T\t900\t900\t0\t0\r\n");
  test::CliResult corrupt = test::RunCli({"info"}, device.Root(), device.RegistryPath());
  EXPECT_TRUE(Contains(corrupt.out, "exists, corrupt")) << corrupt.out;
}

TEST_F(CliInfo, HelpAndArgumentErrors) {
  test::TempDevice device;
  test::CliResult help = test::RunCli({"--help"}, device.Root(), device.RegistryPath());
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(Contains(help.out, "--root DIR"));
  EXPECT_TRUE(Contains(help.out, "  info "));

  struct Case {
    std::vector<std::string> arguments;
    std::string complaint;
  };
  // The first row passes no arguments at all, which is an error of its own and not a request for
  // help.
  const std::vector<Case> cases = {
      {{}, "no command given"},
      {{"frobnicate"}, "unknown command \"frobnicate\""},
      {{"info", "extra"}, "unexpected argument extra"},
  };
  for (const Case& c : cases) {
    test::CliResult result = test::RunCli(c.arguments, device.Root(), device.RegistryPath());
    EXPECT_EQ(result.status, 2) << c.complaint;
    EXPECT_TRUE(Contains(result.err, c.complaint)) << result.err;
  }
}

}  // namespace
