// The pages the main window has written since it started, each as it was
// right after the writing: its full name, size and modification time. A page
// is deleted only while it still matches, so that a page the user has changed
// or replaced since, or a file of the same name made by someone else, is left
// alone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

class OwnPages {
 public:
  // Records the page at path as it is now, after this program wrote it.
  // Forgets the name when the file cannot be examined.
  void wrote(const std::string& path);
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
};
