// CPU feature tests, through the compiler's CPU model (which also checks that
// the operating system saves the vector registers) and cpuid for the SHA bit.
#include "hashes/x86/CpuFeatures.h"

#include <cpuid.h>

namespace hashes::cpu {

namespace {
bool CpuidShaBit() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  return (ebx >> 29) & 1;  // CPUID.(EAX=7,ECX=0):EBX.SHA[bit 29]
}
}  // namespace

bool HasShaNi() {
  static const bool has =
      __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1") && CpuidShaBit();
  return has;
}
bool HasBmi() {
  static const bool has = __builtin_cpu_supports("bmi");
  return has;
}
bool HasBmi2() {
  static const bool has = __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
  return has;
}
bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
  return has;
}
bool HasAvx512Vl() {
  static const bool has =
      HasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
  return has;
}

}  // namespace hashes::cpu
