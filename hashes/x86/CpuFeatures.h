// What this x86 CPU (and its operating system) lets the compressions use.
// Each test asks once and keeps the answer. Built for x86 targets only.
#pragma once

namespace hashes::cpu {

bool HasShaNi();     // SHA extensions with the SSSE3 and SSE4.1 they are used with
bool HasBmi();       // BMI1 (andn)
bool HasBmi2();      // BMI1 and BMI2 (andn, rorx)
bool HasAvx2();      // AVX2 and BMI2 (rorx)
bool HasAvx512Vl();  // AVX-512 F and VL: 128/256-bit rotates (vprorq)

}  // namespace hashes::cpu
