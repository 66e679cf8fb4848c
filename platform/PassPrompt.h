// Asking for a pass phrase on a terminal: the prompt, the line read with the
// echo off, and signals that come meanwhile, which first give the echo back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/SecretBytes.h"

namespace platform {

// The longest line taken as a pass phrase.
inline constexpr std::size_t kMaxPassPhrase = 64 * 1024;

enum class PromptStatus {
  kDone,      // a line was read
  kNothing,   // end of input before anything was typed
  kTooLong,   // more than kMaxPassPhrase bytes
  kFailed,    // the terminal could not be set up, written or read; see `error`
  kSignal,    // a signal ended the read; see `signal`
  kMismatch,  // the second entry differed from the first
};

struct PromptResult {
  PromptStatus status = PromptStatus::kDone;
  int error = 0;   // errno, for kFailed
  int signal = 0;  // the signal number, for kSignal
};

// Writes `prompt` to the terminal `fd` and reads one line from it into `line`
// (without its line end), with the echo off and the signals that a terminal
// sends (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU) caught,
// so that one of them ends the read. The terminal settings and the signal
// dispositions are as before when it returns; `line` is empty unless kDone.
PromptResult ReadHiddenLine(int fd, std::string_view prompt, SecretBytes& line);

// Asks for the pass phrase on the controlling terminal ("Pass phrase: "), and
// with `confirm` a second time ("Pass phrase again: "), failing on a mismatch.
// A signal that ended a read is raised again once the terminal is restored:
// most end the program there; after a stop and continue it asks afresh.
PromptResult AskPassPhrase(bool confirm, SecretBytes& passphrase);

// The reason for a failed prompt, for a message; never holds what was typed.
std::string PromptMessage(const PromptResult& result);

}  // namespace platform
