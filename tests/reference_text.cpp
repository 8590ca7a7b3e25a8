/*
 * Turns bytes into code points and compares or classifies them by a case table and a letter table
 * built from the Unicode data files. Folding takes one code point after another from the decoder
 * and looks each up in the case table; the letter and case tests are single lookups. The tables
 * are the only shared state: the first lookup loads them, they stay constant afterwards, and
 * loading throws when a file cannot be read or the case table has an unexpected size. Decoding and
 * encoding need no tables, and the decoder flag belongs to the caller.
 */
#include "tests/reference_text.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

namespace iterlex::reference {

namespace {

// One code point of the case table.
struct CaseEntry {
  int32_t fold = 0;                // simple folding
  // Equal to the code point itself for a capital, which is what isUpperCase tests.
  int32_t upper = 0;               // capital partner, 0 for none
  std::vector<int32_t> fullFold;   // full folding, when longer than one code point
};

struct Tables {
  std::map<int32_t, CaseEntry> cases;
  // Indexed by code point, up to 0x10FFFF.
  std::vector<bool> letters = std::vector<bool>(0x110000, false);
};

// Splits a line at semicolons and trims spaces. An empty field is kept as "" so that the later
// ones keep their index; an empty one after the last semicolon is not returned, which is why load
// asks for 13 fields and no more.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, ';');) {
    const size_t first = field.find_first_not_of(' ');
    const size_t last = field.find_last_not_of(' ');
    out.push_back(first == std::string::npos ? "" : field.substr(first, last - first + 1));
  }
  return out;
}

int32_t hex(const std::string& text) { return static_cast<int32_t>(std::stol(text, nullptr, 16)); }

std::vector<int32_t> hexList(const std::string& text) {
  std::vector<int32_t> out;
  std::istringstream in(text);
  for (std::string word; in >> word;) out.push_back(hex(word));
  return out;
}

std::ifstream open(const char* name) {
  std::ifstream in(std::string(ITERLEX_UCD_DIR) + "/" + name);
  if (!in) throw std::runtime_error(std::string("reference: cannot read ") + ITERLEX_UCD_DIR + "/" + name);
  return in;
}

Tables load() {
  Tables t;

  // Letters (categories Lu, Ll, Lt, Lm, Lo) and simple upper-case mappings.
  std::map<int32_t, int32_t> simpleUpper;
  {
    std::ifstream in = open("UnicodeData.txt");
    int32_t rangeFirst = -1;
    for (std::string line; std::getline(in, line);) {
      const std::vector<std::string> f = fields(line);
      if (f.size() < 13) continue;
      const int32_t c = hex(f[0]);
      const bool letter = f[2].size() == 2 && f[2][0] == 'L' && std::string("ultmo").find(f[2][1]) != std::string::npos;
      // A large block is given by two lines, its first and its last code point. The first line
      // just stores the start; the last one fills the whole range, or code points such as 0x4E01
      // would not count as letters.
      if (f[1].ends_with(", First>")) {
        rangeFirst = c;
        continue;
      }
      const int32_t from = f[1].ends_with(", Last>") ? rangeFirst : c;
      for (int32_t x = from; x <= c; ++x) t.letters[x] = letter;
      if (!f[12].empty()) simpleUpper[c] = hex(f[12]);
    }
  }

  // The case folding data.
  std::map<int32_t, int32_t> simple, turkic;
  std::map<int32_t, std::vector<int32_t>> full;
  // Code points that get an entry. Zero is among them and counts towards the size checked at the
  // end.
  std::set<int32_t> listed = {0};
  {
    std::ifstream in = open("CaseFolding.txt");
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      const std::vector<std::string> f = fields(line);
      const int32_t c = hex(f[0]);
      const std::vector<int32_t> to = hexList(f[2]);
      listed.insert(c);
      // A full folding is kept apart, so a code point can have both a simple and a full one.
      if (f[1] == "F") {
        full[c] = to;
        continue;
      }
      (f[1] == "T" ? turkic : simple)[c] = to.at(0);
      // The target needs an entry of its own, or isLowerCase would not find the small letter.
      listed.insert(to.at(0));
    }
  }
  // These lose their entry but remain folding targets: 0x01A6 still folds to 0x0280, which then
  // passes through folding unchanged and is neither capital nor small.
  for (int32_t c : {0x0280, 0x03D9, 0x03DB, 0x03DD, 0x03DF, 0x03E1, 0x04CF, 0x2184}) listed.erase(c);
  for (int32_t c = 0x2170; c <= 0x217F; ++c) listed.erase(c);

  // Code points that fold to another but are no capital of a listed letter.
  std::set<int32_t> noCapital = {0x00B5, 0x017F, 0x01A6, 0x0345, 0x03C2, 0x03D0, 0x03D1, 0x03D5,
                                 0x03D6, 0x03D8, 0x03DA, 0x03DC, 0x03DE, 0x03E0, 0x03F0, 0x03F1,
                                 0x03F5, 0x04C0, 0x1E9B, 0x1FBE, 0x2126, 0x212A, 0x212B, 0x2183};
  for (int32_t c = 0x2160; c <= 0x216F; ++c) noCapital.insert(c);

  size_t fullFolds = 0;
  for (int32_t c : listed) {
    CaseEntry e;
    e.fold = simple.count(c) ? simple[c] : turkic.count(c) ? turkic[c] : c;
    // A folds to a, so its capital partner is A itself; a folds to itself and takes A from
    // simpleUpper, which must be complete by now.
    if (e.fold != c)
      e.upper = noCapital.count(c) ? 0 : c;
    else
      e.upper = simpleUpper.count(c) ? simpleUpper[c] : 0;
    if (full.count(c) && full[c].size() > 1) {
      e.fullFold = full[c];
      ++fullFolds;
    }
    t.cases[c] = e;
  }
  // The table the rules describe: guards against misreading the files.
  if (t.cases.size() != 2087 || fullFolds != 104 || noCapital.size() != 40)
    throw std::runtime_error("reference: the case table does not have the expected size");
  return t;
}

// Loads on the first call. When load throws, the static stays uninitialised and the next call
// tries again.
const Tables& tables() {
  static const Tables t = load();
  return t;
}

// Null for a code point without an entry. The pointer stays valid because the map does not change
// after loading.
const CaseEntry* caseEntry(int32_t c) {
  const auto& cases = tables().cases;
  const auto it = cases.find(c);
  return it == cases.end() ? nullptr : &it->second;
}

}  // namespace

int32_t nextCodePoint(const char*& cursor, bool& utf8) {
  const auto byte = [&](int i) { return static_cast<unsigned char>(cursor[i]); };
  const uint32_t lead = byte(0);
  if (lead == 0) {
    // The cursor now stands past the terminator, so a caller must stop at 0.
    ++cursor;
    return 0;
  }
  // ASCII, but also a stray continuation byte, which leaves the flag alone.
  if (lead < 0xC0) {
    ++cursor;
    return static_cast<int32_t>(lead);
  }
  bool valid = lead < 0xFE;
  int length = 2;  // 1 plus the 1 bits after the top bit
  // Lead E9 (1110 1001) has bit 0x20 set and bit 0x10 clear, so the length is 3; the mask 0x7F >>
  // 3 then keeps its low four bits.
  for (uint32_t bit = 0x20; valid && (lead & bit); bit >>= 1) ++length;
  uint32_t value = lead & (0x7Fu >> length);
  // Stops at the first byte that is no continuation byte. The terminating NUL is none, so a
  // sequence cut short is not read beyond the end of the text.
  for (int i = 1; valid && i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80)
      valid = false;
    else
      value = value << 6 | (byte(i) & 0x3F);
  }
  // Refuses ASCII values written in several bytes, such as C1 81 for 0x41.
  if (valid && value > 0x7F) {
    cursor += length;
    return static_cast<int32_t>(value);
  }
  utf8 = false;
  // Just the lead byte is consumed, so the bytes after it are decoded afresh.
  ++cursor;
  return static_cast<int32_t>(lead);
}

int32_t firstCodePoint(const char* text, bool& utf8) {
  if (!utf8) return static_cast<unsigned char>(text[0]);
  return nextCodePoint(text, utf8);
}

std::string encodeUtf8(int32_t c) {
  const auto u = static_cast<uint32_t>(c);
  std::string out;
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | u >> 6);
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | u >> 12);
    out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    // The mask keeps one byte for values beyond Unicode; from 0x400000 on, high bits are lost.
    out += static_cast<char>((0xF0 | u >> 18) & 0xFF);
    out += static_cast<char>(0x80 | (u >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
  return out;
}

std::vector<int32_t> foldedCodePoints(const char* text) {
  std::vector<int32_t> out;
  bool utf8 = true;
  for (;;) {
    int32_t c;
    // The flag has to be tested here because nextCodePoint would try UTF-8 again. In E9 C3 A9 the
    // first byte is invalid, so C3 and A9 are then read singly, giving E9, E3, A9 after folding.
    if (utf8) {
      c = nextCodePoint(text, utf8);
    } else {
      c = static_cast<unsigned char>(*text);
      ++text;
    }
    if (c == 0) return out;
    const CaseEntry* e = caseEntry(c);
    if (!e)
      out.push_back(c);
    else if (!e->fullFold.empty())
      out.insert(out.end(), e->fullFold.begin(), e->fullFold.end());
    else
      out.push_back(e->fold);
  }
}

// The bounds come first, since vector indexing does not check them.
bool isLetter(int32_t c) { return c > 0 && c < 0x110000 && tables().letters[c]; }

bool isUpperCase(int32_t c) {
  const CaseEntry* e = caseEntry(c);
  return e && e->upper == c;
}

// Requires an entry: digits also fold to themselves but have none.
bool isLowerCase(int32_t c) {
  const CaseEntry* e = caseEntry(c);
  return e && e->fold == c;
}

}  // namespace iterlex::reference
