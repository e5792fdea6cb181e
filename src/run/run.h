#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/disk.h"
#include "text/clock.h"
#include "dos/console.h"
#include "text/country_settings.h"

namespace ordeline {

// What the run needs of the host; main() fills it from the real one.
struct Host {
  Disk disk = hostDisk();  // every file operation of the run goes to it
  HostPath currentDir;
  std::optional<std::string> settingsVariable;  // ORDELINE_CFG
  CountrySettings localeCountry;
  Clock clock;
  Console console;
  std::ostream* errors = nullptr;
  // Tests only: the board's paths are walked name by name, as where the
  // kernel cannot keep a resolution beneath a directory.
  bool walkBoardPaths = false;
};

// One whole run over the arguments after the program name. Returns the exit
// status: 1 when the night met a problem that left the board unmaintained
// (each said on host.errors), 0 for every other end the program takes
// itself, 255 after a failure outside every trap (its message on host.errors).
int run(const std::vector<std::string>& arguments, Host& host);

}  // namespace ordeline
