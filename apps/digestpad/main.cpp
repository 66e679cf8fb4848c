// Digestpad: ten message digests of a line of text or of a file, side by side.
// "digestpad FILE" opens with the digests of FILE, "digestpad -c LIST" with the
// list window checking LIST.
#include <cstdio>
#include <cstring>

#include "apps/digestpad/DigestForm.h"
#include "gui/MainWindow.h"
#include "road/WorkerPool.h"

namespace {

constexpr char kUsage[] =
    "Usage: digestpad [FILE]\n"
    "       digestpad -c LIST\n"
    "Shows the HAVAL, MD4, MD5, RIPEMD-128, RIPEMD-160, SHA-1, SHA-256, SHA-384,\n"
    "SHA-512 and Tiger digests of a line of text or of a file; with FILE, of FILE\n"
    "from the start. With -c (--check), checks the files that LIST names against\n"
    "their digests in the list window, as digestsum -c does. The command-line tool\n"
    "for the same digests is digestsum.\n";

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
  // What is left after the toolkit took its own options: FILE, or -c LIST.
  std::string file;
  std::string list;
  const auto check = [](const char* arg) {
    return std::strcmp(arg, "-c") == 0 || std::strcmp(arg, "--check") == 0;
  };
  bool usable = true;
  if (argc == 2 && (argv[1][0] != '-' || argv[1][1] == '\0')) {
    file = argv[1];
  } else if (argc == 3 && check(argv[1])) {
    list = argv[2];
  } else if (argc == 3 && std::strcmp(argv[1], "--") == 0) {
    file = argv[2];
  } else if (argc == 2 && std::strncmp(argv[1], "--check=", 8) == 0) {
    list = argv[1] + 8;
  } else {
    usable = argc == 1;
  }
  if (!usable || (argc > 1 && file.empty() && list.empty())) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const auto form = digestpad::NewDigestForm();
  form->form->SetIcon("digestpad");
  return application.Run(*form->form, [&form, &file, &list] {
    if (!file.empty()) form->ComputeFile(file);
    if (!list.empty()) form->CheckList(list);
  });
}
