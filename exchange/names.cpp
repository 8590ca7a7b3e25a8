/*
 * Converts enum values to the fixed texts users see and back. Weight functions use one table in
 * both directions, so a name written out reads back as the same function, while byte classes are
 * matched by their position in charClassNames. An unknown value gives empty text and an unknown
 * name gives nullopt.
 */
#include "exchange/names.h"

#include <iterator>

namespace iterlex::exchange {

namespace {

struct WeightName {
  const char* name;
  WeightFunction function;
};
constexpr WeightName weightNames[] = {
    {"phrase-frequency", WeightFunction::phraseFrequency},
    {"phrase-length", WeightFunction::phraseLength},
    {"frequency-times-length", WeightFunction::frequencyTimesLength},
    {"inverse-word-frequency", WeightFunction::inverseWordFrequency},
    {"relative-word-frequency", WeightFunction::relativeWordFrequency},
    {"probabilistic", WeightFunction::probabilistic},
    {"probabilistic-b", WeightFunction::probabilisticB},
};

}  // namespace

const char* taskName(Task task) {
  switch (task) {
    case Task::repetitiveness: return "repetitiveness";
    case Task::version: return "version";
    case Task::morphs: return "morphs";
  }
  return "";
}

const char* weightName(WeightFunction function) {
  for (const WeightName& w : weightNames)
    if (w.function == function) return w.name;
  return "";
}

std::optional<WeightFunction> weightNamed(std::string_view name) {
  for (const WeightName& w : weightNames)
    if (name == w.name) return w.function;
  return std::nullopt;
}

const char* charClassName(CharClass charClass) {
  // CharClass values must run consecutively from PartOfToken in the order of charClassNames:
  // PartOfToken + 2 gives "atomic-token". The bounds check keeps other values from reading outside
  // the array.
  const int index = charClass - PartOfToken;
  return index >= 0 && index < static_cast<int>(std::size(charClassNames)) ? charClassNames[index] : "";
}

std::optional<CharClass> charClassNamed(std::string_view name) {
  for (size_t i = 0; i < std::size(charClassNames); ++i)
    if (name == charClassNames[i]) return static_cast<CharClass>(PartOfToken + static_cast<int>(i));
  return std::nullopt;
}

}  // namespace iterlex::exchange
