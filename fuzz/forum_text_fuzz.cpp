// The forum data file as text: any bytes as FORUMS.DAT must come back byte
// for byte from their dump, notes and all; any bytes as text are either
// refused with a ForumTextError or give a file whose dump gives it again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "forum/forum_notes.h"
#include "forum/forum_text.h"
#include "forum/forum_text_reader.h"
#include "fuzz_support.h"
#include "dos/dos_path.h"

namespace ordeline::fuzz {
namespace {

// The dump of `file`, read back, must be `file`.
void checkRoundTrip(std::string_view file, DosPaths& paths, const char* what) {
  std::string text = forumText(file, forumNotes(file, paths));
  std::string back;
  try {
    back = forumFileFromText(text, "dump");
  } catch (const ForumTextError& error) {
    broken(what, error.what());
  }
  require(back == file, what, text);
}

}  // namespace
}  // namespace ordeline::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ordeline;
  using namespace ordeline::fuzz;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // Drive C: is the scratch folder, which holds nothing: every path is
  // resolved, none is found.
  DosPaths paths({{'C', scratchDir()}}, scratchDir());

  checkRoundTrip(input, paths, "the dump of a file does not give the file back");

  std::string made;
  try {
    made = forumFileFromText(input, "text");
  } catch (const ForumTextError&) {
    return 0;
  }
  checkRoundTrip(made, paths, "the dump of a file made from text does not give it back");
  return 0;
}
