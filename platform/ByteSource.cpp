// What the file sources share on every system.
#include "platform/ByteSource.h"

namespace platform {

std::error_code NotRegularFileError() {
  class Category final : public std::error_category {
   public:
    const char* name() const noexcept override { return "platform.file"; }
    std::string message(int) const override { return "not a regular file"; }
  };
  static const Category category;
  return {1, category};
}

}  // namespace platform
