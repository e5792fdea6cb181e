#include "archive/archive_description.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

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

// An archive's bytes where they are: in memory, or in a file open for
// reading.
struct ArchiveBytes {
  std::string_view memory;
  Disk* disk = nullptr;  // with `file`, for one in a file
  File file;
  std::uint64_t size = 0;
};

// Up to `count` bytes from `at` on; fewer at the end, none past it.
std::string bytesAt(const ArchiveBytes& archive, std::uint64_t at, std::size_t count) {
  if (at >= archive.size) return {};
  count = static_cast<std::size_t>(std::min<std::uint64_t>(count, archive.size - at));
  if (!archive.file.isOpen()) return std::string(archive.memory.substr(static_cast<std::size_t>(at), count));
  std::string bytes(count, '\0');
  // A failed read ends the bytes where it failed.
  bytes.resize(readFullyAt(*archive.disk, archive.file, static_cast<std::int64_t>(at), bytes.data(), count).size);
  return bytes;
}

// The 7-Zip layout, as far as the size of a packed header needs it.
constexpr std::string_view sevenZipSignature("7z\xBC\xAF\x27\x1C", 6);
constexpr std::size_t startHeaderSize = 32;
// A 7-Zip behind a program that unpacks it begins within this many bytes.
constexpr std::size_t selfUnpackingReach = 0x60000;
// The sizes of a packed header's streams come first in it: what is read
// of it to find them.
constexpr std::size_t packedHeaderReach = 64 * 1024;
enum SevenZipId : std::uint64_t {
  idEnd = 0x00,
  idHeader = 0x01,
  idPackInfo = 0x06,
  idUnpackInfo = 0x07,
  idSize = 0x09,
  idCrc = 0x0A,
  idFolder = 0x0B,
  idCodersUnpackSize = 0x0C,
  idEncodedHeader = 0x17,
};

std::uint32_t crc32Of(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char byte : bytes) {
    crc ^= static_cast<unsigned char>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::uint64_t littleEndian(std::string_view bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

// A reading position in header bytes; once past their end, failed.
struct Cursor {
  std::string_view bytes;
  std::size_t at = 0;
  bool failed = false;
};

std::uint8_t takeByte(Cursor& cursor) {
  if (cursor.at >= cursor.bytes.size()) {
    cursor.failed = true;
    return 0;
  }
  return static_cast<std::uint8_t>(cursor.bytes[cursor.at++]);
}

void skip(Cursor& cursor, std::uint64_t count) {
  if (count > cursor.bytes.size() - std::min(cursor.at, cursor.bytes.size())) {
    cursor.failed = true;
    return;
  }
  cursor.at += static_cast<std::size_t>(count);
}

// A number as 7-Zip writes it: the first byte's leading ones count the
// bytes that follow (low byte first), its other bits are the top ones.
std::uint64_t takeNumber(Cursor& cursor) {
  std::uint8_t first = takeByte(cursor);
  unsigned extra = 0;
  std::uint8_t mask = 0x80;
  while (extra < 8 && (first & mask) != 0) {
    ++extra;
    mask = static_cast<std::uint8_t>(mask >> 1);
  }
  std::uint64_t value = 0;
  for (unsigned i = 0; i < extra; ++i) value |= std::uint64_t{takeByte(cursor)} << (8 * i);
  if (extra < 8) value |= std::uint64_t{static_cast<std::uint8_t>(first & (mask - 1))} << (8 * extra);
  return value;
}

// A count of things that each take at least one more byte.
std::uint64_t takeCount(Cursor& cursor) {
  std::uint64_t count = takeNumber(cursor);
  if (count > cursor.bytes.size() - std::min(cursor.at, cursor.bytes.size())) cursor.failed = true;
  return cursor.failed ? 0 : count;
}

void skipChecks(Cursor& cursor, std::uint64_t count) {
  std::uint64_t defined = count;
  if (takeByte(cursor) == 0) {
    defined = 0;
    for (std::uint64_t i = 0; i < count && !cursor.failed; i += 8) {
      std::uint8_t bits = takeByte(cursor);
      for (std::uint64_t bit = i; bit < std::min<std::uint64_t>(count, i + 8); ++bit) defined += (bits >> (7 - bit % 8)) & 1;
    }
  }
  if (defined > std::numeric_limits<std::uint64_t>::max() / 4) cursor.failed = true;
  skip(cursor, defined * 4);
}

// One folder's coders; gives the number of streams it unpacks.
std::uint64_t takeFolder(Cursor& cursor) {
  std::uint64_t coders = takeCount(cursor);
  std::uint64_t ins = 0;
  std::uint64_t outs = 0;
  for (std::uint64_t i = 0; i < coders && !cursor.failed; ++i) {
    std::uint8_t flags = takeByte(cursor);
    if ((flags & 0x80) != 0) cursor.failed = true;  // alternative methods: never written
    skip(cursor, flags & 0x0F);
    std::uint64_t in = 1;
    std::uint64_t out = 1;
    if ((flags & 0x10) != 0) {
      in = takeCount(cursor);
      out = takeCount(cursor);
    }
    if ((flags & 0x20) != 0) skip(cursor, takeCount(cursor));
    ins += in;
    outs += out;
  }
  if (outs == 0 || ins < outs - 1) cursor.failed = true;
  if (cursor.failed) return 0;
  for (std::uint64_t bound = 0; bound < outs - 1; ++bound) takeNumber(cursor), takeNumber(cursor);
  std::uint64_t packed = ins - (outs - 1);
  if (packed > 1) {
    for (std::uint64_t i = 0; i < packed && !cursor.failed; ++i) takeNumber(cursor);
  }
  return outs;
}

// The sum of the unpacked sizes of a packed header's streams, from its
// streams' description.
std::optional<std::uint64_t> unpackedSizes(Cursor& cursor) {
  std::uint64_t id = takeNumber(cursor);
  if (id == idPackInfo) {
    takeNumber(cursor);
    std::uint64_t streams = takeCount(cursor);
    for (;;) {
      std::uint64_t part = takeNumber(cursor);
      if (cursor.failed) return std::nullopt;
      if (part == idEnd) break;
      if (part == idSize) {
        for (std::uint64_t i = 0; i < streams && !cursor.failed; ++i) takeNumber(cursor);
      } else if (part == idCrc) {
        skipChecks(cursor, streams);
      } else {
        return std::nullopt;
      }
    }
    id = takeNumber(cursor);
  }
  if (id != idUnpackInfo || takeNumber(cursor) != idFolder) return std::nullopt;
  std::uint64_t folders = takeCount(cursor);
  if (takeByte(cursor) != 0) return std::nullopt;  // folders kept elsewhere
  std::uint64_t streams = 0;
  for (std::uint64_t i = 0; i < folders && !cursor.failed; ++i) streams += takeFolder(cursor);
  if (takeNumber(cursor) != idCodersUnpackSize) return std::nullopt;
  std::uint64_t total = 0;
  for (std::uint64_t i = 0; i < streams && !cursor.failed; ++i) {
    std::uint64_t size = takeNumber(cursor);
    total = size > std::numeric_limits<std::uint64_t>::max() - total ? std::numeric_limits<std::uint64_t>::max()
                                                                    : total + size;
  }
  if (cursor.failed) return std::nullopt;
  return total;
}

// The packed header size of the 7-Zip whose signature is at `base`.
std::optional<std::uint64_t> packedHeaderSizeAt(const ArchiveBytes& archive, std::uint64_t base) {
  std::string start = bytesAt(archive, base, startHeaderSize);
  if (start.size() < startHeaderSize) return 0;
  std::uint64_t nextOffset = littleEndian(std::string_view(start).substr(12, 8));
  std::uint64_t nextSize = littleEndian(std::string_view(start).substr(20, 8));
  if (nextSize == 0) return 0;
  if (nextOffset > archive.size) return std::nullopt;
  std::string header = bytesAt(archive, base + startHeaderSize + nextOffset,
                               static_cast<std::size_t>(std::min<std::uint64_t>(nextSize, packedHeaderReach)));
  Cursor cursor{header};
  if (takeByte(cursor) != idEncodedHeader) return 0;
  return unpackedSizes(cursor);
}

std::optional<std::uint64_t> packedHeaderSizeOf(const ArchiveBytes& archive) {
  std::string head = bytesAt(archive, 0, selfUnpackingReach + startHeaderSize);
  std::string_view start(head);
  if (start.substr(0, sevenZipSignature.size()) == sevenZipSignature) return packedHeaderSizeAt(archive, 0);
  // A program that unpacks the 7-Zip after it: each signature within
  // reach whose start header checks out may be the one the reader takes.
  if (start.substr(0, 2) != "MZ" && start.substr(0, 4) != "\x7F" "ELF") return 0;
  std::uint64_t largest = 0;
  for (std::size_t at = start.find(sevenZipSignature); at != std::string_view::npos;
       at = start.find(sevenZipSignature, at + 1)) {
    std::string_view candidate = start.substr(at, startHeaderSize);
    if (candidate.size() < startHeaderSize ||
        crc32Of(candidate.substr(12)) != static_cast<std::uint32_t>(littleEndian(candidate.substr(8, 4)))) {
      continue;
    }
    std::optional<std::uint64_t> size = packedHeaderSizeAt(archive, at);
    if (!size) return std::nullopt;
    largest = std::max(largest, *size);
  }
  return largest;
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

std::optional<std::uint64_t> packedHeaderSize(std::string_view archive) {
  return packedHeaderSizeOf(ArchiveBytes{archive, nullptr, File{}, archive.size()});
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
