#include "VecFile.h"

#include <fstream>
#include <stdexcept>

namespace testing_hashes {

std::string HexToBytes(const std::string& hex) {
  auto nibble = [&](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::runtime_error("bad hex digit in '" + hex + "'");
  };
  if (hex.size() % 2) throw std::runtime_error("odd hex length in '" + hex + "'");
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    out.push_back(static_cast<char>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
  }
  return out;
}

std::vector<KnownAnswer> ReadVecFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::vector<KnownAnswer> answers;
  KnownAnswer current;
  std::string algorithm;
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    throw std::runtime_error(path + ":" + std::to_string(number) + ": " + why);
  };
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') fail("bad header");
      algorithm = line.substr(1, line.size() - 2);
      continue;
    }
    const auto eq = line.find(" =");
    if (eq == std::string::npos) fail("expected 'Key = value'");
    const std::string key = line.substr(0, eq);
    std::string value = line.substr(eq + 2);
    if (!value.empty() && value[0] == ' ') value.erase(0, 1);
    if (key == "In") {
      current.message = HexToBytes(value);
    } else if (key == "Ascii") {
      current.message = value;
    } else if (key == "Repeat") {
      current.repeat = std::stoull(value);
    } else if (key == "Length") {
      const auto length = static_cast<std::size_t>(std::stoull(value));
      if (current.message.empty() && length > 0) fail("Length of an empty message");
      std::string message;
      while (message.size() < length) message += current.message;
      message.resize(length);
      current.message = std::move(message);
    } else if (key == "Key") {
      current.key = HexToBytes(value);
      if (current.key.empty()) fail("empty key");
    } else if (key == "Out") {
      if (algorithm.empty()) fail("record before any [algorithm] header");
      for (char& c : value) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      HexToBytes(value);  // validates
      current.algorithm = algorithm;
      current.digestHex = value;
      current.line = number;
      answers.push_back(current);
      current = KnownAnswer{};
    } else {
      fail("unknown key '" + key + "'");
    }
  }
  return answers;
}

}  // namespace testing_hashes
