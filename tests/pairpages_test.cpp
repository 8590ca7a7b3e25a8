// The side-by-side page of a pair whatever the bytes of its files: valid
// XHTML, and each column the whole text of its file in UTF-8.
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "engine/outputset.h"
#include "engine/pairpages.h"
#include "engine/pairs.h"
#include "engine/utf8func.h"
#include "tests/report_support.h"
#include "tests/test_support.h"

namespace iterlex {
namespace {

using test::EngineTest;

// The text of a column with the markup taken out and the entities put back.
std::string columnText(const std::string& column) {
  std::string text = std::regex_replace(column, std::regex("<[^>]*>"), "");
  for (const auto& [entity, character] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
    text = std::regex_replace(text, std::regex(entity), character);
  return text;
}

// What a file's bytes become in a page: UTF-8 as it is, else Latin-1
// converted; characters XML does not allow as U+FFFD.
std::string shownText(const std::string& bytes) {
  const bool latin1 = asUtf8(bytes, false) != bytes;
  const std::string utf8 = asUtf8(bytes, latin1);
  std::string shown;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const bool forbidden = (c < 0x20 && c != '\t' && c != '\n' && c != '\r') ||
                           utf8.compare(i, 3, "\xEF\xBF\xBE") == 0 || utf8.compare(i, 3, "\xEF\xBF\xBF") == 0;
    if (!forbidden) {
      shown += utf8[i];
    } else {
      shown += "\xEF\xBF\xBD";
      if (c >= 0x20) i += 2;
    }
  }
  return shown;
}

class PairPagesTest : public EngineTest {};

TEST_F(PairPagesTest, AnyBytesGiveAValidPageWithBothTexts) {
  std::mt19937 random(21);
  const std::vector<std::string> pieces = {"the ", "cat ", "sat. ", "<b>", "&amp; ", "caf\xc3\xa9 ", "caf\xe9 ",
                                           "\r\n", "\x01", "\xef\xbf\xbf", "\xc3", "]]> ", "\"'"};
  for (int trial = 0; trial < 12; ++trial) {
    std::vector<Input> inputs;
    for (int f = 0; f < 2; ++f) {
      std::string text;
      for (int k = random() % 40; k > 0; --k) {
        if (random() % 8 == 0) text += static_cast<char>(random() % 256);
        else text += pieces[random() % pieces.size()];
      }
      inputs.push_back(Input::inMemory(std::string("f").append(std::to_string(f)).append(trial % 3 == 0 ? " <&>" : ""), text));
    }
    const std::string page = (dir.path() / ("page" + std::to_string(trial) + ".html")).string();
    ASSERT_TRUE(writeOutputFile(page, [&](std::FILE* out) { return writePairPage(out, inputs, 0, 1, "index.html"); })
                    .ok());
    const std::string command = std::string(ITERLEX_XMLLINT) + " --noout --nonet --valid '" + page + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << "trial " << trial;

    const std::string bytes = test::readFile(page);
    const std::regex column("<td class=\"text\">([\\s\\S]*?)</td>");
    std::vector<std::string> columns;
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), column); it != std::sregex_iterator(); ++it)
      columns.push_back((*it)[1]);
    ASSERT_EQ(columns.size(), 2u) << "trial " << trial;
    for (int f = 0; f < 2; ++f) EXPECT_EQ(columnText(columns[f]), shownText(*inputs[f].text)) << "trial " << trial;
  }
}

}  // namespace
}  // namespace iterlex
