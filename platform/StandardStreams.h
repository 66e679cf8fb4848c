// The process's side of the system: its arguments, its standard streams and
// file names, each in UTF-8 inside the programs whatever the system uses.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

enum class StandardStream { kInput = 0, kOutput = 1, kError = 2 };

// Sets the standard streams up for raw bytes and UTF-8 text; called once at
// the start of main. On Windows: no line-end or Ctrl-Z translation in either
// direction, and text for a console (std::cerr) shown as the characters that
// its UTF-8 stands for; POSIX systems need nothing.
void PrepareStandardStreams();

// Whether the stream is an interactive terminal: on Windows a console, not a
// file, a pipe or the NUL device.
bool IsTerminal(StandardStream stream);

// The program's arguments after its name, in UTF-8 (on Windows from the
// UTF-16 command line, so that any name comes through, and with * and ? in
// an argument that was not quoted expanded to the names they match, sorted
// ignoring case, as a POSIX shell would have done; elsewhere as given).
std::vector<std::string> Arguments(int argc, char** argv);

// The file-system path that a UTF-8 name stands for (for the standard
// library's streams and std::filesystem).
// Every std::filesystem::path of the programs is made here (a check of the
// tests, tests/check-names.sh, finds any other): on Windows the standard
// library would read a narrow string in the ANSI code page, which holds
// neither Cyrillic beside Latin nor any emoji.
std::filesystem::path PathFromUtf8(const std::string& name);
// The UTF-8 name of `path`, the inverse of PathFromUtf8.
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace platform
