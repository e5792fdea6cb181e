// Builds a forum data file from a readable description, one forum a line:
//
//   name | area list path | upload directory | uploads list path
//
// Empty lines and lines starting with '#' are skipped. Each field is stored
// as a length byte and its text in a 273-byte record, as the board keeps it.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t recordSize = 273;

struct Field {
  std::size_t offset;
  std::size_t size;
};
constexpr Field fields[] = {{0, 20}, {145, 31}, {209, 31}, {241, 31}};

std::string trimmed(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_forum_file DESCRIPTION OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "make_forum_file: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string file;
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (trimmed(line).empty() || trimmed(line)[0] == '#') continue;
    std::vector<std::string> values;
    std::stringstream parts(line);
    for (std::string part; std::getline(parts, part, '|');) values.push_back(trimmed(part));
    while (values.size() < 4) values.emplace_back();
    if (values.size() > 4) {
      std::cerr << argv[1] << ":" << lineNumber << ": more than four fields\n";
      return 1;
    }
    std::string record(recordSize, '\0');
    for (std::size_t i = 0; i < 4; ++i) {
      if (values[i].size() >= fields[i].size) {
        std::cerr << argv[1] << ":" << lineNumber << ": '" << values[i] << "' is too long for its field\n";
        return 1;
      }
      record[fields[i].offset] = static_cast<char>(values[i].size());
      record.replace(fields[i].offset + 1, values[i].size(), values[i]);
    }
    file += record;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  if (!out) {
    std::cerr << "make_forum_file: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
