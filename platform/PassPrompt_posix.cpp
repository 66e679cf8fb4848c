// The terminal prompt; see PassPrompt.h.
#include "platform/PassPrompt.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

#include "platform/SecureWipe.h"
#include "platform/WriteAll.h"

namespace platform {
namespace {

// The handler only notes the signal: the read it interrupts (no SA_RESTART)
// then ends, and the terminal gets its echo back before the signal takes its
// course.
volatile std::sig_atomic_t g_signal = 0;
extern "C" void NoteSignal(int sig) {
  g_signal = sig;
}
constexpr int kTtySignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU};

// A prompt's write gives way to a signal that came meanwhile.
bool WriteOnTerminal(int fd, std::string_view text) {
  const std::error_code error = WriteAll(fd, text.data(), text.size(), &g_signal);
  if (error) errno = error.value();
  return !error;
}

bool IsStop(int sig) {
  return sig == SIGTSTP || sig == SIGTTIN || sig == SIGTTOU;
}

// One entry: asks until a line is read or the read fails; a stop signal,
// raised again, asks afresh once the program continues.
PromptResult Ask(int fd, std::string_view prompt, SecretBytes& line) {
  for (;;) {
    const PromptResult result = ReadHiddenLine(fd, prompt, line);
    if (result.status != PromptStatus::kSignal) return result;
    std::raise(result.signal);
    if (!IsStop(result.signal)) return result;  // a caught or ignored signal
  }
}

}  // namespace

PromptResult ReadHiddenLine(int fd, std::string_view prompt, SecretBytes& line) {
  line.Clear();
  PromptResult result;
  termios saved;
  if (tcgetattr(fd, &saved) != 0) {
    result.status = PromptStatus::kFailed;
    result.error = errno;
    return result;
  }
  g_signal = 0;
  struct sigaction note {};
  struct sigaction previous[std::size(kTtySignals)];
  note.sa_handler = NoteSignal;  // and no SA_RESTART: the read must end
  sigemptyset(&note.sa_mask);
  for (std::size_t i = 0; i < std::size(kTtySignals); ++i) {
    sigaction(kTtySignals[i], nullptr, &previous[i]);
    // An ignored signal (a job started with & ignores SIGINT and SIGQUIT) stays
    // ignored: it is not for this program.
    if (previous[i].sa_handler != SIG_IGN) sigaction(kTtySignals[i], &note, nullptr);
  }

  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK);
  quiet.c_lflag |= ECHONL;  // the line end still shows
  bool newline = false;
  if (tcsetattr(fd, TCSAFLUSH, &quiet) != 0 || !WriteOnTerminal(fd, prompt)) {
    result.status = PromptStatus::kFailed;
    result.error = errno;
  }
  while (result.status == PromptStatus::kDone) {
    if (g_signal) {
      result.status = PromptStatus::kSignal;
      break;
    }
    char c;
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0) {
      if (errno != EINTR) {
        result.status = PromptStatus::kFailed;
        result.error = errno;
      }
      continue;
    }
    if (n == 0) {  // end of input: what was typed, if anything
      if (line.empty()) result.status = PromptStatus::kNothing;
      break;
    }
    if (c == '\n') {
      newline = true;
      break;
    }
    if (line.size() == kMaxPassPhrase) {
      result.status = PromptStatus::kTooLong;
      break;
    }
    line.PushBack(static_cast<std::uint8_t>(c));
  }
  if (result.status == PromptStatus::kSignal) result.signal = g_signal;
  SecureWipe(&quiet, sizeof quiet);
  tcsetattr(fd, TCSAFLUSH, &saved);
  for (std::size_t i = 0; i < std::size(kTtySignals); ++i) {
    sigaction(kTtySignals[i], &previous[i], nullptr);
  }
  if (!newline) WriteOnTerminal(fd, "\n");
  if (result.status != PromptStatus::kDone) line.Clear();
  return result;
}

PromptResult AskPassPhrase(bool confirm, SecretBytes& passphrase) {
  passphrase.Clear();
  PromptResult result;
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    result.status = PromptStatus::kFailed;
    result.error = errno;
    return result;
  }
  result = Ask(fd, "Pass phrase: ", passphrase);
  if (result.status == PromptStatus::kDone && confirm) {
    SecretBytes again;
    result = Ask(fd, "Pass phrase again: ", again);
    if (result.status == PromptStatus::kDone && !SameSecret(passphrase, again)) {
      result.status = PromptStatus::kMismatch;
    }
  }
  ::close(fd);
  if (result.status != PromptStatus::kDone) passphrase.Clear();
  return result;
}

}  // namespace platform
