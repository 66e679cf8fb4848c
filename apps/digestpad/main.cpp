// Digestpad: ten message digests of a line of text or of a file, side by side.
// "digestpad FILE" opens with the digests of FILE.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "apps/digestpad/DigestForm.h"
#include "gui/MainWindow.h"
#include "platform/StandardStreams.h"

namespace {

constexpr char kUsage[] =
    "Usage: digestpad [FILE]\n"
    "Shows the HAVAL, MD4, MD5, RIPEMD-128, RIPEMD-160, SHA-1, SHA-256, SHA-384,\n"
    "SHA-512 and Tiger digests of a line of text or of a file; with FILE, of FILE\n"
    "from the start. The command-line tool for the same digests is digestsum.\n";

}  // namespace

int main(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("digestpad (Digestpad) " DIGESTPAD_VERSION);
      return 0;
    }
  }
  gui::Application application(argc, argv, "Digestpad");
  if (argc > 2 || (argc == 2 && argv[1][0] == '-' && argv[1][1] != '\0')) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const auto form = digestpad::NewDigestForm();
  form->form->SetIcon("digestpad");
  // The name in UTF-8 whatever main's argv holds (on Windows, the ANSI code
  // page's form of it: Explorer's menu hands over names in any script).
  const std::vector<std::string> arguments = platform::Arguments(argc, argv);
  const std::string file = arguments.size() == 1 ? arguments[0] : "";
  return application.Run(*form->form, [&form, &file] {
    if (!file.empty()) form->ComputeFile(file);
  });
}
