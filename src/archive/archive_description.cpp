#include "archive/archive_description.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "archive/seven_zip_header.h"
#include "host/bounded_work.h"
#include "host/disk.h"
#include "text/text.h"
#include "text/ascii.h"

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
  bool spend(std::uint64_t bytes) {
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

std::vector<std::string> describe(archive* reader, std::uint64_t packedHeader) {
  Budget budget;
  if (!budget.spend(packedHeader)) return {};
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

struct OpenArchive {
  Disk& disk;
  File file;
  ~OpenArchive() {
    if (file.isOpen()) disk.close(file);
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

// An archive is read with a budget of its own: a packed 7-Zip header that
// would take all of it is not unpacked at all.
std::vector<std::string> describeWithin(archive* reader, const ArchiveBytes& archive) {
  std::optional<std::uint64_t> packedHeader = packedHeaderSizeOf(archive);
  if (!packedHeader || *packedHeader > archiveDataBudget) return {};
  return describe(reader, *packedHeader);
}

// The library reads an archive file through the Disk, a block at a time
// from a position of our own: skipping and seeking cost it no call of the
// host, and 7-Zip and ZIP still reach their directories at the end.
struct DiskSource {
  static constexpr std::size_t blockSize = 64 * 1024;
  Disk& disk;
  File file;
  std::int64_t size = 0;
  std::int64_t position = 0;
  std::vector<char> block = std::vector<char>(blockSize);
};

la_ssize_t readBlock(archive* reader, void* data, const void** bytes) {
  auto& source = *static_cast<DiskSource*>(data);
  ReadAnswer got = source.disk.readAt(source.file, source.position, source.block.data(), source.block.size());
  if (got.error) {
    archive_set_error(reader, got.error.code, "cannot read the archive");
    return -1;
  }
  source.position += static_cast<std::int64_t>(got.size);
  *bytes = source.block.data();
  return static_cast<la_ssize_t>(got.size);
}

// Whole blocks only, as the library's own reader of a descriptor skips;
// what is left it reads.
la_int64_t skipBytes(archive*, void* data, la_int64_t request) {
  auto& source = *static_cast<DiskSource*>(data);
  la_int64_t skip = request - request % static_cast<la_int64_t>(DiskSource::blockSize);
  if (skip <= 0) return 0;
  source.position += skip;
  return skip;
}

// The library's number for a failure that is no host's.
constexpr int noHostError = -1;

la_int64_t seekTo(archive* reader, void* data, la_int64_t offset, int whence) {
  auto& source = *static_cast<DiskSource*>(data);
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return ARCHIVE_FATAL;
  la_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? source.position : source.size;
  if (offset < -base) {
    archive_set_error(reader, noHostError, "a seek before the start of the archive");
    return ARCHIVE_FATAL;
  }
  source.position = base + offset;
  return source.position;
}

// Only reads and looks at the open file: it runs in the child.
std::vector<std::string> describeOpenFile(Disk& disk, File file) {
  StatusAnswer status = disk.statusOfOpen(file);
  if (status.error || status.status.type != EntryType::regular) return {};
  ArchiveBytes archive{{}, &disk, file, static_cast<std::uint64_t>(status.status.size)};
  DiskSource source{disk, file, status.status.size};
  Reader reader = newReader();
  if (!reader) return {};
  archive_read_set_skip_callback(reader.get(), skipBytes);
  archive_read_set_seek_callback(reader.get(), seekTo);
  if (archive_read_open(reader.get(), &source, nullptr, readBlock, nullptr) != ARCHIVE_OK) return {};
  return describeWithin(reader.get(), archive);
}

std::vector<std::string> describeMemory(std::string_view bytes) {
  ArchiveBytes archive{bytes, nullptr, File{}, bytes.size()};
  Reader reader = newReader();
  if (!reader || archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) return {};
  return describeWithin(reader.get(), archive);
}

// Real time after which a child reading an archive counts as stuck: far
// past what the processor time cap lets it run.
constexpr unsigned stuckSeconds = 6 * archiveCpuSeconds;

// The reading done in a child within the hard cap. The lines travel as
// one text, each ended by LF: no line holds a byte below 0x20.
std::vector<std::string> describedApart(const std::function<std::vector<std::string>()>& read, std::uint64_t* childPeak) {
  WorkLimits limits{archiveMemoryCap, archiveCpuSeconds, stuckSeconds};
  BoundedOutcome outcome = runBounded(limits, [&read] {
    std::string text;
    for (const std::string& line : read()) text += line + '\n';
    return text;
  });
  if (childPeak != nullptr) *childPeak = outcome.peakResidentBytes;
  std::vector<std::string> lines;
  if (!outcome.answer) return lines;
  std::string_view text = *outcome.answer;
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

std::vector<std::string> archiveDescription(Disk& disk, const HostPath& hostFile,
                                            std::uint64_t* childPeak) {
  // Opened and closed by the run itself, not by the child: a disk may take
  // a lock to open a file, which another thread could hold at the fork.
  // A pipe never holds the opening up; only a regular file is read.
  OpenArchive file{disk, disk.openForReading(hostFile).file};
  if (!file.file.isOpen()) {
    if (childPeak != nullptr) *childPeak = 0;
    return {};
  }
  return describedApart([&disk, &file] { return describeOpenFile(disk, file.file); }, childPeak);
}

std::vector<std::string> archiveDescriptionOf(std::string_view bytes, std::uint64_t* childPeak) {
  return describedApart([bytes] { return describeMemory(bytes); }, childPeak);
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
