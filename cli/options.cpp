/*
 * Turns the command line into a CliOptions and hands its settings to the engine. The CLI11 parser
 * takes most values as raw texts, which are then checked here, so that a wrong value gets a
 * message in this program's own words. parseCommandLine defines the options, refuses empty values,
 * parses and checks, in that order; a wrong value travels as a UsageError to its catch clauses,
 * which print one line and give status 2. applySettings writes to the engine's global settings and
 * input filter, so it has to follow a successful parse and come before the analysis.
 */
#include "cli/options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "engine/weights.h"

namespace iterlex::cli {

namespace {

// A value the user gave that the option does not take; its text is the whole
// message.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Being noreturn, it can stand as the last statement of a parse function that returns a value.
[[noreturn]] void badValue(const std::string& option, const std::string& value, const std::string& expected) {
  throw UsageError(option + ": expected " + expected + ", not '" + value + "'");
}

// A whole number in decimal (digits only) from low to high, or nothing.
std::optional<int32_t> parseNumber(const std::string& text, int32_t low, int32_t high, int base = 10) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  // from_chars accepts a leading minus, so without this test "-0" would pass as 0 wherever the
  // range starts at 0.
  if (text.empty() || text[0] == '-' || text[0] == '+') return std::nullopt;
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  // A number too large for int32_t sets error, and text left after the digits, as in "12a", leaves
  // stop short of end; both are refused like a value out of range.
  if (error != std::errc{} || stop != end || value < low || value > high) return std::nullopt;
  return value;
}

Task parseTask(const std::string& text) {
  if (text == "repetitiveness") return Task::repetitiveness;
  if (text == "version") return Task::version;
  if (text == "morphs") return Task::morphs;
  badValue("--task", text, "repetitiveness, version or morphs");
}

// The two words are other names for the ends of the range: none is the same as 0 and sentence the
// same as 100.
int32_t parseFuzzyLevel(const std::string& text) {
  if (text == "none") return 0;
  if (text == "sentence") return 100;
  if (auto level = parseNumber(text, 0, 100)) return *level;
  badValue("--fuzzy", text, "a whole number from 0 to 100, none or sentence");
}

WeightFunction parseWeight(const std::string& text) {
  if (auto function = exchange::weightNamed(text)) return *function;
  badValue("--weight", text,
           "phrase-frequency, phrase-length, frequency-times-length, inverse-word-frequency, "
           "relative-word-frequency, probabilistic or probabilistic-b");
}

// The largest int32_t, so the only limit on a word count is what its type can hold.
constexpr int32_t largestCount = 2147483647;

int32_t parseMinWords(const std::string& text) {
  if (auto n = parseNumber(text, 1, largestCount)) return *n;
  badValue("--min-words", text, "a whole number of at least 1");
}

// -1 stands for unlimited and cannot come from a number, since those start at 1; applySettings
// tells the two apart by the sign.
int32_t parseMaxWords(const std::string& text) {
  if (text == "unlimited") return -1;
  if (auto n = parseNumber(text, 1, largestCount)) return *n;
  badValue("--max-words", text, "a whole number of at least 1 or unlimited");
}

int32_t parsePasses(const std::string& text) {
  if (auto n = parseNumber(text, 1, 2)) return *n;
  badValue("--passes", text, "1 or 2");
}

double parsePairThreshold(const std::string& text) {
  // Digits with at most one full stop among them: no sign, exponent or blank.
  const bool digits = !text.empty() && text.find_first_not_of("0123456789.") == std::string::npos &&
                      text.find('.') == text.rfind('.') && text != ".";
  double value = 0.0;
  if (digits) {
    // The digits test comes first because from_chars would also take "1e1", "inf" and "nan".
    // "12.5" and ".5" pass, while "100.1" is stopped by the upper limit.
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc{} && stop == text.data() + text.size() && value <= 100.0) return value;
  }
  badValue("--pair-threshold", text, "a number from 0 to 100");
}

std::optional<unsigned char> parseByte(const std::string& text) {
  std::optional<int32_t> value;
  // At most two digits may follow 0x: "0x1F" gives 31, but "0x001" is refused. A bare "0x" is too
  // short for this branch and fails as a decimal number.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    value = text.size() <= 4 ? parseNumber(text.substr(2), 0, 255, 16) : std::nullopt;
  else
    value = parseNumber(text, 0, 255);
  if (!value) return std::nullopt;
  return static_cast<unsigned char>(*value);
}

std::pair<unsigned char, CharClass> parseByteClass(const std::string& text) {
  const std::string expected =
      "B:CLASS with B from 0 to 255 or 0x00 to 0xFF and CLASS one of part-of-token, ignored, atomic-token, "
      "white-space, token-delimiter, sentence-delimiter";
  // The text is split at its first colon, so "0x2E:ignored" gives byte 46 and the class named
  // ignored. A missing colon, a bad byte and an unknown class all get the same message.
  const size_t colon = text.find(':');
  if (colon == std::string::npos) badValue("--byte-class", text, expected);
  const auto byte = parseByte(text.substr(0, colon));
  const auto charClass = exchange::charClassNamed(text.substr(colon + 1));
  if (byte && charClass) return {*byte, *charClass};
  badValue("--byte-class", text, expected);
}

// The raw texts of the options that take a value, checked after parsing.
struct RawOptions {
  // These defaults pass through the same checks as values the user gives, so each must be a text
  // its parse function accepts. The help texts in defineOptions repeat them by hand and have to be
  // changed along with them.
  std::string task = "repetitiveness";
  std::string fuzzy = "0";
  std::string weight = "probabilistic";
  std::string minWords = "2";
  std::string maxWords = "unlimited";
  std::string passes = "1";
  std::vector<std::string> byteClasses;
  std::string phrases;
  std::string phrasesCsv;
  std::string phrasesJson;
  std::string pairsCsv;
  std::string pairsJson;
  std::string pairPages;
  // Empty unless given; checkPairOptions parses it only when the option was used, so otherwise the
  // threshold already in CliOptions stands.
  std::string pairThreshold;
  bool noMarkedText = false;
};

// The parser keeps references to the fields of raw and options and fills them during the parse, so
// both must live at least until it is over.
void defineOptions(CLI::App& app, RawOptions& raw, CliOptions& options) {
  app.add_option("--task", raw.task, "repetitiveness | version | morphs (default repetitiveness)")
      ->type_name("TASK");
  app.add_option("--fuzzy", raw.fuzzy,
                 "Fuzzy match level: a whole number 0..100, or none (0) or sentence (100) (default 0)")
      ->type_name("LEVEL");
  app.add_option("--weight", raw.weight,
                 "Weight function: phrase-frequency | phrase-length | frequency-times-length | "
                 "inverse-word-frequency | relative-word-frequency | probabilistic | probabilistic-b "
                 "(default probabilistic)")
      ->type_name("NAME");
  app.add_option("--min-words", raw.minWords, "Fewest words in a phrase, at least 1 (default 2)")->type_name("N");
  app.add_option("--max-words", raw.maxWords, "Most words in a phrase, at least 1, or unlimited (default unlimited)")
      ->type_name("N|unlimited");
  app.add_option("--passes", raw.passes, "Weight and selection passes: 1 or 2 (default 1)")->type_name("1|2");
  app.add_flag("--case-sensitive", options.caseSensitive, "Words differing in case are different words");
  // Each use takes exactly one value, so in "--byte-class 45:ignored a.txt" the second word stays
  // a FILE. TakeAll gathers the values of repeated uses.
  app.add_option("--byte-class", raw.byteClasses,
                 "Class of input byte B (0..255 or 0xHH): part-of-token | ignored | atomic-token | white-space | "
                 "token-delimiter | sentence-delimiter; repeatable")
      ->type_name("B:CLASS")
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.add_option("--phrases", raw.phrases, "Also write the phrase list page to PATH")->type_name("PATH");
  app.add_option("--phrases-csv", raw.phrasesCsv, "Also write the listed phrases as CSV to PATH (- for stdout)")
      ->type_name("PATH");
  app.add_option("--phrases-json", raw.phrasesJson,
                 "Also write the settings, the figures and the listed phrases as JSON to PATH (- for stdout)")
      ->type_name("PATH");
  app.add_option("--pairs-csv", raw.pairsCsv,
                 "With --task=version: also write the similarity of every pair of files as CSV to PATH (- for stdout)")
      ->type_name("PATH");
  app.add_option("--pairs-json", raw.pairsJson,
                 "With --task=version: also write the settings and the pairs as JSON to PATH (- for stdout)")
      ->type_name("PATH");
  app.add_flag("--pairs", options.pairs,
               "With --task=version: list the pairs whose share reaches the threshold after the figures");
  app.add_option("--pair-pages", raw.pairPages,
                 "With --task=version: write a side-by-side page of every pair that reaches the threshold, and "
                 "index.html, into FOLDER")
      ->type_name("FOLDER");
  app.add_option("--pair-threshold", raw.pairThreshold,
                 "Share in percent, 0..100, that a pair must reach for --pairs and --pair-pages (default 10)")
      ->type_name("PERCENT");
  app.add_flag("--no-marked-text", raw.noMarkedText, "Do not write the marked-text pages (FILE.html)");
  app.add_flag("--json", options.json, "Print the figures as one JSON object");
  app.add_option("FILE", options.files, "Text files to analyse, read as one corpus")->required()->type_name("");
}

// The pair options: each with a value when given, and only in the task that has pairs.
void checkPairOptions(const CLI::App& app, const RawOptions& raw, CliOptions& options) {
  // The members are references, so the loop reads from raw and writes straight into the matching
  // field of options.
  const struct {
    const char* name;
    const std::string& value;
    std::optional<std::string>& target;
    const char* expected;
  } paths[] = {{"--pairs-csv", raw.pairsCsv, options.pairsCsvPath, "a file name or -"},
               {"--pairs-json", raw.pairsJson, options.pairsJsonPath, "a file name or -"},
               {"--pair-pages", raw.pairPages, options.pairPagesFolder, "a folder name"}};
  for (const auto& path : paths) {
    // The count tells an option that was not given, which is fine, from one given with an empty
    // value, which is an error.
    if (!app.count(path.name)) continue;
    if (path.value.empty()) throw UsageError(std::string(path.name) + ": expected " + path.expected);
    path.target = path.value;
  }
  // A "-" means the standard output for the tables, but the pages are several files and need a
  // folder. An unset optional never equals "-".
  if (options.pairPagesFolder == "-") throw UsageError("--pair-pages: expected a folder name, not '-'");
  if (app.count("--pair-threshold")) {
    options.pairThreshold = parsePairThreshold(raw.pairThreshold);
    if (!options.pairs && !options.pairPagesFolder)
      throw UsageError("--pair-threshold: only with --pairs or --pair-pages");
  }
  // --pair-threshold needs no entry here: it was refused above unless --pairs or --pair-pages is
  // present, and both of those are refused in this loop.
  if (options.task != Task::version) {
    for (const char* name : {"--pairs-csv", "--pairs-json", "--pairs", "--pair-pages"})
      if (app.count(name)) throw UsageError(std::string(name) + ": only with --task=version");
  }
}

// The task is parsed before checkPairOptions, which depends on it. The first bad value throws, so
// one message is shown even when several values are wrong, and options is then only partly filled.
void checkValues(const CLI::App& app, const RawOptions& raw, CliOptions& options) {
  options.task = parseTask(raw.task);
  options.fuzzyLevel = parseFuzzyLevel(raw.fuzzy);
  options.weightFunction = parseWeight(raw.weight);
  options.minWords = parseMinWords(raw.minWords);
  options.maxWords = parseMaxWords(raw.maxWords);
  options.passes = parsePasses(raw.passes);
  for (const std::string& text : raw.byteClasses) options.byteClasses.push_back(parseByteClass(text));
  if (app.count("--phrases")) {
    if (raw.phrases.empty()) throw UsageError("--phrases: expected a file name");
    options.phrasesPath = raw.phrases;
  }
  if (app.count("--phrases-csv")) {
    if (raw.phrasesCsv.empty()) throw UsageError("--phrases-csv: expected a file name or -");
    options.phrasesCsvPath = raw.phrasesCsv;
  }
  if (app.count("--phrases-json")) {
    if (raw.phrasesJson.empty()) throw UsageError("--phrases-json: expected a file name or -");
    options.phrasesJsonPath = raw.phrasesJson;
  }
  checkPairOptions(app, raw, options);
  // Each comparison or flag counts as 0 or 1, so --json with --phrases-csv=- makes 2 and is
  // refused. --pairs counts too, because its list is printed after the text figures, which a table
  // or JSON would replace.
  const int onStandardOutput = (options.phrasesCsvPath == "-") + (options.phrasesJsonPath == "-") + options.json +
                               (options.pairsCsvPath == "-") + (options.pairsJsonPath == "-") + options.pairs;
  if (onStandardOutput > 1)
    throw UsageError(
        "only one of --json, --phrases-csv=-, --phrases-json=-, --pairs-csv=-, --pairs-json=- and --pairs can use "
        "the standard output");
  options.markedText = !raw.noMarkedText;
  for (const std::string& file : options.files)
    if (file.empty()) throw UsageError("FILE: a file name cannot be empty");
}

// The parser reads "--name=" as the option without a value and takes the next
// argument as its value, so "--phrases= a b" would write the page over the input
// a. An empty value after "=" is refused before parsing.
void refuseEmptyValues(const CLI::App& app, int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // After "--" the arguments are file names, even one that looks like "--phrases=".
    if (argument == "--") return;
    if (!argument.starts_with("--") || !argument.ends_with('=')) continue;
    const std::string name(argument.substr(0, argument.size() - 1));
    // A name that still holds "=" means the argument had a value ending in that sign:
    // "--phrases=a=" gives the value "a=" and passes. Unknown names are left for the parser to
    // report.
    if (name.find('=') == std::string::npos && app.get_option_no_throw(name))
      throw UsageError(name + ": the value cannot be empty");
  }
}

int usageError(const std::string& message) {
  std::string line = message;
  // The message can quote the user's own text, line breaks included; turning them into blanks
  // keeps the report on one line.
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(stderr, "iterlex-cli: %s (see iterlex-cli --help)\n", line.c_str());
  return 2;
}

}  // namespace

// Nothing returned means the program may go on; a number is the status to exit with, 0 after help
// or version and 2 after a usage error. The clauses for particular parser errors stand before the
// one for ParseError, their base class, which would otherwise catch them first.
std::optional<int> parseCommandLine(int argc, const char* const* argv, CliOptions& options) {
  CLI::App app{"Measures how repetitive a set of plain-text files is and how much of one text recurs in the others.",
               "iterlex-cli"};
  app.set_version_flag("--version", "iterlex-cli " ITERLEX_VERSION);
  app.footer(
      "Every run writes FILE.html, the marked-text page of each FILE, beside it in the\n"
      "FILE's folder, unless --no-marked-text is given; in the morphs task it writes\n"
      "words.txt and words.txt.html in the working directory.");
  RawOptions raw;
  defineOptions(app, raw, options);
  try {
    refuseEmptyValues(app, argc, argv);
    app.parse(argc, argv);
    checkValues(app, raw, options);
  } catch (const CLI::RequiredError& e) {
    // The parser checks for a missing FILE before it looks at unknown options;
    // an unknown option is the likelier mistake, so it is named first.
    if (!app.remaining().empty()) return usageError(CLI::ExtrasError(app.remaining()).what());
    return usageError(e.what());
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return usageError(e.what());
  } catch (const UsageError& e) {
    return usageError(e.what());
  }
  return std::nullopt;
}

int reportUsageError(const std::string& message) { return usageError(message); }

// The threshold is left out, since it only narrows what the other options ask for. main compares
// the files in pairs only when this is true.
bool wantsPairs(const CliOptions& options) {
  return options.pairsCsvPath || options.pairsJsonPath || options.pairs || options.pairPagesFolder;
}

// The morphs task sets nothing here; main passes it to the run as an argument.
void applySettings(const CliOptions& options) {
  settings.versionComparison = options.task == Task::version;
  settings.caseSensitive = options.caseSensitive;
  setFuzzyLevel(options.fuzzyLevel);
  setWeightFunction(options.weightFunction);
  setMinWords(options.minWords);
  setMaxWordsOrUnlimited(options.maxWords < 0, options.maxWords);
  setPasses(options.passes);
  // The classes are applied in the order given, so the last one wins when a byte is named twice;
  // bytes not named keep the class they had.
  for (const auto& [byte, charClass] : options.byteClasses) inputFilter[byte] = charClass;
}

}  // namespace iterlex::cli
