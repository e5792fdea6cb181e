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

la_ssize_t append(archive*, void* out, const void* bytes, size_t size) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
  return static_cast<la_ssize_t>(size);
}

void check(archive* writer, int status, const char* what) {
  if (status < ARCHIVE_WARN) {
    const char* reason = archive_error_string(writer);
    throw std::runtime_error(std::string(what) + ": " + (reason ? reason : "no reason given"));
  }
}

}  // namespace

std::string makeArchive(const ArchiveKind& kind, const std::vector<ArchiveMember>& members) {
  std::string bytes;
  std::unique_ptr<archive, WriterFree> writer(archive_write_new());
  archive* w = writer.get();
  check(w, archive_write_set_format_by_name(w, kind.format.c_str()), "format");
  check(w, archive_write_add_filter_none(w), "filter");
  if (!kind.passphrase.empty()) check(w, archive_write_set_passphrase(w, kind.passphrase.c_str()), "passphrase");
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
    if (member.kind == ArchiveMember::Kind::file && !member.data.empty()) {
      la_ssize_t written = archive_write_data(w, member.data.data(), member.data.size());
      if (written != static_cast<la_ssize_t>(member.data.size())) check(w, ARCHIVE_FATAL, "data");
    }
  }
  check(w, archive_write_close(w), "close");
  return bytes;
}

}  // namespace ordeline::testing
