/*
 * Turns argv into callback calls and a list of plain arguments: AddTo registers callbacks that
 * fill a CallOptions, and Parse runs them in argument order, exiting through Fail on bad input.
 */
#include "bench/options.h"

#include <cstdio>
#include <cstdlib>

#include "bench/exports.h"

namespace exports {

std::vector<const char*> CommandLine::Parse(int argc, char** argv, size_t files) {
  if (argc > 0) program_ = argv[0];
  std::vector<const char*> named;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") Usage(stdout), std::exit(0);
    const Option* option = nullptr;
    // The scan does not stop at a match, so the later of two options registered under one name
    // wins.
    for (const Option& o : options_)
      if (o.name == arg) option = &o;
    if (!option) {
      if (arg.rfind("--", 0) == 0) Fail();
      named.push_back(argv[i]);
    } else if (!option->valued) {
      option->take("");
    } else if (i + 1 < argc) {
      // The next argument is taken whatever it looks like: `--only --show` makes "--show" the
      // pattern.
      option->take(argv[++i]);
    } else {
      Fail();
    }
  }
  if (named.size() != files) Fail();
  return named;
}

void CommandLine::Fail() const { Usage(stderr), std::exit(2); }

void CommandLine::Usage(FILE* to) const {
  std::fprintf(to, "usage: %s %s\n%s", program_.c_str(), synopsis_.c_str(), more_.c_str());
}

// The callbacks hold this object and `line` by address, so both must stay in place until Parse
// returns.
void CallOptions::AddTo(CommandLine& line, int64_t longest) {
  line.Valued("--include", [this](const std::string& v) { include = v; });
  line.Valued("--only", [this](const std::string& v) { only = std::regex(v); });
  line.Valued("--lengths", [this, longest](const std::string& v) { lengths = ParseLengths(v, longest); });
  line.Valued("--show", [this](const std::string& v) { show = std::atoi(v.c_str()); });
  line.Valued("--modes", [this, &line](const std::string& v) { v == "all" ? void(allModes = true) : line.Fail(); });
}

}  // namespace exports
