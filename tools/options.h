#pragma once

// The command line of vornix-expand.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/invocations.h"

namespace vornix::tool {

struct Options {
  // The input file, or "-" for standard input.
  std::string file;
  std::string crate_alias;
  Runtime runtime = Runtime::Multi;
  std::optional<std::string> macro;  // --macro: the one macro to run, by its table name
  std::optional<std::string> args;
  bool tokens = false;
  bool json = false;
  bool version = false;  // --version: print the version and nothing else
};

struct UsageError {
  std::string message;
};

// The options, or nullopt with `error` set; nullopt without an error after --help. After
// --version the options have `version` set and nothing else is read.
[[nodiscard]] std::optional<Options> parse_options(const std::vector<std::string_view>& argv,
                                                   std::optional<UsageError>& error);

[[nodiscard]] std::string_view usage_text();

// "vornix-expand VERSION", the crate's version.
[[nodiscard]] std::string version_text();

}  // namespace vornix::tool
