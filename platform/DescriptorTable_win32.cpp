#include "platform/DescriptorTable.h"

#include "platform/ByteSource.h"

namespace platform {

// A Windows process has one handle table, and no thread takes another.
bool PrepareOwnDescriptorTables() {
  return false;
}
bool TakeOwnDescriptorTable() {
  return false;
}
void OwnDescriptorTablesTaken() {}
bool HasOwnDescriptorTable() {
  return false;
}

std::optional<std::uint64_t> InputFile::HandToProcess(std::unique_ptr<InputFile>,
                                                      std::error_code& error) {
  error = std::make_error_code(std::errc::function_not_supported);
  return std::nullopt;
}

std::unique_ptr<InputFile> InputFile::TakeHanded(std::uint64_t, std::error_code& error) {
  error = std::make_error_code(std::errc::function_not_supported);
  return nullptr;
}

}  // namespace platform
