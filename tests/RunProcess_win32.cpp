// Running a program of ours on Windows: CreateProcessW with the command line in
// UTF-16, quoted as the C run-time's parser reads it, and the three standard
// streams on pipes served by threads of their own.
#include <windows.h>

#include <stdexcept>
#include <thread>

#include "RunProcess.h"

namespace testing_process {
namespace {

std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// One argument as CommandLineToArgvW and the C run-time read it back.
std::wstring Quote(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(2 * backslashes, L'\\');  // before the closing quote
  out.push_back(L'"');
  return out;
}

void Pipe(HANDLE& parent, HANDLE& child, bool childReads) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read, write;
  if (!::CreatePipe(&read, &write, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
  parent = childReads ? write : read;
  child = childReads ? read : write;
  ::SetHandleInformation(parent, HANDLE_FLAG_INHERIT, 0);
}

void Drain(HANDLE from, std::string& into) {
  char buffer[65536];
  DWORD n = 0;
  while (::ReadFile(from, buffer, sizeof buffer, &n, nullptr) && n > 0) into.append(buffer, n);
}

}  // namespace

std::string Program(const std::string& relativePath) {
  return std::string(DIGESTPAD_BINARY_DIR) + "/" + relativePath + ".exe";
}

Result Run(const std::string& program, const std::vector<std::string>& args,
           const std::string& input, const std::string& directory) {
  std::string arguments;
  for (const auto& arg : args) {
    const std::wstring quoted = Quote(Widen(arg));
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, quoted.data(), static_cast<int>(quoted.size()),
                                        nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, quoted.data(), static_cast<int>(quoted.size()), utf8.data(),
                          n, nullptr, nullptr);
    arguments += (arguments.empty() ? "" : " ") + utf8;
  }
  return RunCommandLine(program, arguments, input, directory);
}

Result RunCommandLine(const std::string& program, const std::string& arguments,
                      const std::string& input, const std::string& directory) {
  std::wstring commandLine = Quote(Widen(program));
  if (!arguments.empty()) commandLine += L" " + Widen(arguments);

  HANDLE inParent, inChild, outParent, outChild, errParent, errChild;
  Pipe(inParent, inChild, true);
  Pipe(outParent, outChild, false);
  Pipe(errParent, errChild, false);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inChild;
  startup.hStdOutput = outChild;
  startup.hStdError = errChild;
  PROCESS_INFORMATION process{};
  const std::wstring folder = Widen(directory);
  const BOOL started =
      ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       folder.empty() ? nullptr : folder.c_str(), &startup, &process);
  ::CloseHandle(inChild);
  ::CloseHandle(outChild);
  ::CloseHandle(errChild);
  if (!started) {
    ::CloseHandle(inParent);
    ::CloseHandle(outParent);
    ::CloseHandle(errParent);
    throw std::runtime_error("CreateProcessW failed for " + program);
  }

  Result result;
  // The child may exit without reading all its input: a failed write just ends it.
  std::thread writer([&] {
    const char* p = input.data();
    std::size_t left = input.size();
    DWORD n = 0;
    while (left > 0 && ::WriteFile(inParent, p, static_cast<DWORD>(left), &n, nullptr)) {
      p += n;
      left -= n;
    }
    ::CloseHandle(inParent);
  });
  std::thread errors([&] { Drain(errParent, result.err); });
  Drain(outParent, result.out);
  errors.join();
  writer.join();
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  result.status = static_cast<int>(status);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  ::CloseHandle(outParent);
  ::CloseHandle(errParent);
  return result;
}

}  // namespace testing_process
