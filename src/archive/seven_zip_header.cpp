#include "archive/seven_zip_header.h"

#include <algorithm>
#include <limits>
#include <string>

namespace ordeline {

namespace {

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

}  // namespace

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

std::optional<std::uint64_t> packedHeaderSize(std::string_view archive) {
  return packedHeaderSizeOf(ArchiveBytes{archive, nullptr, File{}, archive.size()});
}

}  // namespace ordeline
