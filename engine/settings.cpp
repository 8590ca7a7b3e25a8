/*
 * Holds the one settings object the program shares; the setters store what they are given without
 * range checks, so callers keep values within their limits.
 */
#include "engine/settings.h"

namespace iterlex {

AnalysisSettings settings;

void setPasses(int32_t count) { settings.passes = count; }

void setMaxWordsOrUnlimited(bool unlimited, int32_t count) { settings.maxWords = unlimited ? -1 : count; }

void setMaxWords(int32_t count) { settings.maxWords = count; }

void setMinWords(int32_t count) { settings.minWords = count; }

void setFuzzyLevel(int32_t level) { settings.fuzzyLevel = level; }

int32_t getFuzzyLevel() { return settings.fuzzyLevel; }

}  // namespace iterlex
