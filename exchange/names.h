// The names that the command line takes and the JSON tables write for the task
// of a run and for the weight functions.
#pragma once

#include <optional>
#include <string_view>

#include "engine/settings.h"

namespace iterlex::exchange {

enum class Task { repetitiveness, version, morphs };

// "repetitiveness", "version" or "morphs".
const char* taskName(Task task);

// "phrase-frequency", ..., "probabilistic-b".
const char* weightName(WeightFunction function);
// The function of that name, or nothing.
std::optional<WeightFunction> weightNamed(std::string_view name);

}  // namespace iterlex::exchange
