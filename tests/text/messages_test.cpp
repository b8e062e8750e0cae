/*
 * Checks the message helpers through the platform's message log, using a scripted answer and
 * recording callbacks in place of a person at the screen.
 */
#include "text/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/message_box.h"
#include "support/program_test.h"
#include "support/support.h"

namespace {

using ReportErrorTest = test::ProgramTest;

TEST_F(ReportErrorTest, ShowsErrorBoxWithCodeInCaption) {
  test::TempDevice device;
  ReportError(u"Error Writing DB!", 1021);
  ASSERT_EQ(platform::MessageLog().size(), 1u);
  const platform::LoggedMessage& box = platform::MessageLog().front();
  EXPECT_EQ(box.caption, u"Error 1021");
  EXPECT_EQ(box.text, u"Error Writing DB!");
  EXPECT_EQ(box.style, platform::kMbOk | platform::kMbIconError);
  EXPECT_EQ(box.answer, platform::kIdOk);
}

using ShowMessageTest = test::ProgramTest;

TEST_F(ShowMessageTest, SurroundsTheBoxAndReturnsTheAnswer) {
  test::TempDevice device;
  std::vector<std::string> steps;
  // The value returned by the first callback comes back as the argument of the second, so 7 can be
  // followed through the call.
  platform::SetMessageSurroundings({
      [&] { steps.push_back("arrow"); return 7; },
      [&](int previous) { steps.push_back("restore " + std::to_string(previous)); },
      [&](bool enabled) {
        steps.push_back(std::string(enabled ? "enable" : "disable") + " " +
                        std::to_string(platform::MessageLog().size()));
      },
  });
  platform::ScriptMessageAnswer(u"Stop", platform::kIdNo);
  int answer = ShowMessage(u"Stop the scan?", u"Question", platform::kMbYesNo);
  // The callbacks hold references to the local steps, so they are removed before it goes out of
  // scope.
  platform::SetMessageSurroundings({});
  EXPECT_EQ(answer, platform::kIdNo);
  // The log is empty at disable and holds one box at enable, which places the box between them.
  EXPECT_EQ(steps, (std::vector<std::string>{"arrow", "disable 0", "enable 1", "restore 7"}));
}

}  // namespace
