// The messages of the pass-phrase prompt, the same on every system.
#include <cstring>

#include "platform/PassPrompt.h"

namespace platform {

std::string PromptMessage(const PromptResult& result) {
  switch (result.status) {
    case PromptStatus::kDone:
      return "";
    case PromptStatus::kNothing:
      return "no pass phrase was entered";
    case PromptStatus::kTooLong:
      return "the pass phrase is longer than 64 KiB";
    case PromptStatus::kFailed:
      return std::string("cannot ask for the pass phrase on the terminal: ") +
             std::strerror(result.error);
    case PromptStatus::kSignal:
      return "interrupted";
    case PromptStatus::kMismatch:
      return "the two pass phrases differ";
  }
  return "";
}

}  // namespace platform
