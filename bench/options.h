// The command line of the bench tools: options by name, each with a value or without, and the libraries that it
// names, in any order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace exports {

class CommandLine {
 public:
  // `synopsis` follows the program's name on the usage line; `more` follows that line.
  explicit CommandLine(std::string synopsis, std::string more = {})
      : synopsis_(std::move(synopsis)), more_(std::move(more)) {}

  // An option that takes the next argument as its value.
  void Valued(const std::string& name, std::function<void(const std::string&)> take) {
    options_.push_back({name, std::move(take), true});
  }
  // An option without a value.
  void Switch(const std::string& name, std::function<void()> take) {
    options_.push_back({name, [take = std::move(take)](const std::string&) { take(); }, false});
  }

  // Reads every argument and returns the `files` others, in order. --help prints the usage and exits with 0; any
  // other number of files, or an option without its value, prints it and exits with 2.
  std::vector<const char*> Parse(int argc, char** argv, size_t files);

  // Prints the usage to the error stream and exits with 2.
  [[noreturn]] void Fail() const;

 private:
  struct Option {
    std::string name;
    std::function<void(const std::string&)> take;
    bool valued;
  };
  void Usage(FILE* to) const;

  std::string synopsis_, more_, program_ = "tool";
  std::vector<Option> options_;
};

// The options that compare_libraries and probe_flags share: where the headers are, the exports and the lengths that
// they call, the modes, and how many calls of an export they print.
struct CallOptions {
  std::filesystem::path include;
  std::regex only{""};
  std::vector<int64_t> lengths;
  bool allModes = false;
  int show;

  // Gives `line` --include, --only, --lengths (none above `longest`), --modes all and --show.
  void AddTo(CommandLine& line, int64_t longest);
};

}  // namespace exports
