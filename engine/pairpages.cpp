/*
 * Turns the outcome of a two-file run into XHTML. writePairPage runs the pair again, passagesOf
 * collects the claimed stretches of tokens from the global corpus, partnersOf matches them between
 * the files by their words, and writeColumn walks each text once, opening and closing a highlight
 * at the passage offsets. The corpus is shared state, so passages must be collected after the run
 * and before the scope that keeps the earlier state aside ends. writePairIndex needs no run: it
 * selects and sorts the pairs of a finished table and links them by pairPageName.
 */
#include "engine/pairpages.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

#include "engine/corpus.h"
#include "engine/utf8func.h"

namespace iterlex {

namespace {

// ---- Text as UTF-8 XHTML ---------------------------------------------------------

// Writes the characters of one file's text as escaped UTF-8.
class TextWriter {
 public:
  // The conversion leaves valid UTF-8 as it is, so a difference means that the whole text is taken
  // as Latin-1. Only a view is kept: the bytes must outlive the writer.
  TextWriter(std::FILE* out, std::string_view bytes) : out(out), bytes(bytes), latin1(asUtf8(bytes, false) != bytes) {}

  // Writes the characters that begin before offset, from where the last call stopped.
  void copyTo(size_t offset) {
    // An offset past the end stops at the end. One behind the last stop writes nothing, and one
    // inside a multi-byte character still writes that character whole.
    offset = std::min(offset, bytes.size());
    while (at < offset) at += writeCharacter(at);
  }

 private:
  // Writes the character that begins at byte i and returns how many source bytes it took, not how
  // many went out: in Latin-1 text the byte 0xE9 returns 1 although two bytes, C3 A9, are written.
  size_t writeCharacter(size_t i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    size_t length = 1;
    int32_t c = lead;
    if (!latin1 && lead >= 0x80) {
      length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      // The shifted mask keeps the value bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three
      // or four bytes. E2 82 AC gives 2, then 0x82, then 0x20AC. Reading the following bytes
      // relies on the constructor having found the text to be valid UTF-8.
      c = lead & (0x3F >> (length - 1));
      for (size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    }
    switch (c) {
      case '&': std::fputs("&amp;", out); return length;
      case '<': std::fputs("&lt;", out); return length;
      case '>': std::fputs("&gt;", out); return length;
      default: break;
    }
    // U+FFFE and U+FFFF can be told only from the decoded value. A replaced character still
    // returns its full length, so the next one starts in the right place.
    const bool xmlCharacter = (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') && c != 0xFFFE && c != 0xFFFF;
    if (!xmlCharacter) {
      std::fputs("\xEF\xBF\xBD", out);
    } else if (latin1) {
      char encoded[4];
      std::fwrite(encoded, 1, static_cast<size_t>(utf8Encode(c, encoded, sizeof encoded)), out);
    } else {
      std::fwrite(bytes.data() + i, 1, length, out);
    }
    return length;
  }

  std::FILE* out;
  std::string_view bytes;
  bool latin1;
  size_t at = 0;
};

// The name is converted first, so the writer gets UTF-8; the local string keeps those bytes alive
// for the writer's view.
void writeName(std::FILE* out, const std::string& name) {
  const std::string text = asUtf8(name, false);
  TextWriter(out, text).copyTo(text.size());
}

// The title goes out as it stands, so the caller must have escaped it. It is not used as a format,
// so it may hold percent signs, as the titles of pair pages do.
void writeHead(std::FILE* out, const std::string& title) {
  std::fputs(
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
      "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
      "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
      "<head>\n<title>",
      out);
  std::fputs(title.c_str(), out);
  std::fputs(
      "</title>\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/>\n"
      "<style type=\"text/css\">\n"
      "body { font-family: sans-serif; margin: 1em; }\n"
      "table.texts { width: 100%; table-layout: fixed; border-collapse: collapse; }\n"
      "table.texts th { text-align: left; padding: 0.3em 0.8em; border-bottom: 1px solid Gray; }\n"
      "td.text { vertical-align: top; padding: 0.5em 0.8em; white-space: pre-wrap; font-family: serif; "
      "overflow-wrap: break-word; }\n"
      "td.text + td.text { border-left: 1px solid Gray; }\n"
      ".shared { background-color: Silver; color: inherit; text-decoration: none; }\n"
      ".shared:target { background-color: Yellow; }\n"
      "table.pairs td { padding: 0.1em 0.8em; }\n"
      "table.pairs td.number { text-align: right; }\n"
      "</style></head>\n"
      "<body>\n",
      out);
}

void writeEnd(std::FILE* out) { std::fputs("</body>\n</html>\n", out); }

// A title may only hold text: the names, escaped, in a string.
std::string escapedName(const std::string& name) {
  // Stricter than TextWriter: tabs and line breaks become U+FFFD as well. Bytes from 0x80 up
  // belong to UTF-8 sequences and pass unchanged.
  std::string escaped;
  for (const char c : asUtf8(name, false)) {
    if (c == '&') escaped += "&amp;";
    else if (c == '<') escaped += "&lt;";
    else if (c == '>') escaped += "&gt;";
    else if (static_cast<unsigned char>(c) < 0x20) escaped += "\xEF\xBF\xBD";
    else escaped += c;
  }
  return escaped;
}

// ---- The shared passages -----------------------------------------------------------

// One highlighted passage of a file: a claimed occurrence, from the start of
// its first token to the end of its last one (offsets in the file).
struct Passage {
  // The end is exclusive: writeColumn hands it to copyTo, which writes the characters that begin
  // before it.
  size_t from = 0, to = 0;
  std::vector<uint32_t> words;  // its word types: which phrase it is
};

// The claimed occurrences of file f as the final marking of the pair's run
// left them. An occurrence cut off at the file's start or end (one that runs
// across the border of the two files) keeps the part in the file.
std::vector<Passage> passagesOf(uint32_t f) {
  std::vector<Passage> passages;
  const token* first = corpus.files[f].firstToken;
  // A file ends where the next entry starts, so the list needs an entry after the last file: for
  // file 1 of a pair this reads files[2].
  const token* end = corpus.files[f + 1].firstToken;
  if (first == end) return passages;
  TokenOffsets::Cursor spans = corpus.offsets.from(corpus.indexOf(first));
  bool open = false;
  for (const token* t = first; t < end; ++t) {
    // Taken for unclaimed tokens too, since the cursor must stay in step with t.
    const TokenOffsets::Span span = spans.next();
    const uint8_t claim = corpus.claimOf(*t);
    if (claim == ClaimFree) continue;
    // A claimed token with no passage open begins one even without the first mark: its occurrence
    // started in the file before. A first mark while one is open starts another, so adjoining
    // occurrences stay separate.
    if ((claim & ClaimFirst) || !open) {
      passages.push_back(Passage{static_cast<size_t>(std::max(span.start, 0)), 0, {}});
      open = true;
    }
    Passage& p = passages.back();
    p.words.push_back(t->wordType);
    // Moved on with each token, so a passage cut off by the end of the file still ends at its last
    // token here.
    p.to = static_cast<size_t>(std::max(span.end, 0));
    if (claim & ClaimLastBit) open = false;
  }
  return passages;
}

// For every passage of one file, the index of the first passage of the other
// file with the same words, or -1.
std::vector<long> partnersOf(const std::vector<Passage>& mine, const std::vector<Passage>& theirs) {
  std::map<std::vector<uint32_t>, long> firstOf;
  // Runs backwards so that the lowest index is stored last and wins: for the phrases X, Y, X, X
  // ends up at 0. Word types can be compared across the files because both were numbered in the
  // same run.
  for (size_t k = theirs.size(); k-- > 0;) firstOf[theirs[k].words] = static_cast<long>(k);
  std::vector<long> partners;
  partners.reserve(mine.size());
  for (const Passage& p : mine) {
    const auto found = firstOf.find(p.words);
    partners.push_back(found == firstOf.end() ? -1 : found->second);
  }
  return partners;
}

// One column: the whole text of the file, its passages as links to their
// partners in the other column (ids "a1", "a2", ... in the left column, "b1",
// ... in the right one).
void writeColumn(std::FILE* out, std::string_view bytes, const std::vector<Passage>& passages,
                 const std::vector<long>& partners, char mine, char theirs) {
  std::fputs("<td class=\"text\">", out);
  TextWriter text(out, bytes);
  // Passages must come in ascending order, as passagesOf gives them, because the writer only moves
  // forward. Ids and links count from 1: the first left passage with partner index 2 gets id "a1"
  // and href "#b3". Passages without a partner still get an id, so the numbering has no gaps.
  for (size_t k = 0; k < passages.size(); ++k) {
    text.copyTo(passages[k].from);
    if (partners[k] >= 0)
      std::fprintf(out, "<a class=\"shared\" id=\"%c%zu\" href=\"#%c%ld\">", mine, k + 1, theirs, partners[k] + 1);
    else
      std::fprintf(out, "<span class=\"shared\" id=\"%c%zu\">", mine, k + 1);
    text.copyTo(passages[k].to);
    std::fputs(partners[k] >= 0 ? "</a>" : "</span>", out);
  }
  text.copyTo(bytes.size());
  std::fputs("</td>", out);
}

void writeShare(std::FILE* out, const std::string& name, const PairSide& side, const std::string& other) {
  std::fputs("<p>", out);
  writeName(out, name);
  std::fprintf(out, ": %s %% of its %u words recur in ", percentText(side.similarity).c_str(), side.words);
  writeName(out, other);
  std::fprintf(out, " (%u words).</p>\n", side.shared);
}

}  // namespace

std::string percentText(double share) {
  // Rounded to whole hundredths of a percent and printed as two integers, so no locale's decimal
  // mark can appear. 0.0305 becomes 305, and the padded remainder makes it "3.05", not "3.5".
  const long long hundredths = std::llround(share * 10000.0);
  char text[64];
  std::snprintf(text, sizeof text, "%lld.%02lld", hundredths / 100, hundredths % 100);
  return text;
}

std::string pairPageName(uint32_t i, uint32_t j) {
  if (i > j) std::swap(i, j);
  return "pair-" + std::to_string(i + 1) + "-" + std::to_string(j + 1) + ".html";
}

// One side is enough: a short text largely contained in a long one may have the shares 0.9 and
// 0.1, and the pair reaches 50.
bool pairReaches(const FilePair& pair, double percent) {
  return shareReaches(pair.first, percent) || shareReaches(pair.second, percent);
}

std::vector<size_t> pairsReaching(const PairTable& table, double percent) {
  std::vector<size_t> chosen;
  for (size_t k = 0; k < table.pairs.size(); ++k)
    if (pairReaches(table.pairs[k], percent)) chosen.push_back(k);
  // With shares 0.9 and 0.2 against 0.5 and 0.9 the larger ones tie, so the second pair goes first
  // for its 0.5. Full ties keep the table's order because the sort is stable and the indices were
  // collected in ascending order.
  std::stable_sort(chosen.begin(), chosen.end(), [&](size_t x, size_t y) {
    const FilePair& p = table.pairs[x];
    const FilePair& q = table.pairs[y];
    const double pHigh = std::max(p.first.similarity, p.second.similarity);
    const double qHigh = std::max(q.first.similarity, q.second.similarity);
    if (pHigh != qHigh) return pHigh > qHigh;
    return std::min(p.first.similarity, p.second.similarity) > std::min(q.first.similarity, q.second.similarity);
  });
  return chosen;
}

Status writePairPage(std::FILE* out, const std::vector<Input>& inputs, uint32_t i, uint32_t j,
                     const std::string& indexLink, const std::atomic<bool>* cancel) {
  if (i > j) std::swap(i, j);
  const Input& a = inputs[i];
  const Input& b = inputs[j];
  // Must live until the passages are collected: its destructor puts the previous corpus, results
  // and settings back.
  const PairRunScope scope;
  FilePair pair{i, j, {}, {}};
  // Runs before the first byte is written, so a failed or cancelled run leaves nothing in out.
  if (Status status = runPair(a, b, pair, cancel); !status.ok()) return status;
  // 0 and 1 are the places of the two files in the pair's own corpus, not the indices i and j.
  const std::vector<Passage> left = passagesOf(0), right = passagesOf(1);

  writeHead(out, escapedName(a.name) + " and " + escapedName(b.name) + ": " + percentText(pair.first.similarity) +
                     " % and " + percentText(pair.second.similarity) + " %");
  std::fputs("<h1>", out);
  writeName(out, a.name);
  std::fputs(" and ", out);
  writeName(out, b.name);
  std::fputs("</h1>\n", out);
  writeShare(out, a.name, pair.first, b.name);
  writeShare(out, b.name, pair.second, a.name);
  std::fputs("<p>The shared passages are highlighted; each leads to where it occurs in the other text.", out);
  if (!indexLink.empty()) {
    std::fputs(" <a href=\"", out);
    writeName(out, indexLink);
    std::fputs("\">All pairs</a>", out);
  }
  std::fputs("</p>\n<table class=\"texts\"><thead><tr><th>", out);
  writeName(out, a.name);
  std::fputs("</th><th>", out);
  writeName(out, b.name);
  std::fputs("</th></tr></thead>\n<tbody><tr>", out);
  static const std::string none;
  writeColumn(out, a.text ? std::string_view(*a.text) : none, left, partnersOf(left, right), 'a', 'b');
  writeColumn(out, b.text ? std::string_view(*b.text) : none, right, partnersOf(right, left), 'b', 'a');
  std::fputs("</tr></tbody></table>\n", out);
  writeEnd(out);
  return {};
}

void writePairIndex(std::FILE* out, const PairTable& table, double percent) {
  writeHead(out, "Pairs of files");
  std::fputs("<h1>Pairs of files</h1>\n<p>", out);
  std::fprintf(out, "%zu files, %zu pairs. ", table.names.size(), table.pairs.size());
  std::fputs(
      "Each share is that of a file&#8217;s words that recur in the other file, in a Version comparison of "
      "the two files alone. The pairs in which one share reaches ",
      out);
  // percentText takes a share, so the threshold is scaled down first: 30 becomes 0.3 and prints as
  // "30.00".
  std::fputs(percentText(percent / 100.0).c_str(), out);
  std::fputs(" % or more, the most similar first:</p>\n", out);
  std::fputs(
      "<table class=\"pairs\"><thead><tr><th>#</th><th>A</th><th>B</th><th>A in B</th><th>B in A</th></tr></thead>"
      "\n<tbody>\n",
      out);
  // Counts the rows printed, not places in the table; the page names come from the file indices,
  // so they do not depend on the sorting or the threshold.
  size_t number = 0;
  for (const size_t k : pairsReaching(table, percent)) {
    const FilePair& p = table.pairs[k];
    std::fprintf(out, "<tr><td class=\"number\">%zu</td><td><a href=\"%s\">", ++number, pairPageName(p.a, p.b).c_str());
    writeName(out, table.names[p.a]);
    std::fputs("</a></td><td>", out);
    writeName(out, table.names[p.b]);
    std::fprintf(out, "</td><td class=\"number\">%s %%</td><td class=\"number\">%s %%</td></tr>\n",
                 percentText(p.first.similarity).c_str(), percentText(p.second.similarity).c_str());
  }
  std::fputs("</tbody></table>\n", out);
  writeEnd(out);
}

}  // namespace iterlex
