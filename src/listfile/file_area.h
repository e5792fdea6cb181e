#pragma once

#include <string>

namespace ordeline {

// One list file with its directory: the unit of work of the list maintenance.
struct FileArea {
  std::string listPath;
  std::string directory;  // ends in a backslash when handed over
  std::string title;
  bool uploads = false;   // a forum's uploads list
};

}  // namespace ordeline
