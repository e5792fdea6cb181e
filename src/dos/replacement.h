#pragma once

// Rewriting a file so that a failure never leaves it half written: the lines
// go to a temporary file beside it, named so that DOS programs cannot see
// it, which is renamed over the file when committed.

#include <optional>
#include <string_view>

#include "dos/dos_path.h"
#include "dos/file_stamp.h"
#include "dos/text_file.h"

namespace ordeline {

// How a replacement ended that was not refused (see commitReplacement).
enum class Replacement { made, fileChanged };

// Opening refuses what openForWriting refuses.
TextFile openReplacement(DosPaths& paths, std::string_view dosPath);
// Flushes the temporary file to the disk and renames it over the file (over
// a symbolic link's target), with the old file's permission bits, owner and
// group (a new file gets its directory's owner and group, see
// file_owner.h). Throws Failure, having removed the temporary file, when
// any of it fails; the old file is then untouched. closeFile on a
// replacement commits.
// With `unchangedFrom`, the file's stamp is looked at last, after the flush
// and just before the rename: a file that no longer has that stamp was
// changed by someone else, and is left as it is (fileChanged) with the
// temporary file removed.
Replacement commitReplacement(TextFile& file, const std::optional<FileStamp>& unchangedFrom = std::nullopt);
// Removes the temporary file; the old file stays as it was. Does nothing to
// a closed file.
void discardReplacement(TextFile& file) noexcept;
// Whether a host name has the form of a replacement's temporary file:
// "." + the file's name + ".ordeline".
bool isReplacementName(std::string_view hostName);

}  // namespace ordeline
