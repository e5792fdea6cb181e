// Writes the seed corpus of archive_description_fuzz: small archives of
// every format the writer can make, with the description members that the
// reader looks for, made here rather than downloaded.
// Usage: make_archive_seeds DIRECTORY

#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "support/archive_maker.h"

using ordeline::testing::ArchiveMember;
using ordeline::testing::ArchiveKind;
using ordeline::testing::makeArchive;

// Builds every seed in memory first, then writes each one under its own name into the given
// directory, which must already exist since opening a file does not create it. A wrong argument
// count returns 2; the first file that fails returns 1 and leaves the earlier ones in place.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_archive_seeds DIRECTORY\n";
    return 2;
  }
  // descriptionLines makes four lines of this: "SUPER GAME v1.0", "A game  of skill" (the \x01
  // turned into a second blank), an empty line kept because text follows it, and "| (c) 1994". The
  // Ctrl-Z cuts off the rest.
  const std::string diz = "\r\n  SUPER GAME v1.0 \r\n\tA game\x01 of skill\r\n\r\n| (c) 1994\r\n\x1A junk";
  // Placed ahead of FILE_ID.DIZ, this has to be passed over: a ZIP skips it by offset, a 7-Zip
  // decompresses its 600 bytes against the data budget.
  const std::string readme(600, 'r');
  auto file = [](std::string name, std::string data) { return ArchiveMember{std::move(name), std::move(data)}; };
  std::vector<std::pair<std::string, std::string>> seeds = {
      {"zip-stored", makeArchive({"zip", "zip:compression=store", ""}, {file("README.TXT", readme), file("FILE_ID.DIZ", diz)})},
      {"zip-deflated", makeArchive({"zip", "zip:compression=deflate", ""}, {file("./file_id.diz", diz + diz)})},
      {"zip-sdi-and-nested", makeArchive({"zip", "", ""}, {file("DOCS/FILE_ID.DIZ", "nested"), file("DESC.SDI", "sdi\rtwo")})},
      {"zip-link-and-directory",
       makeArchive({"zip", "", ""}, {{"FILE_ID.DIZ", "README.TXT", ArchiveMember::Kind::symlink},
                                     {"DESC.SDI/", "", ArchiveMember::Kind::directory}})},
      {"zip-encrypted", makeArchive({"zip", "zip:encryption=zipcrypt", "secret"}, {file("FILE_ID.DIZ", diz)})},
      {"7zip-lzma2", makeArchive({"7zip", "7zip:compression=lzma2", ""}, {file("README.TXT", readme), file("FILE_ID.DIZ", diz)})},
      {"7zip-deflate", makeArchive({"7zip", "7zip:compression=deflate", ""}, {file("DESC.SDI", diz)})},
      {"7zip-stored", makeArchive({"7zip", "7zip:compression=store", ""}, {file("FILE_ID.DIZ", "\xDB\xB2\xB1\xB0 art\n")})},
      {"not-an-archive", "FILE_ID.DIZ\r\nplain text\r\n"},
  };
  for (const auto& [name, bytes] : seeds) {
    std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream failed, so one test covers opening and writing.
    if (!out) {
      std::cerr << "make_archive_seeds: cannot write " << argv[1] << "/" << name << "\n";
      return 1;
    }
  }
  return 0;
}
