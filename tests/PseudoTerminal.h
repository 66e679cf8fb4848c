// A fixture with a pseudo-terminal: its master side for the test to type on and
// read from, its slave side held open so that its settings can be read.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>

namespace testing_pty {

class PseudoTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slaveName_ = ptsname(master_);
    // Held open here too, so that the terminal outlives a program on it and
    // its settings can be read afterwards.
    slave_ = open(slaveName_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    screen_.clear();
  }
  void TearDown() override {
    for (int* fd : {&master_, &slave_}) {
      if (*fd >= 0) close(*fd);
      *fd = -1;
    }
  }

  // What the terminal shows, until `until` appears or the time runs out.
  std::string Screen(std::string_view until, int timeoutMs = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (screen_.find(until) == std::string::npos && std::chrono::steady_clock::now() < end) {
      pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[256];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) screen_.append(buffer, static_cast<std::size_t>(n));
    }
    return screen_;
  }

  bool EchoIsOn() {
    termios t;
    return tcgetattr(slave_, &t) == 0 && (t.c_lflag & ECHO) != 0;
  }

  int master_ = -1, slave_ = -1;
  std::string slaveName_, screen_;
};

}  // namespace testing_pty
