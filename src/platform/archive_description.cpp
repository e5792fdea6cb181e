#include "platform/archive_description.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include "platform/text.h"

namespace ordeline {

namespace {

struct ReaderFree {
  void operator()(archive* reader) const { archive_read_free(reader); }
};
using Reader = std::unique_ptr<archive, ReaderFree>;

// The archive formats of uploads, each named: no raw or empty format, so
// that a text file is no archive. ZIP is read through its central directory
// only, which passes over a member by its offset; reading a ZIP as a stream
// may have to inflate a member to find where it ends.
Reader newReader() {
  Reader reader(archive_read_new());
  if (!reader) return reader;
  archive* r = reader.get();
  for (auto enable : {archive_read_support_format_zip_seekable, archive_read_support_format_lha,
                      archive_read_support_format_rar, archive_read_support_format_rar5,
                      archive_read_support_format_7zip, archive_read_support_format_cab}) {
    enable(r);
  }
  return reader;
}

class Budget {
 public:
  // Whether `bytes` more decompressed bytes stay within the budget.
  bool spend(std::size_t bytes) {
    if (bytes > left_) {
      left_ = 0;
      return false;
    }
    left_ -= bytes;
    return true;
  }

 private:
  std::uint64_t left_ = archiveDataBudget;
};

bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
    char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 'a' + 'A') : b[i];
    if (x != y) return false;
  }
  return true;
}

enum class Member { other, diz, sdi };

// What a member's name makes it. A directory's name may end in a separator;
// a name that holds one elsewhere is below the top level.
Member memberOf(const char* pathname) {
  if (pathname == nullptr) return Member::other;
  std::string_view name(pathname);
  if (name.substr(0, 2) == "./") name.remove_prefix(2);
  while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.remove_suffix(1);
  if (name.find_first_of("/\\") != std::string_view::npos) return Member::other;
  if (sameIgnoringAsciiCase(name, "FILE_ID.DIZ")) return Member::diz;
  if (sameIgnoringAsciiCase(name, "DESC.SDI")) return Member::sdi;
  return Member::other;
}

bool holdsPlainData(archive_entry* entry) {
  return archive_entry_filetype(entry) == AE_IFREG && archive_entry_hardlink(entry) == nullptr &&
         archive_entry_symlink(entry) == nullptr && !archive_entry_is_encrypted(entry);
}

struct Reading {
  std::optional<std::string> text;  // none: the member cannot be read
  bool overBudget = false;
};

// The first bytes of the member in hand, up to the read limit.
Reading readMember(archive* reader, archive_entry* entry, Budget& budget) {
  Reading reading;
  if (!holdsPlainData(entry)) return reading;
  std::string text;
  char buffer[4096];
  while (text.size() < descriptionReadLimit) {
    std::size_t want = std::min(sizeof buffer, descriptionReadLimit - text.size());
    la_ssize_t got = archive_read_data(reader, buffer, want);
    if (got < 0) return reading;
    if (got == 0) break;
    if (!budget.spend(static_cast<std::size_t>(got))) {
      reading.overBudget = true;
      return reading;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  reading.text = std::move(text);
  return reading;
}

// Leaves the rest of the member in hand behind. Where the format cannot
// pass over a member without decompressing it (a solid archive), its data
// is read here, so that what it costs counts. An encrypted member cannot be
// decompressed at all and is left to the reader to pass over.
bool passOver(archive* reader, archive_entry* entry, bool seeks, Budget& budget) {
  if (seeks || archive_entry_is_data_encrypted(entry)) return true;
  for (;;) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    int status = archive_read_data_block(reader, &block, &size, &offset);
    if (status == ARCHIVE_EOF) return true;
    if (status != ARCHIVE_OK) return false;
    if (!budget.spend(size)) return false;
  }
}

std::vector<std::string> describe(archive* reader) {
  Budget budget;
  std::size_t headers = 0;
  bool seeks = false;
  bool sdiSeen = false;
  std::optional<std::string> sdiText;
  for (;;) {
    archive_entry* entry = nullptr;
    int status = archive_read_next_header(reader, &entry);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return {};
    if (++headers > archiveHeaderBudget) return {};
    if (headers == 1) {
      int format = archive_format(reader) & ARCHIVE_FORMAT_BASE_MASK;
      seeks = format == ARCHIVE_FORMAT_ZIP || format == ARCHIVE_FORMAT_LHA;
    }
    Member member = memberOf(archive_entry_pathname(entry));
    if (member == Member::diz) {
      Reading reading = readMember(reader, entry, budget);
      return reading.text ? descriptionLines(*reading.text) : std::vector<std::string>();
    }
    // A DESC.SDI counts only when no FILE_ID.DIZ follows; it is read as it
    // goes by, since a stream cannot come back to it.
    if (member == Member::sdi && !sdiSeen) {
      sdiSeen = true;
      Reading reading = readMember(reader, entry, budget);
      if (reading.overBudget) return {};
      sdiText = std::move(reading.text);
      if (!sdiText && !seeks && holdsPlainData(entry)) return {};
    }
    if (!passOver(reader, entry, seeks, budget)) return {};
  }
  return sdiText ? descriptionLines(*sdiText) : std::vector<std::string>();
}

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// A blank for every byte below 0x20, then no blanks at either end.
std::string cleanLine(std::string_view line) {
  std::string clean(line);
  for (char& c : clean) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return std::string(trimView(clean));
}

}  // namespace

std::vector<std::string> archiveDescription(const std::filesystem::path& hostFile) {
  Descriptor file;
  // O_NONBLOCK keeps a FIFO from hanging the run; only a regular file is read.
  file.fd = ::open(hostFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (file.fd < 0) return {};
  struct stat status;
  if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode)) return {};
  Reader reader = newReader();
  if (!reader || archive_read_open_fd(reader.get(), file.fd, 64 * 1024) != ARCHIVE_OK) return {};
  return describe(reader.get());
}

std::vector<std::string> archiveDescriptionOf(std::string_view bytes) {
  Reader reader = newReader();
  if (!reader || archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) return {};
  return describe(reader.get());
}

std::vector<std::string> descriptionLines(std::string_view text) {
  text = text.substr(0, text.find('\x1A'));
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (lines.size() < descriptionLineLimit) {
    std::size_t end = text.find_first_of("\r\n", start);
    std::string line = cleanLine(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (!line.empty() || !lines.empty()) lines.push_back(std::move(line));
    if (end == std::string_view::npos) break;
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace ordeline
