// digestsum's command line parsed without a process: each list of arguments
// gives its options, or help, version or the usage error it is.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "apps/digestsum/Arguments.h"

namespace {

using digestsum::Parsed;

// The options as one line, for a table to compare with: what differs from the
// defaults, and the inputs.
std::string Describe(const digestsum::Options& o) {
  std::string text;
  const auto add = [&](bool on, const char* word) {
    if (on) text += std::string(text.empty() ? "" : " ") + word;
  };
  if (!o.algorithms.empty()) {
    text += "a=";
    for (const auto* algorithm : o.algorithms) text += std::string(algorithm->name) + ",";
    text.pop_back();
  }
  add(o.utf8Messages, "utf8");
  add(o.tag, "tag");
  add(o.lower, "lower");
  add(o.binary, "binary");
  add(o.zero, "zero");
  add(o.check, "check");
  add(o.ignoreMissing, "ignore-missing");
  add(o.quiet, "quiet");
  add(o.status, "status");
  add(o.strict, "strict");
  add(o.warn, "warn");
  add(o.progress, "progress");
  add(o.recursive, "recursive");
  add(o.followLinks, "follow");
  add(o.verbose, "verbose");
  if (o.jobs != digestsum::kDefaultJobs)
    text += (text.empty() ? "j=" : " j=") + std::to_string(o.jobs);
  if (o.threads) text += (text.empty() ? "threads=" : " threads=") + std::to_string(o.threads);
  text += text.empty() ? "[" : " [";
  for (const auto& input : o.inputs) {
    text += (input.kind == digestsum::Input::kText ? "m:" : "") + input.value + "|";
  }
  text.back() = ']';
  return text;
}

struct Case {
  std::vector<std::string_view> args;
  Parsed::Action action;
  // kRun: Describe()'s line; kUsage: the start of the message.
  std::string expected;
};

TEST(DigestsumArguments, RunsAndTheirOptions) {
  const Case cases[] = {
      {{}, Parsed::kRun, "[-]"},
      {{"-a", "sha256", "f"}, Parsed::kRun, "a=sha256 [f]"},
      // A list in any case, each algorithm once, in the order first named.
      {{"--algorithm=SHA1,md5,sha1", "-aMD5", "-a", "tiger"}, Parsed::kRun, "a=sha1,md5,tiger [-]"},
      // Files and texts in the order given; an option's value is taken whatever it looks like.
      {{"-mabc", "f", "--message", "--help", "--message=", "-"},
       Parsed::kRun,
       "[m:abc|f|m:--help|m:|-]"},
      {{"--", "-a", "--help", "-"}, Parsed::kRun, "[-a|--help|-]"},
      {{"", "-"}, Parsed::kRun, "[|-]"},
      {{"-r", "-L", "-v", "d"}, Parsed::kRun, "recursive follow verbose [d]"},
      {{"--recursive", "--follow", "--verbose"}, Parsed::kRun, "recursive follow verbose [-]"},
      {{"-j", "8", "--threads=2", "x"}, Parsed::kRun, "j=8 threads=2 [x]"},
      {{"-j4096", "--jobs=1", "--threads", "4096"}, Parsed::kRun, "j=1 threads=4096 [-]"},
      {{"--encoding", "UTF-8", "-m", "x"}, Parsed::kRun, "utf8 [m:x]"},
      {{"--encoding=utf8", "--encoding=Windows-1251"}, Parsed::kRun, "[-]"},
      {{"-t", "-b", "--text", "--binary", "--tag", "--lower", "-P"},
       Parsed::kRun,
       "tag lower binary progress [-]"},
      // The last of -b and -t holds; --tag is binary mode, and --text before it is no matter.
      {{"-b", "-t", "f"}, Parsed::kRun, "[f]"},
      {{"-t", "--tag", "-z"}, Parsed::kRun, "tag binary zero [-]"},
      {{"--zero", "-b"}, Parsed::kRun, "binary zero [-]"},
      {{"-c", "--ignore-missing", "--status", "--strict", "l", "--warn"},
       Parsed::kRun,
       "check ignore-missing strict warn [l]"},
      // Of --status, --warn and --quiet the last one holds, as in coreutils.
      {{"-c", "-w", "--quiet"}, Parsed::kRun, "check quiet [-]"},
      {{"-c", "--status", "-w"}, Parsed::kRun, "check warn [-]"},
      {{"-c", "--quiet", "--status"}, Parsed::kRun, "check status [-]"},
      // As getopt takes them: short options grouped, a value in the group's
      // rest or the next word, long ones cut short while they name one option.
      {{"-cw", "l"}, Parsed::kRun, "check warn [l]"},
      {{"-rLv", "d", "-Pj2", "-asha1"},
       Parsed::kRun,
       "a=sha1 progress recursive follow verbose j=2 [d]"},
      {{"-rj", "3", "-zbm", "x"}, Parsed::kRun, "binary zero recursive j=3 [m:x]"},
      {{"--che", "--ignore", "--qu", "--stri", "l"},
       Parsed::kRun,
       "check ignore-missing quiet strict [l]"},
      {{"--c", "--stat", "--w"}, Parsed::kRun, "check warn [-]"},
      {{"--alg=md5", "--me", "x", "--j=4", "--thr", "2", "--rec", "--fo", "--verb"},
       Parsed::kRun,
       "a=md5 recursive follow verbose j=4 threads=2 [m:x]"},
      {{"--ta", "--lo", "--bin", "--pro", "--enc=utf-8", "--z"},
       Parsed::kRun,
       "utf8 tag lower binary zero progress [-]"},
      {{"--check", "--progress", "-j", "2"}, Parsed::kRun, "check progress j=2 [-]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    digestsum::Options options;
    const Parsed parsed = digestsum::ParseArguments(c.args, options);
    ASSERT_EQ(parsed.action, Parsed::kRun) << parsed.message;
    EXPECT_EQ(parsed.message, "");
    EXPECT_EQ(Describe(options), c.expected);
  }
}

// "all" is every digest of the family in display order, past the ten too; a
// name given before it keeps its place, and none comes twice.
TEST(DigestsumArguments, AllIsTheWholeFamily) {
  for (const auto& args : {std::vector<std::string_view>{"-a", "ALL"},
                           std::vector<std::string_view>{"-a", "sha1,all", "-a", "md5,all"}}) {
    digestsum::Options options;
    ASSERT_EQ(digestsum::ParseArguments(args, options).action, Parsed::kRun);
    std::vector<const hashes::DigestAlgorithm*> expected;
    if (args[1] != "ALL") expected.push_back(hashes::FindAlgorithm("sha1"));
    for (const auto& algorithm : hashes::DisplayOrder())
      if (&algorithm != hashes::FindAlgorithm("sha1") || args[1] == "ALL")
        expected.push_back(&algorithm);
    EXPECT_EQ(options.algorithms, expected);
  }
  EXPECT_GT(hashes::DisplayOrder().size(), hashes::DefaultSet().size());
}

// --hmac-key-file names a file (the last one given counts); its value is never the key.
TEST(DigestsumArguments, HmacKeyFileTakesAFileName) {
  digestsum::Options options;
  const std::vector<std::string_view> args = {"--hmac-key-file", "k1", "--hmac-key-file=k2", "f"};
  ASSERT_EQ(digestsum::ParseArguments(args, options).action, Parsed::kRun);
  EXPECT_EQ(options.hmacKeyFile, "k2");
  EXPECT_EQ(Describe(options), "[f]");
  digestsum::Options none;
  const std::vector<std::string_view> missing = {"f", "--hmac-key-file"};
  EXPECT_EQ(digestsum::ParseArguments(missing, none).message,
            "option '--hmac-key-file' requires an argument");
}

TEST(DigestsumArguments, HelpVersionAndUsageErrorsInTheOrderGiven) {
  const Case cases[] = {
      // The first word that decides, decides: nothing after it is looked at.
      {{"--help", "--bogus"}, Parsed::kHelp, ""},
      {{"-c", "-m", "x", "--help"}, Parsed::kHelp, ""},
      {{"--version", "--help"}, Parsed::kVersion, ""},
      {{"--bogus", "--help"}, Parsed::kUsage, "unrecognized option '--bogus'"},
      {{"--bogus=1"}, Parsed::kUsage, "unrecognized option '--bogus=1'"},
      {{"--tagx"}, Parsed::kUsage, "unrecognized option '--tagx'"},
      // An abbreviation of several options names them all, in getopt's words.
      {{"--s"}, Parsed::kUsage, "option '--s' is ambiguous; possibilities: '--status' '--strict'"},
      {{"--st=1"},
       Parsed::kUsage,
       "option '--st' is ambiguous; possibilities: '--status' '--strict'"},
      {{"--t", "f"},
       Parsed::kUsage,
       "option '--t' is ambiguous; possibilities: '--tag' '--text' '--threads'"},
      {{"--ver"},
       Parsed::kUsage,
       "option '--ver' is ambiguous; possibilities: '--verbose' '--version'"},
      {{"--hel", "--bogus"}, Parsed::kHelp, ""},
      {{"--vers"}, Parsed::kVersion, ""},
      {{"--check=3"}, Parsed::kUsage, "option '--check' doesn't allow an argument"},
      {{"--ta=x"}, Parsed::kUsage, "option '--tag' doesn't allow an argument"},
      {{"-cx"}, Parsed::kUsage, "invalid option -- 'x'"},
      {{"-c", "-h"}, Parsed::kUsage, "invalid option -- 'h'"},
      {{"-a", "crc32", "--version"}, Parsed::kUsage, "unknown algorithm 'crc32' (known: "},
      {{"-a", "md5,"}, Parsed::kUsage, "unknown algorithm '' (known: "},
      {{"-Px"}, Parsed::kUsage, "invalid option -- 'x'"},
      {{"-x", "--", "f"}, Parsed::kUsage, "invalid option -- 'x'"},
      // A value missing at the end.
      {{"f", "-a"}, Parsed::kUsage, "option requires an argument -- 'a'"},
      {{"-ca"}, Parsed::kUsage, "option requires an argument -- 'a'"},
      {{"--mess"}, Parsed::kUsage, "option '--message' requires an argument"},
      {{"--message"}, Parsed::kUsage, "option '--message' requires an argument"},
      {{"--threads"}, Parsed::kUsage, "option '--threads' requires an argument"},
      {{"-j"}, Parsed::kUsage, "option requires an argument -- 'j'"},
      {{"--encoding"}, Parsed::kUsage, "option '--encoding' requires an argument"},
      // Counts from 1 to 4096, in decimal.
      {{"-j", "0"}, Parsed::kUsage, "invalid number '0' for --jobs"},
      {{"-j4097"}, Parsed::kUsage, "invalid number '4097' for --jobs"},
      {{"--jobs=-1"}, Parsed::kUsage, "invalid number '-1' for --jobs"},
      {{"--jobs="}, Parsed::kUsage, "invalid number '' for --jobs"},
      {{"--threads", "2x"}, Parsed::kUsage, "invalid number '2x' for --threads"},
      {{"--threads=99999999999999999999"}, Parsed::kUsage, "invalid number '9"},
      {{"--encoding=latin1"}, Parsed::kUsage, "unknown encoding 'latin1' (cp1251 or utf-8)"},
      // Options that do not go together, once every word is read.
      {{"-c", "-m", "x"}, Parsed::kUsage, "--message cannot be used with --check"},
      {{"--lower", "-c"}, Parsed::kUsage, "--tag and --lower make no sense with --check"},
      {{"--tag", "--check"}, Parsed::kUsage, "--tag and --lower make no sense with --check"},
      {{"-c", "-r"}, Parsed::kUsage, "--recursive makes no sense with --check"},
      // As coreutils refuses them.
      {{"--tag", "-t", "f"}, Parsed::kUsage, "--tag does not support --text mode"},
      {{"--tag", "--text", "-z"}, Parsed::kUsage, "--tag does not support --text mode"},
      {{"-c", "-b"},
       Parsed::kUsage,
       "the --binary and --text options are meaningless when verifying checksums"},
      {{"-t", "-c"}, Parsed::kUsage, "the --binary and --text options are meaningless"},
      {{"-cz"}, Parsed::kUsage, "the --zero option is not supported when verifying checksums"},
      {{"--warn", "f"},
       Parsed::kUsage,
       "--ignore-missing, --quiet, --status, --strict and --warn go with --check"},
      {{"--ignore-missing"}, Parsed::kUsage, "--ignore-missing, --quiet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "" : std::string(c.args[0]));
    digestsum::Options options;
    const Parsed parsed = digestsum::ParseArguments(c.args, options);
    EXPECT_EQ(parsed.action, c.action) << parsed.message;
    if (c.action == Parsed::kUsage) {
      EXPECT_EQ(parsed.message.rfind(c.expected, 0), 0u) << parsed.message;
    } else {
      EXPECT_EQ(parsed.message, "");
    }
  }
}

// The help names the whole family, in display order, among the words of -a.
TEST(DigestsumArguments, HelpNamesEveryAlgorithm) {
  const std::string help = digestsum::HelpText();
  std::size_t at = help.find("digests to compute: ");
  ASSERT_NE(at, std::string::npos);
  for (const auto& algorithm : hashes::DisplayOrder()) {
    const std::size_t found = help.find(" " + std::string(algorithm.name), at);
    EXPECT_NE(found, std::string::npos) << algorithm.name;
    at = found;
  }
  EXPECT_NE(help.find(" (any case);\n", at), std::string::npos);
  EXPECT_EQ(help.find('{'), std::string::npos);
}

}  // namespace
