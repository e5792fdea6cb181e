/*
 * Derives the date order and the separators from two strftime formats. expandFormat first flattens
 * a format into a row of fields and literal bytes, with composite conversions written out; order
 * and separators are then read from positions in that row. Whatever a format does not settle keeps
 * its CountrySettings default.
 */
#include "text/country_settings.h"

#include <string>
#include <vector>

#include "text/ascii.h"


namespace ordeline {

namespace {

// One step of a format: a conversion (its letter) or a literal byte.
struct Piece {
  bool isField = false;
  char value = 0;
};

// Appends to `pieces`, so the parts of a composite conversion land in its place: "%D" gives m,
// '/', d, '/', y. The formats passed on below hold no composites themselves, so the recursion goes
// one level deep.
void expandFormat(std::string_view format, std::vector<Piece>& pieces) {
  std::size_t at = 0;
  while (at < format.size()) {
    char byte = format[at++];
    if (byte != '%') {
      pieces.push_back({false, byte});
      continue;
    }
    // Flags, a width and the E/O modifiers do not change which field it is.
    while (at < format.size() && std::string_view("-_0^#").find(format[at]) != std::string_view::npos) ++at;
    while (at < format.size() && isAsciiDigit(format[at])) ++at;
    if (at < format.size() && (format[at] == 'E' || format[at] == 'O')) ++at;
    // A format that ends inside a conversion leaves a literal '%'; any flags or width after it are
    // dropped.
    if (at >= format.size()) {
      pieces.push_back({false, '%'});
      break;
    }
    char conversion = format[at++];
    switch (conversion) {
      case 'D': expandFormat("%m/%d/%y", pieces); break;
      case 'F': expandFormat("%Y-%m-%d", pieces); break;
      case 'T': expandFormat("%H:%M:%S", pieces); break;
      case 'R': expandFormat("%H:%M", pieces); break;
      case 'r': expandFormat("%I:%M:%S %p", pieces); break;
      case '%': pieces.push_back({false, '%'}); break;
      case 'n': pieces.push_back({false, '\n'}); break;
      case 't': pieces.push_back({false, '\t'}); break;
      // A letter without a case of its own still takes its place as a field, so it cannot pass for
      // a separator byte.
      default: pieces.push_back({true, conversion}); break;
    }
  }
}

enum class DatePart { none, month, day, year };

DatePart datePartOf(char conversion) {
  switch (conversion) {
    case 'm': case 'b': case 'B': case 'h': return DatePart::month;
    case 'd': case 'e': return DatePart::day;
    case 'y': case 'Y': case 'C': case 'G': case 'g': return DatePart::year;
    default: return DatePart::none;
  }
}

// The AM/PM field `p` does not count, so in "%p %I:%M" the first two time fields are still hour
// and minute.
bool isTimePart(char conversion) {
  return std::string_view("HIklMS").find(conversion) != std::string_view::npos;
}

// A byte that can separate numeric fields: printable ASCII, neither a
// letter nor a digit nor a blank.
bool isSeparatorByte(char byte) {
  bool printable = byte > ' ' && byte < 0x7F;
  bool alphanumeric = isAsciiDigit(byte) || isAsciiLetter(byte);
  return printable && !alphanumeric;
}

// The literal byte between the first two fields that `counts` accepts, when
// exactly one such byte stands there.
template <typename Counts>
bool separatorBetweenFirstFields(const std::vector<Piece>& pieces, Counts counts, char& separator) {
  std::size_t first = pieces.size();
  std::size_t second = pieces.size();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!pieces[i].isField || !counts(pieces[i].value)) continue;
    if (first == pieces.size()) {
      first = i;
    } else {
      second = i;
      break;
    }
  }
  // Just one piece may lie between the fields: "%d.%m.%Y" gives '.', but "%d. %m. %Y" has two
  // bytes there and leaves `separator` untouched.
  if (second == pieces.size() || second != first + 2) return false;
  const Piece& between = pieces[first + 1];
  if (between.isField || !isSeparatorByte(between.value)) return false;
  separator = between.value;
  return true;
}

}  // namespace

CountrySettings countryFromFormats(std::string_view dateFormat, std::string_view timeFormat) {
  CountrySettings settings;

  std::vector<Piece> date;
  expandFormat(dateFormat, date);
  // Where the first field of each kind stands, -1 until one is seen; later repeats are ignored.
  int monthAt = -1, dayAt = -1, yearAt = -1;
  for (std::size_t i = 0; i < date.size(); ++i) {
    if (!date[i].isField) continue;
    int position = static_cast<int>(i);
    switch (datePartOf(date[i].value)) {
      case DatePart::month: if (monthAt < 0) monthAt = position; break;
      case DatePart::day: if (dayAt < 0) dayAt = position; break;
      case DatePart::year: if (yearAt < 0) yearAt = position; break;
      case DatePart::none: break;
    }
  }
  // "%d.%m.%Y" puts day, month and year at 0, 2 and 4, hence dayMonthYear. With a part absent, or
  // in an order not tested here, monthDayYear stays.
  if (monthAt >= 0 && dayAt >= 0 && yearAt >= 0) {
    if (dayAt < monthAt && monthAt < yearAt) settings.dateOrder = DateOrder::dayMonthYear;
    else if (yearAt < monthAt && monthAt < dayAt) settings.dateOrder = DateOrder::yearMonthDay;
  }
  // A false result needs no handling: dateSeparator then still holds its default.
  separatorBetweenFirstFields(
      date, [](char conversion) { return datePartOf(conversion) != DatePart::none; }, settings.dateSeparator);

  std::vector<Piece> time;
  expandFormat(timeFormat, time);
  separatorBetweenFirstFields(time, isTimePart, settings.timeSeparator);
  return settings;
}

}  // namespace ordeline
