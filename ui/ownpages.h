// The pages the main window's views have written since it started, each as it
// was right after the writing: its full name, size and modification time. A
// page is deleted only while it still matches, so that a page the user has
// changed or replaced since, or a file of the same name made by someone else,
// is left alone. A page that a run wrote is a result and is never deleted,
// even when a view writes it again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>

class OwnPages {
 public:
  // Records the page at path as it is now, after a view of this program wrote
  // it. Forgets the name when the file cannot be examined; ignores a page that
  // a run wrote.
  void wrote(const std::string& path);
  // A run wrote the page at path: it stays, whatever view writes it again.
  void keep(const std::string& path);
  // Deletes the page at path when it is recorded and unchanged since, and
  // forgets it either way.
  void remove(const std::string& path);
  // Deletes every recorded page that is unchanged, and forgets them all.
  void removeAll();

 private:
  struct Stamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;
    bool operator==(const Stamp&) const = default;
  };
  static bool stampOf(const std::string& path, Stamp& stamp);
  static std::string fullName(const std::string& path);
  static void removeIfUnchanged(const std::string& path, const Stamp& written);

  std::map<std::string, Stamp> pages;  // by full name
  std::set<std::string> kept;          // by full name
};
