// Digestpad: the message digests of a line of text or of a file, side by side.
// "digestpad FILE" opens with the digests of FILE, "digestpad -c LIST" with the
// list window checking LIST.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "apps/digestpad/DigestForm.h"
#include "apps/digestpad/Texts.h"
#include "gui/MainWindow.h"
#include "platform/StandardStreams.h"
#include "road/WorkerPool.h"

int main(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(digestpad::UsageText().c_str(), stdout);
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
  // What is left after the toolkit took its own options: FILE, or -c LIST, in
  // UTF-8 whatever main's argv holds (on Windows, the ANSI code page's form of
  // it: Explorer's menu hands over names in any script).
  const std::vector<std::string> args = platform::Arguments(argc, argv);
  std::string file;
  std::string list;
  const auto check = [](const std::string& arg) { return arg == "-c" || arg == "--check"; };
  bool usable = true;
  if (args.size() == 1 && (args[0][0] != '-' || args[0].size() == 1)) {
    file = args[0];
  } else if (args.size() == 2 && check(args[0])) {
    list = args[1];
  } else if (args.size() == 2 && args[0] == "--") {
    file = args[1];
  } else if (args.size() == 1 && args[0].starts_with("--check=")) {
    list = args[0].substr(8);
  } else {
    usable = args.empty();
  }
  if (!usable || (!args.empty() && file.empty() && list.empty())) {
    std::fputs(digestpad::UsageText().c_str(), stderr);
    return 2;
  }
  const auto form = digestpad::NewDigestForm();
  form->form->SetIcon("digestpad");
  return application.Run(*form->form, [&form, &file, &list] {
    if (!file.empty()) form->ComputeFile(file);
    if (!list.empty()) form->CheckList(list);
  });
}
