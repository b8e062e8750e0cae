#include <gtest/gtest.h>

#include "platform/code_page.h"
#include "support/program_test.h"
#include "support/support.h"

using namespace platform;

using CodePage = test::ProgramTest;

TEST_F(CodePage, NarrowToWideReadsUtf8AndTakesOtherBytesAsWindows1252) {
  struct Case {
    std::string bytes;
    std::u16string wide;
  };
  const Case cases[] = {
      {"plain ASCII", u"plain ASCII"},
      {"Bj\xC3\xB6rk", u"Björk"},
      {"\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE", u"Кино"},
      {"\xE2\x82\xAC", u"€"},
      {"\xF0\x9D\x84\x9E", u"\U0001D11E"},                  // beyond the BMP: a surrogate pair
      {"Bj\xF6rk", u"Björk"},                                 // Latin-1 byte
      {"\x80\x93\x94\x9F", u"€“”Ÿ"},                          // the 0x80-0x9F block of 1252
      {"\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},  // undefined in 1252
      {"\xC0\xAF", u"À¯"},                                    // overlong form
      {"\xED\xA0\x80", u"í\u00A0€"},                          // an encoded surrogate
      {"\xF4\x90\x80\x80", u"ô\u0090€€"},                     // beyond U+10FFFF
      {"caf\xC3", u"cafÃ"},                                   // cut short at the end
      {"\xE2\x82x", u"â‚x"},                                  // cut short before ASCII
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      // ASCII runs longer than 16 bytes around other bytes, and ending exactly at 16
      {"\\Storage Card\\Music\\Bj\xC3\xB6rk\\Post\\01 Army of Me.mp3",
       u"\\Storage Card\\Music\\Björk\\Post\\01 Army of Me.mp3"},
      {"0123456789abcdef\xF6" "0123456789abcdef\xE2\x82\xAC", u"0123456789abcdefö0123456789abcdef€"},
      {std::string(40, 'x') + "\xFF" + std::string(17, 'y'),
       std::u16string(40, u'x') + u"ÿ" + std::u16string(17, u'y')},
      {"\xF0\x9D\x84\x9E" "01234567890123456789", u"\U0001D11E" "01234567890123456789"},
      {"\xE2\x82\xAC" "012345678901234", u"€012345678901234"},
      {"0123456789abcde\xC3\xB6", u"0123456789abcdeö"},
      // shorter than 16 bytes: eight at a time, the last eight taken whole only when ASCII
      {"Sigur R\xC3\xB3s", u"Sigur Rós"},
      {"ab\xC3\xB6" "cdefghijk", u"abö" "cdefghijk"},
      {"\xC3\xB6" "abcdefg", u"ö" "abcdefg"},
      {"abcdefg\x80", u"abcdefg€"},
      {"\x80" "abcdefgh", u"€abcdefgh"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NarrowToWide(c.bytes), c.wide) << test::Printable(c.wide);
    std::u16string reused = u"a text longer than most of the cases here, to be replaced";
    NarrowToWide(c.bytes, reused);
    EXPECT_EQ(reused, c.wide) << test::Printable(c.wide);
    std::u16string appended = u"\\Folder\\";
    AppendWide(c.bytes, appended);
    EXPECT_EQ(appended, u"\\Folder\\" + c.wide) << test::Printable(c.wide);
  }
  EXPECT_EQ(Windows1252ToWide("\xC3\xB6\x80"), u"Ã¶€");
  EXPECT_EQ(Latin1ToWide("\xC3\x80"), u"Ã\u0080");
}

TEST_F(CodePage, WideToNarrowWritesUtf8) {
  struct Case {
    std::u16string wide;
    std::string bytes;
  };
  const Case cases[] = {
      {u"Björk", "Bj\xC3\xB6rk"},
      {u"\U0001D11E", "\xF0\x9D\x84\x9E"},
      {std::u16string(1, u'\xD834'), "\xEF\xBF\xBD"},           // unpaired high surrogate
      {std::u16string(u"\xDD1E" u"a"), "\xEF\xBF\xBD" "a"},      // unpaired low surrogate
      {u"\u07FF\u0800\uFFFF", "\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
      // every unit at its longest, and ASCII around the others
      {u"\uFFFF\uFFFF\uFFFF", "\xEF\xBF\xBF\xEF\xBF\xBF\xEF\xBF\xBF"},
      {u"Sigur R\u00F3s \U0001D11E \u20AC.mp3",
       "Sigur R\xC3\xB3s \xF0\x9D\x84\x9E \xE2\x82\xAC.mp3"},
      {u"0123456789\u00E9abcdefgh\u0080", "0123456789\xC3\xA9" "abcdefgh\xC2\x80"},
      {u"\u00FF01234567", "\xC3\xBF" "01234567"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WideToNarrow(c.wide), c.bytes) << test::Printable(c.wide);
    std::string appended = "line\t";
    AppendNarrow(c.wide, appended);
    EXPECT_EQ(appended, "line\t" + c.bytes) << test::Printable(c.wide);
    if (c.bytes.find("\xEF\xBF\xBD") == std::string::npos) {
      EXPECT_EQ(NarrowToWide(WideToNarrow(c.wide)), c.wide);
    }
  }
}

TEST_F(CodePage, UpperCaseUsesTheSimpleMappingOfEveryCharacter) {
  struct Case {
    std::u16string text;
    std::u16string upper;
  };
  const Case cases[] = {
      {u"Björk", u"BJÖRK"},
      {u"Кино", u"КИНО"},
      {u"ÿ µ ı ſ", u"Ÿ \u039C I S"},
      {u"straße", u"STRAßE"},     // no one-character upper case: kept
      {u"ǆ ǅ Ǆ", u"Ǆ Ǆ Ǆ"},
      {u"ᾳ", u"ᾼ"},
      {u"αβγ ω ς", u"ΑΒΓ Ω Σ"},
      {u"\U00010428", u"\U00010400"},  // Deseret, outside the BMP
      {u"ﬀ 123 ☺", u"ﬀ 123 ☺"},
      {std::u16string(u"a\xD801" u"b"), std::u16string(u"A\xD801" u"B")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpperCase(c.text), c.upper) << test::Printable(c.text);
  }
  EXPECT_EQ(UpperCaseCodePoint(U'a'), U'A');
  EXPECT_EQ(UpperCaseCodePoint(U'é'), U'É');
  EXPECT_EQ(UpperCaseCodePoint(0x10FFFF), 0x10FFFFu);
}

TEST_F(CodePage, EqualNoCase) {
  EXPECT_TRUE(EqualNoCase(u"BJÖRK", u"björk"));
  EXPECT_TRUE(EqualNoCase(u"кино", u"КИНО"));
  EXPECT_TRUE(EqualNoCase(u"\U00010428x", u"\U00010400X"));
  EXPECT_TRUE(EqualNoCase(u"", u""));
  EXPECT_FALSE(EqualNoCase(u"abc", u"abcd"));
  EXPECT_FALSE(EqualNoCase(u"Bjork", u"Björk"));
  EXPECT_FALSE(EqualNoCase(u"STRASSE", u"straße"));
  // ASCII compared directly up to the first other character, the case table from there
  EXPECT_TRUE(EqualNoCase(u"mP3", u"MP3"));
  EXPECT_TRUE(EqualNoCase(u"a\u017Fx", u"ASX"));  // long s upper-cases to S
  EXPECT_TRUE(EqualNoCase(u"Song \u00D6", u"song \u00F6"));
  EXPECT_TRUE(EqualNoCase(u"ab\U00010428", u"AB\U00010400"));
  EXPECT_FALSE(EqualNoCase(u"ab\u00E9", u"AB"));
  EXPECT_FALSE(EqualNoCase(u"ab", u"AB\u00E9"));
  EXPECT_FALSE(EqualNoCase(u"wma", u"wmb"));
  EXPECT_FALSE(EqualNoCase(u"[", u"{"));  // letters only are folded
}
