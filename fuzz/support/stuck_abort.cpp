// In the fuzz targets a stuck run is a finding: abort, so that libFuzzer keeps
// the input as a crash file.
#include <cstdio>
#include <cstdlib>

#include "support/test_machine_report.h"

namespace pc {

void ReportStuckProgram(const char* why) {
  std::fprintf(stderr, "==HANG== %s\n", why);
  std::abort();
}

}  // namespace pc
