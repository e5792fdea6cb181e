/*
 * Gathers what a run needs from the machine into one Host, turns the arguments into board text,
 * and hands both to run(), whose result becomes the exit status.
 */
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "host/console_output.h"
#include "host/disk.h"
#include "host/host_path.h"
#include "host/locale.h"
#include "host/host_name.h"
#include "host/memory.h"
#include "host/program_arguments.h"
#include "host/system_clock.h"
#include "text/clock.h"
#include "dos/console.h"
#include "text/country_settings.h"
#include "run/run.h"

int main(int argc, char** argv) {
  ordeline::takeLocaleFromEnvironment();
  ordeline::keepFreedMemory();
  // Must come before the first output: once a standard stream has been used, the effect of this
  // call is implementation-defined.
  std::ios::sync_with_stdio(false);
  ordeline::ConsoleOutput output(std::cout, ordeline::StandardStream::output);
  ordeline::ConsoleOutput errors(std::cerr, ordeline::StandardStream::error);

  ordeline::Host host;
  ordeline::CurrentDirectory current = ordeline::currentDirectory();
  host.currentDir = current.path;
  // host.errors is still null here, so the message goes straight to std::cerr; 255 is also what
  // run() returns after catching an exception.
  if (current.error) {
    std::cerr << "ordeline: cannot find the current directory: " << ordeline::hostMessage(current.error) << "\n";
    return 255;
  }
  host.settingsVariable = ordeline::environmentVariable("ORDELINE_CFG");
  // Starting values only: date and separator keys in a settings file replace them.
  host.localeCountry = ordeline::countryFromLocale();
  host.disk = ordeline::hostDisk();
  host.clock = ordeline::systemClock();
  host.console = ordeline::Console{&std::cout, output.converts() || ordeline::localeIsUtf8()};
  host.errors = &std::cerr;

  // The command line is DOS text: it names the board's files.
  std::vector<std::string> arguments = ordeline::programArguments(argc, argv);
  for (std::string& argument : arguments) argument = ordeline::boardTextOf(argument);
  int status = ordeline::run(arguments, host);
  std::cout.flush();
  return status;
}
