/*
 * Gives out the version text that the build must define as a macro, either whole or cut before its
 * second dot behind the program's name.
 */
#include "text/program_version.h"

#ifndef ORDELINE_VERSION
#error "ORDELINE_VERSION must name the program's version"
#endif

namespace ordeline {

namespace {

constexpr std::string_view version = ORDELINE_VERSION;
// Up to the second dot: "0.8" of "0.8.0".
constexpr std::string_view majorMinor = version.substr(0, version.find('.', version.find('.') + 1));

}  // namespace

std::string_view programVersion() { return version; }

std::string programTitle() { return "ORDELINE v." + std::string(majorMinor); }

}  // namespace ordeline
