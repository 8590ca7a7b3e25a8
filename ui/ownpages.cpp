/*
 * Keeps a stamp of size and modification time for files that views write, and deletes such a file
 * only while both still match. Both containers use full names as keys, so a relative and an
 * absolute path to one file meet in one entry. A name is in at most one of them.
 */
#include "ui/ownpages.h"

namespace fs = std::filesystem;

bool OwnPages::stampOf(const std::string& path, Stamp& stamp) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return false;
  stamp.size = fs::file_size(path, error);
  if (error) return false;
  stamp.modified = fs::last_write_time(path, error);
  return !error;
}

// The working directory may change between the writing and the deleting.
std::string OwnPages::fullName(const std::string& path) {
  std::error_code error;
  const fs::path full = fs::absolute(path, error);
  return error ? path : full.lexically_normal().string();
}

void OwnPages::removeIfUnchanged(const std::string& path, const Stamp& written) {
  Stamp now;
  std::error_code error;
  if (stampOf(path, now) && now == written) fs::remove(path, error);
}

void OwnPages::wrote(const std::string& path) {
  const std::string name = fullName(path);
  if (kept.contains(name)) return;
  Stamp stamp;
  if (stampOf(name, stamp))
    pages[name] = stamp;
  else
    pages.erase(name);
}

void OwnPages::keep(const std::string& path) {
  const std::string name = fullName(path);
  kept.insert(name);
  pages.erase(name);
}

void OwnPages::remove(const std::string& path) {
  const auto page = pages.find(fullName(path));
  if (page == pages.end()) return;
  // The name is passed as a reference into the map entry, so the entry must outlive this call.
  removeIfUnchanged(page->first, page->second);
  pages.erase(page);
}

void OwnPages::removeAll() {
  for (const auto& [name, stamp] : pages) removeIfUnchanged(name, stamp);
  pages.clear();
}
