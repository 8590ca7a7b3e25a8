// The names that the command line takes and the JSON tables write for the task
// of a run and for the weight functions.
#pragma once

#include <optional>
#include <string_view>

#include "engine/charclass.h"
#include "engine/settings.h"

namespace iterlex::exchange {

enum class Task { repetitiveness, version, morphs };

// "repetitiveness", "version" or "morphs".
const char* taskName(Task task);

// "phrase-frequency", ..., "probabilistic-b".
const char* weightName(WeightFunction function);
// The function of that name, or nothing.
std::optional<WeightFunction> weightNamed(std::string_view name);

// The names of the input byte classes, in the order of CharClass:
// "part-of-token", "ignored", "atomic-token", "white-space", "token-delimiter",
// "sentence-delimiter".
inline constexpr const char* charClassNames[] = {"part-of-token", "ignored", "atomic-token",
                                                 "white-space", "token-delimiter", "sentence-delimiter"};
// "part-of-token", ...
const char* charClassName(CharClass charClass);
// The class of that name, or nothing.
std::optional<CharClass> charClassNamed(std::string_view name);

}  // namespace iterlex::exchange
