// Digestpad: ten message digests of a line of text or of a file, side by side.
// "digestpad FILE" opens with the digests of FILE.
#include <cstdio>
#include <cstring>

#include "apps/digestpad/DigestForm.h"
#include "gui/MainWindow.h"
#include "road/WorkerPool.h"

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
  // A list's entries open and close in the pool threads' own descriptor
  // tables, as digestsum -c opens them: started now, before the toolkit's
  // threads and files, where the system has such tables.
  road::WorkerPool::Shared().GiveThreadsOwnDescriptorTables();
  gui::Application application(argc, argv, "Digestpad");
  if (argc > 2 || (argc == 2 && argv[1][0] == '-' && argv[1][1] != '\0')) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const auto form = digestpad::NewDigestForm();
  form->form->SetIcon("digestpad");
  const std::string file = argc == 2 ? argv[1] : "";
  return application.Run(*form->form, [&form, &file] {
    if (!file.empty()) form->ComputeFile(file);
  });
}
