#include "listing/gathering.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "host/host_name.h"
#include "host/local_time.h"
#include "text/sort_keys.h"
#include "text/ascii.h"

namespace ordeline {

namespace {


// Local time by the UTC offset of the moment's day, learnt once a day with
// two look-ups of the host's local time (a day whose offset changes is
// asked moment by moment): a listing's files have dates on a few thousand days at most.
constexpr std::int32_t offsetChanges = std::numeric_limits<std::int32_t>::min();

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// The slot of the memory of local time that a day is kept in.
std::atomic<std::uint64_t>& slotOfDay(LocalDays& days, std::int64_t day) {
  return days.known[static_cast<std::uint32_t>(day) % LocalDays::slots];
}

bool localTime(std::int64_t moment, LocalDays* cache, ListedFile& file) {
  if (cache == nullptr) {
    std::optional<LocalMoment> local = localMoment(moment);
    if (!local) return false;
    file.year = static_cast<std::uint8_t>((local->year % 100 + 100) % 100);
    file.month = static_cast<std::uint8_t>(local->month);
    file.day = static_cast<std::uint8_t>(local->day);
    file.hour = static_cast<std::uint8_t>(local->hour);
    file.minute = static_cast<std::uint8_t>(local->minute);
    return true;
  }
  std::int64_t day = floorDiv(moment, 86400);
  if (day <= std::numeric_limits<std::int32_t>::min() || day > std::numeric_limits<std::int32_t>::max()) {
    return localTime(moment, nullptr, file);
  }
  std::uint32_t dayBits = static_cast<std::uint32_t>(day);
  std::atomic<std::uint64_t>& slot = slotOfDay(*cache, day);
  std::uint64_t known = slot.load(std::memory_order_relaxed);
  if (static_cast<std::uint32_t>(known >> 32) != dayBits) {
    std::int64_t start = day * 86400, end = start + 86399;
    std::optional<LocalMoment> first = localMoment(start);
    if (!first) return false;
    std::optional<LocalMoment> last = localMoment(end);
    if (!last) return false;
    std::int32_t learnt = first->offsetSeconds == last->offsetSeconds ? first->offsetSeconds : offsetChanges;
    known = (std::uint64_t{dayBits} << 32) | static_cast<std::uint32_t>(learnt);
    slot.store(known, std::memory_order_relaxed);
  }
  std::int32_t offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(known));
  int year, month, dayOfMonth, hour, minute;
  if (offset == offsetChanges) {
    std::optional<LocalMoment> local = localMoment(moment);
    if (!local) return false;
    year = local->year, month = local->month, dayOfMonth = local->day;
    hour = local->hour, minute = local->minute;
  } else {
    std::int64_t local = static_cast<std::int64_t>(moment) + offset;
    std::int64_t localDay = floorDiv(local, 86400);
    std::int64_t seconds = local - localDay * 86400;
    std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{localDay}}};
    year = static_cast<int>(date.year()), month = static_cast<int>(static_cast<unsigned>(date.month()));
    dayOfMonth = static_cast<int>(static_cast<unsigned>(date.day()));
    hour = static_cast<int>(seconds / 3600), minute = static_cast<int>(seconds % 3600 / 60);
  }
  file.year = static_cast<std::uint8_t>((year % 100 + 100) % 100);
  file.month = static_cast<std::uint8_t>(month);
  file.day = static_cast<std::uint8_t>(dayOfMonth);
  file.hour = static_cast<std::uint8_t>(hour);
  file.minute = static_cast<std::uint8_t>(minute);
  return true;
}

// The facts of one file of an 8.3 name but its local time, unless DOS would
// not list it; gives the time of its last change, for localTime.
std::optional<std::int64_t> factsBeforeTime(ListedFile& file, const StatusAnswer& answer, std::string_view name) {
  if (answer.error) return std::nullopt;
  const FileStatus& status = answer.status;
  bool isFile = status.type == EntryType::regular;
  if (!isFile && status.type != EntryType::directory) return std::nullopt;
  file.isFile = isFile;
  file.size = isFile ? static_cast<std::uint64_t>(status.size) : 0;
  auto takeName = [&file](std::string_view shown) {
    file.nameLength = static_cast<std::uint8_t>(shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      char c = shown[i];
      file.name[i] = asciiUpper(c);
    }
  };
  // The listing shows the board's bytes of the name.
  if constexpr (hostNamesAreBoardNames) {
    takeName(name);
  } else {
    std::optional<std::string> boardName = boardNameOf(name);
    if (!boardName) return std::nullopt;
    takeName(*boardName);
  }
  return static_cast<std::int64_t>(status.modifiedSeconds);
}

// The facts of one file, unless DOS would not list it.
bool factsOf(ListedFile& file, const StatusAnswer& status, std::string_view name, LocalDays* days) {
  if (!hasDosName(name)) return false;
  std::optional<std::int64_t> changed = factsBeforeTime(file, status, name);
  // The host reads the time zone once, on its first use: a run does not
  // look at /etc/localtime again for every listing.
  return changed && localTime(*changed, days, file);
}

// Whether a name that DOS cannot see is a regular file's; its size then
// goes to `file`.
bool isHostOnlyFile(ListedFile& file, const StatusAnswer& answer) {
  if (answer.error || answer.status.type != EntryType::regular) return false;
  file.size = static_cast<std::uint64_t>(answer.status.size);
  return true;
}

// What listedFiles makes of each name: not shown, a file or folder of the
// listing, or a HostOnlyFile kept apart from it.
enum Shown : unsigned char { notShown = 0, shownListed = 1, shownApart = 2 };

// What a listing orders a name by: its board name upper-cased, where it has
// one (a host whose names are not the board's bytes orders them otherwise).
std::string listingKey(std::string_view hostName) {
  if constexpr (!hostNamesAreBoardNames) {
    if (std::optional<std::string> boardName = boardNameOf(hostName)) return upperAscii(*boardName);
  }
  return upperAscii(hostName);
}

bool isAscii(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

ListingNames listingNames(DosPaths& paths, const HostPath& hostDir) {
  const NameList& names = paths.namesIn(hostDir);
  const std::vector<std::uint32_t>& inodes = paths.inodesIn(hostDir);
  ListingNames listed;
  bool inOrder = true;
  for (std::size_t i = 0; i < names.size() && inOrder; ++i) {
    inOrder = !hasAsciiLower(names[i]) && (hostNamesAreBoardNames || isAscii(names[i]));
  }
  // Names without a small letter are in upper-cased byte order already.
  if (inOrder) {
    listed.names = names;
    listed.inodes = inodes;
    return listed;
  }
  std::vector<std::uint32_t> order(names.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // Stable: among names equal when upper-cased, the first in byte order stays.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return listingKey(names[a]) < listingKey(names[b]); });
  std::string last;
  for (std::size_t k = 0; k < order.size(); ++k) {
    std::string key = listingKey(names[order[k]]);
    bool twin = k > 0 && key == last && hasDosName(names[order[k]]);
    if (twin) continue;
    listed.names.add(names[order[k]]);
    listed.inodes.push_back(inodes[order[k]]);
    // Keys of host names and of board names may meet: only a DOS name
    // hides its twins.
    if (hostNamesAreBoardNames || hasDosName(names[order[k]])) last = std::move(key);
  }
  return listed;
}

std::vector<ListedFile> listedFiles(Disk& disk, const HostPath& hostDir, const ListingNames& listed,
                                    LocalDays* localDays, std::vector<HostOnlyFile>* hostOnly) {
  const NameList& names = listed.names;
  // Each file is looked up from the directory, not along its whole path,
  // and in the order of the inodes rather than of the names.
  File directory = disk.openDirectory(hostDir).file;
  std::vector<std::uint32_t> order(names.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  if (listed.inodes.size() == names.size()) {
    sortByKey(order, [&](std::uint32_t i) { return listed.inodes[i]; });
  }
  std::vector<ListedFile> files(names.size());
  std::vector<unsigned char> shown(names.size());
  auto statRange = [&](std::size_t from, std::size_t to, LocalDays* days) {
    std::string name;
    // A file's local time is made after the next file's stat: its day's
    // slot, asked of the memory meanwhile, is then at hand.
    constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t waiting = none;
    std::int64_t waitingTime = 0;
    for (std::size_t k = from; k < to; ++k) {
      std::uint32_t i = order[k];
      // In inode order the names and facts are taken all over their
      // buffers: the next one's are asked of the memory during this stat.
      if (k + 2 < to) names.prefetch(order[k + 2]);
      if (k + 1 < to) {
        __builtin_prefetch(names[order[k + 1]].data());
        __builtin_prefetch(&files[order[k + 1]], 1);
      }
      // Asked of the directory where it opened, along the whole path where not.
      auto statusNow = [&] {
        if (directory.isOpen()) {
          name.assign(names[i]);
          return disk.statusIn(directory, name);
        }
        return disk.status(joinedPath(hostDir, names[i]));
      };
      bool dosName = hasDosName(names[i]);
      std::optional<std::int64_t> changed;
      if (dosName) changed = factsBeforeTime(files[i], statusNow(), names[i]);
      if (changed && days != nullptr) __builtin_prefetch(&slotOfDay(*days, floorDiv(*changed, 86400)));
      if (waiting != none) shown[waiting] = localTime(waitingTime, days, files[waiting]) ? shownListed : notShown;
      waiting = none;
      if (changed) {
        waiting = i;
        waitingTime = *changed;
      } else {
        // Only names DOS cannot see cost a stat beyond the listing's own.
        bool noted = !dosName && hostOnly != nullptr && isHostOnlyFile(files[i], statusNow());
        shown[i] = noted ? shownApart : notShown;
      }
    }
    if (waiting != none) shown[waiting] = localTime(waitingTime, days, files[waiting]) ? shownListed : notShown;
  };
  // A directory of many thousand files is taken in parts side by side:
  // the run waits for its listing, and the stat calls do not get dearer.
  // (The cores are asked only then: the host reads a file to say.)
  constexpr std::size_t part = 8192;
  std::size_t parts = 1;
  if (order.size() > part) {
    parts = std::min<std::size_t>({4, std::max(1u, std::thread::hardware_concurrency()), (order.size() + part - 1) / part});
  }
  std::vector<std::thread> helpers;
  std::size_t done = parts <= 1 ? order.size() : order.size() / parts;
  for (std::size_t p = 1; p < parts; ++p) {
    std::size_t from = order.size() * p / parts, to = order.size() * (p + 1) / parts;
    try {
      // Helpers share the memory of local time and allocate nothing: a
      // thread that allocates gets an arena of its own.
      helpers.emplace_back(statRange, from, to, localDays);
    } catch (const std::system_error&) {
      statRange(from, to, localDays);  // no thread to be had: this one takes the part
    }
  }
  statRange(0, done, localDays);
  for (std::thread& helper : helpers) helper.join();
  if (directory.isOpen()) disk.close(directory);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (shown[i] == shownApart) hostOnly->push_back({std::string(names[i]), files[i].size});
    if (shown[i] != shownListed) continue;
    if (kept != i) files[kept] = files[i];
    ++kept;
  }
  files.resize(kept);
  files.shrink_to_fit();
  return files;
}

bool addListedFile(Disk& disk, std::vector<ListedFile>& files, const HostPath& path, std::string_view name) {
  ListedFile file;
  if (!factsOf(file, disk.status(path), name, nullptr)) return false;
  files.push_back(file);
  return true;
}

void DirectoryGathering::serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return pending_ || stopping_; });
    if (stopping_) return;
    lock.unlock();
    std::vector<ListedFile> files;
    std::vector<HostOnlyFile> hostOnly;
    bool failed = false;
    try {
      files = listedFiles(disk_, hostDir_, names_, &localDays_, &hostOnly);
    } catch (...) {
      failed = true;
    }
    lock.lock();
    files_ = std::move(files);
    hostOnly_ = std::move(hostOnly);
    failed_ = failed;
    names_ = ListingNames();
    pending_ = false;
    changed_.notify_all();
  }
}

void DirectoryGathering::wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return !pending_; });
}

DirectoryGathering::~DirectoryGathering() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void DirectoryGathering::start(DosPaths& paths, std::string_view dosDirectory, DateOrder dateOrder) noexcept {
  try {
    wait();
    hostDir_.clear();
    files_.clear();
    hostOnly_.clear();
    HostPath hostDir = paths.findExisting(dosDirectory);
    if (paths.kindOf(hostDir) != DosPaths::EntryKind::directory) return;
    ListingNames names = listingNames(paths, hostDir);
    std::optional<std::uint64_t> version = paths.versionOf(hostDir);
    if (!version) return;
    if (!worker_.joinable()) worker_ = std::thread([this] { serve(); });
    {
      std::lock_guard<std::mutex> lock(mutex_);
      dosDirectory_ = std::string(dosDirectory);
      dateOrder_ = dateOrder;
      hostDir_ = hostDir;
      version_ = *version;
      names_ = std::move(names);
      disk_ = paths.disk();
      failed_ = false;
      pending_ = true;
    }
    changed_.notify_all();
  } catch (...) {
    // Without it the listing gathers the facts itself.
    std::lock_guard<std::mutex> lock(mutex_);
    hostDir_.clear();
  }
}

std::optional<std::vector<ListedFile>> DirectoryGathering::take(DosPaths& paths, const HostPath& hostDir,
                                                                DateOrder dateOrder,
                                                                std::vector<HostOnlyFile>* hostOnly) {
  wait();
  if (hostDir_.empty() || hostDir_ != hostDir || dateOrder_ != dateOrder) return std::nullopt;
  std::optional<std::uint64_t> version = paths.versionOf(hostDir);
  if (failed_ || version != version_) return std::nullopt;
  hostDir_.clear();
  if (hostOnly != nullptr) *hostOnly = std::move(hostOnly_);
  return std::move(files_);
}

}  // namespace ordeline
