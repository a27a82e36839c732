// The command line of the Linux-only programs (the world board, the asset
// generator, the icon maker, the name-entry saves), read with CLI11 and
// answered alike in each, as the game and the runner answer theirs by hand:
// --help prints the usage and --version the version on the standard output,
// with status 0; a wrong call is one line on the standard error, an unknown
// option named as unknown, with status 2.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "shell/version.h"

namespace command_line {

// Sets up `app` before its options and subcommands are added (those inherit
// it): --version, and whatever the program does not know left for
// Parse to name.
inline void Prepare(CLI::App& app) {
  app.set_version_flag("--version", app.get_name() + " " + TALVERA_VERSION, "print the version and exit");
  app.set_help_flag("-h,--help", "print this usage and exit");
  app.allow_extras();
}

// Reads the command line into `app`: nothing when the program goes on, or
// the status it ends with at once (--help, --version, a wrong call).
inline std::optional<int> Parse(CLI::App& app, int argc, char** argv) {
  std::string wrong;
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& answer) {
    return app.exit(answer);
  } catch (const CLI::ParseError& failure) {
    wrong = failure.what();
  }
  // An unknown option first: a value or an argument it stands for may be
  // what is missing.
  const std::vector<std::string> left = app.remaining(true);
  for (const std::string& word : left) {
    if (word.starts_with("-")) {
      wrong = "unknown option '" + word + "'";
      break;
    }
  }
  if (wrong.empty() && !left.empty()) wrong = "unexpected argument '" + left.front() + "'";
  if (wrong.empty()) return std::nullopt;
  std::fprintf(stderr, "%s: %s (see --help)\n", app.get_name().c_str(), wrong.c_str());
  return 2;
}

}  // namespace command_line
