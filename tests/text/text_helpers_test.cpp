/*
 * Checks the text conversions and small string helpers by feeding them fixed inputs and comparing
 * the exact output. The two main converters, wide to narrow and back, are tried apart through
 * tables of cases and then chained, so that text escaped by one has to come back unchanged through
 * the other. The remaining tests cover raw two-byte units, the start of a file name in a path,
 * cutting text to a field width and decimal formatting. The tests share no data of their own, so a
 * case can be added to one table without touching the others.
 */
#include "text/text_helpers.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/program_test.h"
#include "support/support.h"
#include "text/device_paths.h"

namespace {

using test::Printable;

struct NarrowCase {
  std::u16string wide;
  bool escape;
  std::string narrow;
};

using ToNarrowTextTest = test::ProgramTest;

TEST_F(ToNarrowTextTest, ConvertsToUtf8AndEscapesByCodePoint) {
  // Escaping works on whole code points, not on UTF-16 units: the pair for U+1F3B5 gives the
  // single reference 127925. A lone surrogate has no code point of its own and becomes 65533, the
  // replacement character. Tab, carriage return and line feed pass through even with escaping on.
  const std::vector<NarrowCase> cases = {
      {u"Plain ASCII 123", false, "Plain ASCII 123"},
      {u"Bj\u00F6rk", false, "Bj\xC3\xB6rk"},
      {u"\u20AC \u041A\u0418\u041D\u041E", false, "\xE2\x82\xAC \xD0\x9A\xD0\x98\xD0\x9D\xD0\x9E"},
      {u"\U0001F3B5", false, "\xF0\x9F\x8E\xB5"},
      {u"\"&'<>", false, "\"&'<>"},
      {u"a\"b&c'd<e>f", true, "a&quot;b&amp;c&apos;d&lt;e&gt;f"},
      {u"\u00E9", true, "&#233;"},
      {u"\u00FF\u0100", true, "&#255;&#256;"},
      {u"\u20AC", true, "&#8364;"},
      {u"\U0001F3B5", true, "&#127925;"},
      {std::u16string(1, u'\xD800'), true, "&#65533;"},
      {u"tab\tand\r\nline", true, "tab\tand\r\nline"},
  };
  for (const NarrowCase& c : cases) {
    EXPECT_EQ(ToNarrowText(c.wide, c.escape), c.narrow) << Printable(c.wide) << " " << c.escape;
  }
}

TEST_F(ToNarrowTextTest, HasNoLengthLimit) {
  // Each U+00E9 takes two bytes in UTF-8, so 511 units must give 1022 bytes; a fixed buffer in the
  // converter would show up here as a shorter result.
  std::u16string path(511, u'\u00E9');
  EXPECT_EQ(ToNarrowText(path).size(), 1022u);
}

struct WideCase {
  std::string narrow;
  bool decode;
  std::u16string wide;
};

using ToWideTextTest = test::ProgramTest;

TEST_F(ToWideTextTest, ReadsUtf8WithWindows1252Fallback) {
  const std::vector<WideCase> cases = {
      {"Plain ASCII", false, u"Plain ASCII"},
      {"Bj\xC3\xB6rk", false, u"Bj\u00F6rk"},
      {"Bj\xF6rk", false, u"Bj\u00F6rk"},            // Latin-1 byte, not UTF-8
      {"\x80 \x93quoted\x94", false, u"\u20AC \u201Cquoted\u201D"},  // Windows-1252
      {"\xF0\x9F\x8E\xB5", false, u"\U0001F3B5"},
      {"\xC3", false, u"\u00C3"},                     // truncated sequence
      {"&amp;&#233;", false, u"&amp;&#233;"},         // no decoding without the flag
  };
  for (const WideCase& c : cases) {
    EXPECT_EQ(Printable(ToWideText(c.narrow, c.decode)), Printable(c.wide)) << c.narrow;
  }
}

TEST_F(ToWideTextTest, DecodesEveryEntityForm) {
  // The letters after the ampersand choose both the character and the length skipped. "&am;xy"
  // counts as the five characters of "&amp;", so x is swallowed and y remains; "&abcdeZ" lacks the
  // m, counts as the six of "&apos;" and leaves Z. 1114112 is one past the last code point and
  // 55296 is a surrogate, so both stay as text. The last case mixes a UTF-8 sequence with a lone
  // Windows-1252 byte in one string.
  const std::vector<WideCase> cases = {
      {"&amp;", true, u"&"},
      {"&apos;", true, u"'"},
      {"&gt;", true, u">"},
      {"&lt;", true, u"<"},
      {"&quot;", true, u"\""},
      {"Rock &amp; Roll", true, u"Rock & Roll"},
      // Recognised by the first letters; the whole length is skipped whatever follows.
      {"&am;xy", true, u"&y"},
      {"&abcdeZ", true, u"'Z"},
      {"&gx;Z", true, u">Z"},
      {"&lxyZ", true, u"<Z"},
      {"&qxxxxZ", true, u"\"Z"},
      {"&am", true, u"&"},
      // Numeric references of any length.
      {"&#65;", true, u"A"},
      {"&#065;", true, u"A"},
      {"&#233;", true, u"\u00E9"},
      {"&#8364;", true, u"\u20AC"},
      {"&#127925;", true, u"\U0001F3B5"},
      {"&#233x", true, u"\u00E9x"},
      // Not references: copied as they stand.
      {"&#x41;", true, u"&#x41;"},
      {"&#;", true, u"&#;"},
      {"&#0;", true, u"&#0;"},
      {"&#1114112;", true, u"&#1114112;"},
      {"&#55296;", true, u"&#55296;"},
      {"&#99999999999;", true, u"&#99999999999;"},
      // An ampersand that starts no entity is copied with the character after it.
      {"Simon & Garfunkel", true, u"Simon & Garfunkel"},
      {"&&amp;", true, u"&&amp;"},
      {"&zq", true, u"&zq"},
      {"end&", true, u"end&"},
      {"\xC3\xA9&amp;\xE9", true, u"\u00E9&\u00E9"},
  };
  for (const WideCase& c : cases) {
    EXPECT_EQ(Printable(ToWideText(c.narrow, c.decode)), Printable(c.wide)) << c.narrow;
  }
}

TEST_F(ToWideTextTest, ReversesEscapedNarrowText) {
  std::u16string text = u"\"Caf\u00E9\" & <Bj\u00F6rk's> \u20AC\U0001F3B5 \u041A\u0418\u041D\u041E";
  EXPECT_EQ(Printable(ToWideText(ToNarrowText(text, true), true)), Printable(text));
  EXPECT_EQ(Printable(ToWideText(ToNarrowText(text))), Printable(text));
}

using UnitsToWideTest = test::ProgramTest;

TEST_F(UnitsToWideTest, TakesTheFirstByteOfEachUnit) {
  // Units are two bytes wide, and the 0x12 beside 'b' is ignored. With three bytes and a count of
  // five, one whole unit fits and the odd last byte is dropped.
  const uint8_t bytes[] = {'A', 0, 'b', 0x12, 0xE9, 0x00, 'Z', 0};
  EXPECT_EQ(UnitsToWide(bytes, 3), u"Ab\u00E9");
  EXPECT_EQ(UnitsToWide(bytes, 0), u"");
  EXPECT_EQ(UnitsToWide(std::span<const uint8_t>(bytes, 3), 5), u"A");  // bounded by the bytes
}

using FileNameStartTest = test::ProgramTest;

TEST_F(FileNameStartTest, IndexAfterLastBackslashOrColon) {
  // The result is an index into the path. A path ending in a backslash gives its own length, 14
  // for the storage card, which means an empty file name; without any separator the name starts at
  // 0.
  const std::vector<std::pair<std::u16string, size_t>> cases = {
      {u"\\My Documents\\Marrowtune.tsv", 14},
      {u"\\Storage Card\\", 14},
      {u"C:song.mp3", 2},
      {u"\\a:b\\c", 5},
      {u"song.mp3", 0},
      {u"", 0},
  };
  for (const auto& [path, start] : cases) EXPECT_EQ(FileNameStart(path), start) << Printable(path);
}

using FitFieldTest = test::ProgramTest;

TEST_F(FitFieldTest, CutsAtWidthLessOneNeverInsideASurrogatePair) {
  // One unit of the width is kept back, so width 4 holds three units. With "ab" and a pair, the
  // third unit would be half of the pair, so the whole pair goes and "ab" is left. Widths 1 and 0
  // both give empty text.
  EXPECT_EQ(FitField(u"abc", 4), u"abc");
  EXPECT_EQ(FitField(u"abcd", 4), u"abc");
  EXPECT_EQ(FitField(u"ab\U0001F3B5", 5), u"ab\U0001F3B5");
  EXPECT_EQ(FitField(u"ab\U0001F3B5", 4), u"ab");
  EXPECT_EQ(FitField(u"abc\U0001F3B5", 5), u"abc");
  EXPECT_EQ(FitField(u"a\U0001F3B5b", 3), u"a");
  EXPECT_EQ(FitField(u"abc", 1), u"");
  EXPECT_EQ(FitField(u"abc", 0), u"");
}

using DecimalTextTest = test::ProgramTest;

TEST_F(DecimalTextTest, FormatsSignedNumbers) {
  EXPECT_EQ(DecimalText(0), u"0");
  EXPECT_EQ(DecimalText(-1), u"-1");
  EXPECT_EQ(DecimalText(2147483647), u"2147483647");
}

}  // namespace
