#pragma once
// A fresh user-interface model for each test: no windows, scripts, timers, logs or boxes.

#include <gtest/gtest.h>

#include "platform/ui/message_box.h"
#include "platform/ui/ui_headless.h"
#include "platform/ui/ui_model.h"
#include "support/program_test.h"
#include "support/support.h"

class UiTest : public test::ProgramTest {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }

 private:
  static void Clear() {
    platform::ResetUiModel();
    platform::ClearMessageLog();
    platform::ClearScriptedAnswers();
  }
};
