#pragma once
// The base of every test: the whole program state reset before the test and again after it
// (ResetProgramState), so that each test starts as a new run and passes in any order.

#include <gtest/gtest.h>

#include "shell/program_state.h"

namespace test {

class ProgramTest : public ::testing::Test {
 protected:
  // In the constructor and destructor, so that fixtures deriving from this one need not call
  // a base SetUp or TearDown: the reset comes before their members are made and after their
  // members are gone.
  ProgramTest() { ResetProgramState(); }
  ~ProgramTest() override { ResetProgramState(); }
};

template <class Param>
class ProgramTestWithParam : public ProgramTest, public ::testing::WithParamInterface<Param> {};

}  // namespace test
