// In the test programs a stuck run fails the running test.
#include <gtest/gtest.h>

#include "support/test_machine_report.h"

namespace pc {

void ReportStuckProgram(const char* why) { ADD_FAILURE() << why; }

}  // namespace pc
