// The regression test of the solving threads as far as its starter needs it:
// a procedure of two flags. The dialogs and solving threads replace it.
#pragma once

#include <atomic>
#include <cstdint>

// Runs the regression test; this version only counts its runs.
void RegressionTestProc(uint8_t flagA, uint8_t flagB);

// Number of RegressionTestProc runs so far.
std::atomic<uint32_t>& RegressionTestRunCount();
