// The digests of files, trees and texts, as digestsum prints them: every chosen
// algorithm over each input in one pass, files side by side in job slots, the
// results handed on in the order of the inputs.
#pragma once

#include <string>
#include <vector>

#include "checksums/FileJobs.h"
#include "hashes/DigestSet.h"

namespace checksums {

struct DigestInput {
  enum Kind { kFile, kText } kind = kFile;
  std::string value;  // a file or folder name ("-": standard input), or a text
};

struct DigestRequest {
  std::vector<const hashes::DigestAlgorithm*> algorithms;  // at least one
  std::vector<DigestInput> inputs;
  bool utf8Texts = false;    // a text's bytes as given, not in Windows-1251
  bool recursive = false;    // folders are walked, their files in sorted order
  bool followLinks = false;  // and links to folders in them followed
  bool verbose = false;      // a note for each entry a walk leaves out
};

// What a run hands on, in the order of the inputs, on the thread that runs it.
class DigestPresenter {
 public:
  virtual ~DigestPresenter() = default;
  // The digests of `name`, one per algorithm in the request's order: a file
  // as it was named or found, a text in double quotes.
  virtual void Digests(const std::string& name, const std::vector<hashes::Digest>& digests) = 0;
  // Why `name` has no digests (the run fails), or, for `note`, why a walk
  // left it out.
  virtual void Message(const std::string& name, const std::string& reason, bool note) = 0;
};

// Runs the request; false when an input failed. After a stop what is handed
// on is exactly the results of the inputs before the first one it cut short.
bool DigestInputs(const DigestRequest& request, const RunSettings& settings,
                  DigestPresenter& presenter);

}  // namespace checksums
