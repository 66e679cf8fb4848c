// Digestpad's file button in numbers: the window built as the program builds
// it (headless under QT_QPA_PLATFORM=offscreen), the file given computed as a
// chosen one is, and the seconds from the start of the run to its end printed
// with the digests the boxes then show. bench/digestpad-file.sh runs it pinned
// to 2 and 4 cores beside the same program built from an older commit.
//   digestpad_file_bench FILE
#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <string>
#include <type_traits>

#include "apps/digestpad/DigestForm.h"
#include "gui/Toolkit.h"

// A row's box: a pointer in the rows of older trees, the box itself since
// DigestForm keeps each row once; bench/digestpad-file.sh builds this same
// source in both.
template <class Box>
const gui::EditBox& BoxOf(const Box& box) {
  if constexpr (std::is_pointer_v<Box>) {
    return *box;
  } else {
    return box;
  }
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: digestpad_file_bench FILE\n", stderr);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const std::string file = argv[1];
  gui::Application application(argc, argv, "Digestpad");
  const auto form = digestpad::NewDigestForm();
  using Clock = std::chrono::steady_clock;
  Clock::time_point start;
  form->fileRunEnded = [&] {
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%.3f", seconds);
    for (const auto& row : form->DisplayRows())
      std::printf(" %s", BoxOf(row.box).Utf8Text().c_str());
    std::printf("\n");
    QCoreApplication::quit();
  };
  return application.Run(*form->form, [&] {
    start = Clock::now();
    form->ComputeFile(file);
  });
}
