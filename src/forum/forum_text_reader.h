#pragma once

// The forum data file that a text gives back, byte for byte: the reading
// half of the text that forum_text.h prints and describes.

#include <string>
#include <string_view>

#include "text/failure.h"

namespace ordeline {

// A fault in the text; the message is "NAME:LINE: fault".
struct ForumTextError : Failure {
  using Failure::Failure;
};

// The bytes of the forum data file that a text describes. Throws
// ForumTextError naming `textName` and the line.
std::string forumFileFromText(std::string_view text, std::string_view textName);

}  // namespace ordeline
