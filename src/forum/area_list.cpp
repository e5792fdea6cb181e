/*
 * Walks an open area list from its current position, passing over lines that the cutter refuses,
 * until one gives an area or the file ends.
 */
#include "forum/area_list.h"

#include "text/text.h"
#include "dos/file_rules.h"
#include "dos/text_file.h"

namespace ordeline {

bool areaFromLine(std::string_view line, AreaLine& area) {
  std::size_t first = line.find(',');
  if (first == std::string_view::npos) return false;
  std::size_t second = line.find(',', first + 1);
  if (second == std::string_view::npos) return false;
  // Further commas stay in the directory: "a,b,C:\X,Y" gives "C:\X,Y\".
  std::string directory(line.substr(second + 1));
  if (directory.empty() || directory == "\\") return false;
  std::string stripped = trimRight(directory);
  if (stripped.empty() || stripped.back() != '\\') directory = stripped + '\\';
  // The result is filled only after every refusal, so a false return leaves it untouched.
  area.listPath = std::string(line.substr(0, first));
  area.title = std::string(line.substr(first + 1, second - first - 1));
  area.directory = directory;
  return true;
}

std::optional<AreaLine> nextAreaLine(TextFile& file) {
  while (!atEnd(file)) {
    AreaLine area;
    if (areaFromLine(readLine(file), area)) return area;
  }
  return std::nullopt;
}

}  // namespace ordeline
