/*
 * Builds archives in memory, in two ways. makeArchive and deflated drive libarchive's writer,
 * which hands its output to append, and append collects it in a local string; check turns a bad
 * status into an exception, and unique_ptr frees writers and entries on every way out.
 * sevenZipArchive instead puts a 7-Zip file together by hand from littleEndian and crc32Of, around
 * streams such as deflated returns and a header whose numbers sevenZipNumber can encode.
 */
#include "support/archive_maker.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <stdexcept>

namespace ordeline::testing {

namespace {

struct WriterFree {
  void operator()(archive* writer) const { archive_write_free(writer); }
};
struct EntryFree {
  void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};

// The writer's output callback: `out` is the string given to archive_write_open. Returning the
// full size tells libarchive that the block was taken whole; a smaller count would make it offer
// the rest again.
la_ssize_t append(archive*, void* out, const void* bytes, size_t size) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
  return static_cast<la_ssize_t>(size);
}

// libarchive's statuses fall as they get worse, so ARCHIVE_OK and ARCHIVE_WARN pass and only
// ARCHIVE_FAILED and ARCHIVE_FATAL throw. The reason can be null.
void check(archive* writer, int status, const char* what) {
  if (status < ARCHIVE_WARN) {
    const char* reason = archive_error_string(writer);
    throw std::runtime_error(std::string(what) + ": " + (reason ? reason : "no reason given"));
  }
}

std::uint32_t crc32Of(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char byte : bytes) {
    // Through unsigned char, as a signed char from 0x80 up would spread its sign over the upper 24
    // bits of the sum.
    crc ^= static_cast<unsigned char>(byte);
    // The mask is all ones when the low bit is set and zero otherwise, so the polynomial is mixed
    // in without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The low `bytes` bytes of the value, lowest first: 0x1234 in 4 bytes gives 34 12 00 00. At most 8
// bytes, since a shift by 64 is undefined; 0 gives an empty string.
std::string littleEndian(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
  return out;
}

}  // namespace

std::string makeArchive(const ArchiveKind& kind, const std::vector<ArchiveMember>& members) {
  std::string bytes;
  // Declared after `bytes` so that it is destroyed first: freeing a writer that is still open can
  // flush through append into that string.
  std::unique_ptr<archive, WriterFree> writer(archive_write_new());
  archive* w = writer.get();
  check(w, archive_write_set_format_by_name(w, kind.format.c_str()), "format");
  check(w, archive_write_add_filter_none(w), "filter");
  if (!kind.passphrase.empty()) check(w, archive_write_set_passphrase(w, kind.passphrase.c_str()), "passphrase");
  // The options name the format they are for, so the format has to be set before them.
  if (!kind.options.empty()) check(w, archive_write_set_options(w, kind.options.c_str()), "options");
  // Whole blocks would pad the end with zeros, which no archive has.
  check(w, archive_write_set_bytes_in_last_block(w, 1), "block size");
  check(w, archive_write_open(w, &bytes, nullptr, append, nullptr), "open");
  for (const ArchiveMember& member : members) {
    std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
    archive_entry_set_pathname(entry.get(), member.name.c_str());
    archive_entry_set_mtime(entry.get(), 795000000, 0);
    if (member.kind == ArchiveMember::Kind::directory) {
      archive_entry_set_filetype(entry.get(), AE_IFDIR);
      archive_entry_set_perm(entry.get(), 0755);
    } else if (member.kind == ArchiveMember::Kind::symlink) {
      archive_entry_set_filetype(entry.get(), AE_IFLNK);
      archive_entry_set_perm(entry.get(), 0777);
      archive_entry_set_symlink(entry.get(), member.data.c_str());
    } else {
      archive_entry_set_filetype(entry.get(), AE_IFREG);
      archive_entry_set_perm(entry.get(), 0644);
      archive_entry_set_size(entry.get(), static_cast<la_int64_t>(member.data.size()));
    }
    check(w, archive_write_header(w, entry.get()), "header");
    // Only a file with bytes has data to write: a directory has none, and a link's target already
    // went into its entry.
    if (member.kind == ArchiveMember::Kind::file && !member.data.empty()) {
      la_ssize_t written = archive_write_data(w, member.data.data(), member.data.size());
      // A short count is no status of its own, so ARCHIVE_FATAL is passed to make check throw.
      if (written != static_cast<la_ssize_t>(member.data.size())) check(w, ARCHIVE_FATAL, "data");
    }
  }
  // Closing writes what the format keeps for the end, such as a zip's central directory, so the
  // bytes are complete only after it.
  check(w, archive_write_close(w), "close");
  return bytes;
}

std::string deflated(std::string_view bytes) {
  // The writer's gzip stream: a header of 10 bytes and the fields its flags
  // name, the Deflate stream, 8 bytes of check sum and size.
  std::string gzip;
  std::unique_ptr<archive, WriterFree> writer(archive_write_new());
  archive* w = writer.get();
  check(w, archive_write_set_format_raw(w), "format");
  check(w, archive_write_add_filter_gzip(w), "filter");
  check(w, archive_write_set_bytes_in_last_block(w, 1), "block size");
  check(w, archive_write_open(w, &gzip, nullptr, append, nullptr), "open");
  std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
  archive_entry_set_pathname(entry.get(), "data");
  archive_entry_set_filetype(entry.get(), AE_IFREG);
  archive_entry_set_size(entry.get(), static_cast<la_int64_t>(bytes.size()));
  check(w, archive_write_header(w, entry.get()), "header");
  if (archive_write_data(w, bytes.data(), bytes.size()) != static_cast<la_ssize_t>(bytes.size())) {
    check(w, ARCHIVE_FATAL, "data");
  }
  check(w, archive_write_close(w), "close");
  // 10 bytes of header and 8 of trailer are the least possible; this also keeps the index and the
  // subtractions below in range.
  if (gzip.size() < 18) throw std::runtime_error("gzip stream too short");
  std::size_t start = 10;
  unsigned char flags = static_cast<unsigned char>(gzip[3]);
  // An extra field is a two-byte length, low byte first, and that many bytes: a length of 4 moves
  // the start from 10 to 16.
  if (flags & 0x04) start += 2 + (static_cast<unsigned char>(gzip[10]) | static_cast<unsigned char>(gzip[11]) << 8);
  // The name ends with a zero byte. Were there none, npos + 1 would wrap to 0, which is why the
  // check below looks for 0.
  if (flags & 0x08) start = gzip.find('\0', start) + 1;
  if (flags & 0x10) start = gzip.find('\0', start) + 1;
  if (flags & 0x02) start += 2;
  if (start == 0 || start > gzip.size() - 8) throw std::runtime_error("gzip header not understood");
  return gzip.substr(start, gzip.size() - 8 - start);
}

// Each further byte adds 7 bits of range, and the first byte keeps the value's high bits below its
// leading ones. 0x1234 needs one extra byte: 0x80 | 0x12 = 0x92, then 0x34. With 8 extra bytes the
// first is 0xFF alone, and the shift by 64 is avoided.
std::string sevenZipNumber(std::uint64_t value) {
  int extra = 0;
  while (extra < 8 && value >= std::uint64_t{1} << (7 * (extra + 1))) ++extra;
  // Appended, not prefixed: GCC 12 misreads a prefix as an overlapping copy.
  std::string number(1, extra == 8 ? '\xFF' : static_cast<char>(((0xFF00u >> extra) & 0xFF) | (value >> (8 * extra))));
  return number.append(littleEndian(value, extra));
}

std::string sevenZipArchive(std::string_view packed, std::string_view header) {
  // The header's offset counts from the end of the 32-byte start header, so it equals the packed
  // size. This part has its own check sum, written before it, so it must be complete first.
  std::string next = littleEndian(packed.size(), 8) + littleEndian(header.size(), 8) + littleEndian(crc32Of(header), 4);
  // The length is given because the literal holds a zero byte, where a plain C string would end.
  std::string bytes("7z\xBC\xAF\x27\x1C\x00\x04", 8);
  bytes += littleEndian(crc32Of(next), 4) + next;
  bytes += packed;
  bytes += header;
  return bytes;
}

}  // namespace ordeline::testing
