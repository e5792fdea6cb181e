#include "text/date_reading.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "text/failure.h"
#include "text/ascii.h"

namespace ordeline {

namespace {

// A date column longer than this is hand-edited noise; the rest is ignored.
constexpr std::size_t lookedAtBytes = 129;
constexpr std::size_t mostTokens = 7;

enum class TokenKind { number, month, meridiem };
enum class Separator { none, blank, date, time, list };

struct Token {
  TokenKind kind = TokenKind::number;
  unsigned value = 0;  // the number, or the month 1 to 12
  Separator after = Separator::none;
};

// `word` is the beginning of `name` (lower case), in any case.
bool beginsName(std::string_view word, std::string_view name) {
  if (word.size() > name.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (asciiLower(word[i]) != name[i]) return false;
  }
  return true;
}

constexpr std::array<std::string_view, 7> weekdayNames = {"sunday", "monday", "tuesday", "wednesday",
                                                          "thursday", "friday", "saturday"};
constexpr std::array<std::string_view, 12> monthNames = {"january", "february", "march",     "april",
                                                         "may",     "june",     "july",      "august",
                                                         "september", "october", "november", "december"};

bool isWeekdayWord(std::string_view word) {
  if (word.size() < 3) return false;
  for (std::string_view name : weekdayNames) {
    if (beginsName(word, name)) return true;
  }
  return false;
}

// 1 to 12, or 0 when `word` names no month.
unsigned monthOfWord(std::string_view word) {
  if (word.size() < 3) return 0;
  for (std::size_t i = 0; i < monthNames.size(); ++i) {
    if (beginsName(word, monthNames[i])) return static_cast<unsigned>(i + 1);
  }
  return 0;
}

bool isMeridiemWord(std::string_view word) { return beginsName(word, "am") || beginsName(word, "pm"); }

// A row of at most mostTokens tokens, held in place: every entry's date is read.
struct TokenRow {
  std::array<Token, mostTokens> items;
  std::size_t count = 0;
  bool empty() const { return count == 0; }
  std::size_t size() const { return count; }
  const Token& back() const { return items[count - 1]; }
  void push_back(const Token& token) { items[count++] = token; }
  std::span<const Token> all() const { return std::span<const Token>(items.data(), count); }
};

// The row of tokens of `text`, each with the separator after it; nothing
// when the text breaks the token rules.
std::optional<TokenRow> tokensOf(std::string_view text, const CountrySettings& country) {
  TokenRow tokens;
  bool monthSeen = false;
  std::size_t at = 0;
  while (true) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at == text.size()) break;
    Token token;
    if (isAsciiDigit(text[at])) {
      // Digit runs wrap at 16 bits, so 65541 counts as 5.
      std::uint16_t value = 0;
      for (; at < text.size() && isAsciiDigit(text[at]); ++at) {
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(text[at] - '0'));
      }
      token.value = value;
    } else if (isAsciiLetter(text[at])) {
      std::size_t start = at;
      while (at < text.size() && isAsciiLetter(text[at])) ++at;
      std::string_view word = text.substr(start, at - start);
      if (isWeekdayWord(word)) continue;  // the blanks after it go at the top of the loop
      if (unsigned month = monthOfWord(word)) {
        if (monthSeen) return std::nullopt;
        monthSeen = true;
        token.kind = TokenKind::month;
        token.value = month;
      } else if (isMeridiemWord(word)) {
        token.kind = TokenKind::meridiem;
      } else {
        return std::nullopt;
      }
    } else {
      return std::nullopt;
    }
    if (tokens.size() == mostTokens) return std::nullopt;

    std::size_t tokenEnd = at;
    while (at < text.size() && text[at] == ' ') ++at;
    if (at == text.size() || isAsciiDigit(text[at]) || isAsciiLetter(text[at])) {
      token.after = at > tokenEnd ? Separator::blank : Separator::none;
    } else {
      char byte = text[at];
      if (byte == '-' || byte == '/' || byte == '.' || byte == country.dateSeparator) {
        token.after = Separator::date;
        ++at;
      } else if (byte == ':' || byte == country.timeSeparator) {
        token.after = Separator::time;
        ++at;
      } else if (byte == ',' && at + 1 < text.size() && text[at + 1] == ' ') {
        token.after = Separator::list;
        at += 2;
      } else {
        return std::nullopt;
      }
    }
    tokens.push_back(token);
  }
  return tokens;
}

// From the hour to the end: two or three numbers joined by time
// separators, then perhaps an AM/PM word. The values are not checked: the
// time of day never changes the day number.
bool isTimeOfDay(std::span<const Token> tokens) {
  std::size_t numbers = 0;
  std::size_t at = 0;
  while (true) {
    if (at == tokens.size() || tokens[at].kind != TokenKind::number) return false;
    ++numbers;
    if (tokens[at].after != Separator::time) break;
    ++at;
  }
  if (numbers > 3) return false;
  if (tokens[at].after != Separator::none && tokens[at].after != Separator::blank) return false;
  ++at;
  if (at < tokens.size() && tokens[at].kind == TokenKind::meridiem) ++at;
  return at == tokens.size();
}

int fullYear(unsigned writtenYear) {
  int year = static_cast<int>(writtenYear);
  if (year >= 80 && year <= 99) return 1900 + year;
  if (year <= 79) return 2000 + year;
  return year;
}

std::optional<std::chrono::year_month_day> calendarDate(int year, unsigned month, unsigned day) {
  if (year < 1753 || year > 2078 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
  if (!date.ok()) return std::nullopt;
  return date;
}

bool isNumber(const Token& token) { return token.kind == TokenKind::number; }
bool isMonth(const Token& token) { return token.kind == TokenKind::month; }

// The separators that may join a month word and a number.
bool joinsMonthWord(Separator separator) {
  return separator == Separator::none || separator == Separator::blank || separator == Separator::date;
}

// Two numbers: first try the current year, then read the pair as month
// and year (year and month for year-first countries) on day 1.
std::optional<std::chrono::year_month_day> twoNumberDate(unsigned first, unsigned second, DateOrder dateOrder,
                                                         int currentYear) {
  switch (dateOrder) {
    case DateOrder::dayMonthYear:
      if (auto date = calendarDate(currentYear, second, first)) return date;
      return calendarDate(fullYear(second), first, 1);
    case DateOrder::yearMonthDay:
      if (auto date = calendarDate(currentYear, first, second)) return date;
      return calendarDate(fullYear(first), second, 1);
    default:
      if (auto date = calendarDate(currentYear, first, second)) return date;
      return calendarDate(fullYear(second), first, 1);
  }
}

std::optional<std::chrono::year_month_day> dateOf(std::span<const Token> tokens, DateOrder dateOrder, int currentYear) {
  if (tokens.size() == 2) {
    const Token& a = tokens[0];
    const Token& b = tokens[1];
    if (isNumber(a) && isNumber(b)) {
      if (a.after != Separator::date) return std::nullopt;
      return twoNumberDate(a.value, b.value, dateOrder, currentYear);
    }
    if (isMonth(a) && isNumber(b) && joinsMonthWord(a.after)) return calendarDate(fullYear(b.value), a.value, 1);
    if (isNumber(a) && isMonth(b) && joinsMonthWord(a.after)) return calendarDate(currentYear, b.value, a.value);
    return std::nullopt;
  }
  if (tokens.size() == 3) {
    const Token& a = tokens[0];
    const Token& b = tokens[1];
    const Token& c = tokens[2];
    if (isNumber(a) && isNumber(b) && isNumber(c)) {
      if (a.after != Separator::date || b.after != Separator::date) return std::nullopt;
      switch (dateOrder) {
        case DateOrder::dayMonthYear: return calendarDate(fullYear(c.value), b.value, a.value);
        case DateOrder::yearMonthDay: return calendarDate(fullYear(a.value), b.value, c.value);
        default: return calendarDate(fullYear(c.value), a.value, b.value);
      }
    }
    if (isNumber(a) && isMonth(b) && isNumber(c) && joinsMonthWord(a.after) && joinsMonthWord(b.after)) {
      return calendarDate(fullYear(c.value), b.value, a.value);
    }
    // "May 31, 1994": the comma keeps day and year apart.
    bool listed = a.after == Separator::list || b.after == Separator::list;
    bool dayEnds = b.after == Separator::list || b.after == Separator::date;
    if (isMonth(a) && isNumber(b) && isNumber(c) && listed && dayEnds) {
      return calendarDate(fullYear(c.value), a.value, b.value);
    }
  }
  return std::nullopt;
}

// Whether the token rules read `byte` after a number as a date separator.
bool isDateSeparator(char byte, const CountrySettings& country) {
  if (isAsciiDigit(byte) || isAsciiLetter(byte) || byte == ' ') return false;
  return byte == '-' || byte == '/' || byte == '.' || byte == country.dateSeparator;
}

// "nn-nn-nn", the form of nearly every list entry's date, read without the
// token row; what the whole grammar reads it as.
std::optional<std::optional<int>> commonFormDayNumber(std::string_view text, const CountrySettings& country) {
  if (text.size() != 8 || !isDateSeparator(text[2], country) || !isDateSeparator(text[5], country)) return std::nullopt;
  unsigned values[3];
  for (int i = 0; i < 3; ++i) {
    char tens = text[static_cast<std::size_t>(3 * i)];
    char ones = text[static_cast<std::size_t>(3 * i + 1)];
    if (!isAsciiDigit(tens) || !isAsciiDigit(ones)) return std::nullopt;
    values[i] = static_cast<unsigned>((tens - '0') * 10 + (ones - '0'));
  }
  std::optional<std::chrono::year_month_day> date;
  switch (country.dateOrder) {
    case DateOrder::dayMonthYear: date = calendarDate(fullYear(values[2]), values[1], values[0]); break;
    case DateOrder::yearMonthDay: date = calendarDate(fullYear(values[0]), values[1], values[2]); break;
    default: date = calendarDate(fullYear(values[2]), values[0], values[1]); break;
  }
  // The common form, yet no date: an empty day made in place.
  if (!date) return std::optional<std::optional<int>>(std::in_place);
  return std::optional<int>(dayNumber(*date));
}

std::optional<int> readableDayNumber(std::string_view text, const CountrySettings& country, int currentYear) {
  if (std::optional<std::optional<int>> common = commonFormDayNumber(text, country)) return *common;
  std::optional<TokenRow> tokens = tokensOf(text.substr(0, lookedAtBytes), country);
  if (!tokens || tokens->empty()) return std::nullopt;
  Separator last = tokens->back().after;
  if (last != Separator::none && last != Separator::blank) return std::nullopt;

  std::span<const Token> all = tokens->all();
  std::size_t hour = 0;
  while (hour < all.size() && all[hour].after != Separator::time) ++hour;
  if (hour < all.size()) {
    if (!isTimeOfDay(all.subspan(hour))) return std::nullopt;
    if (hour == 0) return 0;
    if (all[hour - 1].after != Separator::blank) return std::nullopt;
  }

  std::optional<std::chrono::year_month_day> date = dateOf(all.first(hour), country.dateOrder, currentYear);
  if (!date) return std::nullopt;
  return dayNumber(*date);
}

}  // namespace

int dayNumber(std::chrono::year_month_day date) {
  using namespace std::chrono;
  constexpr sys_days dayZero{year{1899} / December / 30};
  return static_cast<int>((sys_days{date} - dayZero).count());
}

int readDayNumber(std::string_view text, const CountrySettings& country, std::chrono::year currentYear) {
  std::optional<int> day = readableDayNumber(text, country, static_cast<int>(currentYear));
  if (!day) throw Failure("unreadable date: " + std::string(text));
  return *day;
}

std::optional<int> dayNumberOf(std::string_view text, const CountrySettings& country, std::chrono::year currentYear) {
  return readableDayNumber(text, country, static_cast<int>(currentYear));
}

}  // namespace ordeline
