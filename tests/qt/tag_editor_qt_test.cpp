// The song tag editor under the Qt backend: a song with a long path opened in dialog 136,
// written as a screenshot; the path's lines fit their labels in the real font, the drop-down
// lists hold the library's names, and a real tap on Cancel ends the dialog.

#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "platform/qt/qt_screen.h"
#include "platform/qt/qt_window.h"
#include "qt_test_support.h"
#include "shell/main_window.h"
#include "shell/start_up.h"
#include "support/support.h"
#include "tags/tag_editor.h"
#include "tags/tag_update.h"

namespace {

// The path is long enough that breaking it fills all three label lines, which the test asserts at
// its end. The same constant names the copied file, finds the song in the table and gives the
// expected text.
constexpr std::u16string_view kLongPath =
    u"\\Storage Card\\Music\\A Rather Long Artist Name\\An Album Title Of Some Length\\"
    u"01 - The Opening Song Of The Album With A Long Name.mp3";

class TagEditorQtTest : public qttest::QtTest {
 protected:
  // The two fixtures supply the artists "Lame Artist" and "Vorbis Artist" that the drop-down check
  // expects. device_ is a member, so the temporary root exists before any file is copied into it.
  void SetUp() override {
    QtTest::SetUp();
    test::CopyFixture("mp3/lame_id3v23.mp3", kLongPath);
    test::CopyFixture("ogg/oggenc_tags.ogg", u"\\Music\\vorbis.ogg");
  }

  template <typename Widget>
  static std::vector<Widget*> VisibleWidgets() {
    std::vector<Widget*> found;
    // The search covers nested children too. isVisibleTo() asks about visibility relative to the
    // screen widget, so the answer does not depend on whether the screen itself is shown.
    for (Widget* widget : platform::qt::ScreenWidget()->findChildren<Widget*>()) {
      if (widget->isVisibleTo(platform::qt::ScreenWidget())) found.push_back(widget);
    }
    return found;
  }

  // The text must match exactly; returns the first such label, or nullptr when no visible label
  // shows it.
  static QLabel* LabelShowing(const std::u16string& text) {
    for (QLabel* label : VisibleWidgets<QLabel>()) {
      if (label->text() == QString::fromStdU16String(text)) return label;
    }
    return nullptr;
  }

  test::TempDevice device_;
};

TEST_F(TagEditorQtTest, ShowsTheSongWithItsPathOverThreeLinesThatFitTheirLabels) {
  ASSERT_TRUE(StartUp());
  int32_t song = -1;
  for (int32_t i = 0; i < SongTable.count; ++i) {
    if (SongTable[i].Path == kLongPath) song = i;
  }
  ASSERT_GE(song, 0);
  EditedSong = SongTable[song];

  std::array<std::u16string, 3> lines;
  std::vector<QStringList> lists;
  bool inspected = false;
  // The check is queued before the editor starts, because RunSongTagEditor() returns only when the
  // dialog ends. The captured locals stay alive, as that call is made from this same function.
  QTimer::singleShot(0, [&] {
    platform::qt::FlushChanges();
    std::filesystem::path folder =
        std::filesystem::current_path() / "screenshots" / "tag_editor";
    std::filesystem::create_directories(folder);
    std::filesystem::path shot = folder / "song_tag_editor.png";
    EXPECT_TRUE(platform::qt::SaveScreenshot(shot.string()));
    EXPECT_EQ(QImage(QString::fromStdString(shot.string())).size(), QSize(240, 320));

    lines = BreakPathIntoLines(kLongPath, 230);
    for (const std::u16string& line : lines) {
      QLabel* label = LabelShowing(line);
      ASSERT_NE(label, nullptr) << test::Printable(line);
      // The last line is exempt from the width check. Comparing addresses works because the loop
      // takes each line by reference.
      if (&line != &lines[2]) {
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()),
                  label->width() - 2)
            << test::Printable(line);
      }
    }
    for (QComboBox* box : VisibleWidgets<QComboBox>()) {
      QStringList items;
      for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
      lists.push_back(items);
    }
    // Set before the tap, so the code after the dialog knows that lines and lists were filled.
    inspected = true;
    for (QPushButton* button : VisibleWidgets<QPushButton>()) {
      if (button->text() == QStringLiteral("Cancel")) {
        qttest::Tap(button);
        return;
      }
    }
    ADD_FAILURE() << "no Cancel button";
  });
  EXPECT_EQ(RunSongTagEditor(song), 0);
  ASSERT_TRUE(inspected);
  EXPECT_FALSE(lines[1].empty());
  EXPECT_FALSE(lines[2].empty()) << "the path takes all three lines";
  // Joining the lines gives back the exact path: breaking it neither drops nor adds a character.
  EXPECT_EQ(lines[0] + lines[1] + lines[2], std::u16string(kLongPath));
  EXPECT_TRUE(std::find(lists.begin(), lists.end(),
                        QStringList{QStringLiteral("Lame Artist"),
                                    QStringLiteral("Vorbis Artist")}) != lists.end());
  // The genre list is recognised by its length and its first entry. The length is compared first,
  // so front() is not called on an empty list while GenreTable has entries.
  bool genres = std::any_of(lists.begin(), lists.end(), [](const QStringList& items) {
    return items.size() == GenreTable.count && items.front() == QStringLiteral("  None");
  });
  EXPECT_TRUE(genres);
}

}  // namespace
