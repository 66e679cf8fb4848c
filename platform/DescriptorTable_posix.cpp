#include "platform/DescriptorTable.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/ByteSource.h"
#include "platform/posix/Descriptors.h"

namespace platform {

namespace {

thread_local bool ownTable = false;
// A datagram pair made on the process's table, so that every table copied
// from it has both ends: a file goes in at [0] as SCM_RIGHTS, with its ticket,
// and comes out at [1] into the table of the thread that receives it.
int handSockets[2] = {-1, -1};
std::once_flag prepared;
bool ready = false;
std::atomic<std::uint64_t> nextTicket{1};
std::mutex takeMutex;
std::map<std::uint64_t, int> arrived;  // received, not yet taken (-1: lost on the way)

// A message of one ticket and room for one descriptor, as both ends use it.
struct HandMessage {
  std::uint64_t ticket = 0;
  iovec data{&ticket, sizeof ticket};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr header{};
  HandMessage() {
    header.msg_iov = &data;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
  }
  HandMessage(const HandMessage&) = delete;
  HandMessage& operator=(const HandMessage&) = delete;
};

}  // namespace

// Under ThreadSanitizer too: it follows descriptors by number across the whole
// process, so that two threads' own files of one number read to it as one file
// raced for; tests/tsan.supp holds those reports back, and nothing else.
#if defined(__linux__)
#define DIGESTPAD_OWN_TABLES 1
#else
#define DIGESTPAD_OWN_TABLES 0
#endif

namespace posix {

// Not inlined: the suppressions find them by name.
[[gnu::noinline]] int OpenDescriptor(const char* path, int flags) {
  int fd;
  do {
    fd = ::open(path, flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

[[gnu::noinline]] int CloseDescriptor(int fd) {
  return ::close(fd);
}

}  // namespace posix

bool PrepareOwnDescriptorTables() {
#if DIGESTPAD_OWN_TABLES
  std::call_once(prepared, [] {
    ready = ::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, handSockets) == 0;
  });
  return ready;
#else
  return false;
#endif
}

bool TakeOwnDescriptorTable() {
#if defined(__linux__)
  if (ownTable) return true;
  if (!ready || ::unshare(CLONE_FILES) != 0) return false;
  ownTable = true;
  ::close(handSockets[1]);  // this table's copy of the receiving end: only the process's receives
  return true;
#else
  return false;
#endif
}

void OwnDescriptorTablesTaken() {
#if defined(__linux__)
  // The number stays: in the threads' own tables it still names their copies.
  static std::once_flag closed;
  if (ready && !ownTable) std::call_once(closed, [] { ::close(handSockets[0]); });
#endif
}

bool HasOwnDescriptorTable() {
  return ownTable;
}

std::optional<std::uint64_t> InputFile::HandToProcess(std::unique_ptr<InputFile> file,
                                                      std::error_code& error) {
  const std::uint64_t ticket = nextTicket.fetch_add(1, std::memory_order_relaxed);
  HandMessage message;
  message.ticket = ticket;
  cmsghdr* header = CMSG_FIRSTHDR(&message.header);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(header), &file->fd_, sizeof(int));
  ssize_t sent;
  do {
    sent = ::sendmsg(handSockets[0], &message.header, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) {
    error.assign(errno, std::generic_category());
    return std::nullopt;
  }
  error.clear();
  return ticket;  // the file in flight holds it open; this table's descriptor goes with `file`
}

std::unique_ptr<InputFile> InputFile::TakeHanded(std::uint64_t ticket, std::error_code& error) {
  std::lock_guard lock(takeMutex);
  // Each ticket's file was sent before its ticket was given: it is in the
  // socket, or already taken out with another's.
  while (arrived.find(ticket) == arrived.end()) {
    HandMessage message;
    ssize_t got;
    do {
      got = ::recvmsg(handSockets[1], &message.header, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      error.assign(errno, std::generic_category());
      return nullptr;
    }
    const cmsghdr* header = CMSG_FIRSTHDR(&message.header);
    int fd = -1;
    if (header && header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS) {
      std::memcpy(&fd, CMSG_DATA(header), sizeof(int));
    }
    // No room in this table for it: the file is lost, and so is its ticket (-1).
    if (message.header.msg_flags & MSG_CTRUNC) fd = -1;
    arrived[message.ticket] = fd;
  }
  const auto found = arrived.find(ticket);
  const int fd = found->second;
  arrived.erase(found);
  if (fd < 0) {
    error = std::make_error_code(std::errc::too_many_files_open);
    return nullptr;
  }
  error.clear();
  return std::unique_ptr<InputFile>(new InputFile(fd, true));
}

}  // namespace platform
