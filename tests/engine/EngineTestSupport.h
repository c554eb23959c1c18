// Shared pieces of the engine tests: readable renderings of rules, expansion lists and engine
// state, and a way to set up statements by their words without going through the reader.
//
// A rule renders as its words in parentheses, "(animals animals)"; the wildcard as "*". Markers
// render as T (TrueMarker), S (SometimesMarker), M (MaybeMarker) and H (HierarchyStepMarker), told apart by class;
// a marker that holds entries (which no marker may) shows them in brackets, "T[cats]", so the fault
// is visible in the failure message.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/LineBreaks.h"
#include "engine/Reasoner.h"
#include "tests/base/BaseTestSupport.h"

namespace mirvak {

namespace mirvak_test {

inline constexpr std::string_view kMarker = "--------answers---------";

inline std::string WordName(const Reasoner& engine, WordIndex word) {
  if (word == kWildcard) return "*";
  if (word < 0 || word >= engine.Words.Count())
    return std::string("#").append(std::to_string(word));
  return Visible(engine.Words[word]);
}

inline std::string RuleWords(const Reasoner& engine, StatementRef rule) {
  std::string out;
  for (std::size_t i = 0; i < rule.Items.size(); ++i) {
    if (i > 0) out += ' ';
    out += WordName(engine, rule.Items[i]);
  }
  return out;
}

inline std::string RenderEntry(const Reasoner& engine, const Rule* entry) {
  if (entry == nullptr) return "null";
  const char* marker = nullptr;
  if (dynamic_cast<const TrueMarker*>(entry) != nullptr) {
    marker = "T";
  } else if (dynamic_cast<const SometimesMarker*>(entry) != nullptr) {
    marker = "S";
  } else if (dynamic_cast<const MaybeMarker*>(entry) != nullptr) {
    marker = "M";
  } else if (dynamic_cast<const HierarchyStepMarker*>(entry) != nullptr) {
    marker = "H";
  }
  std::string out;
  if (marker == nullptr) {
    out += '(';
    out += RuleWords(engine, *entry);
    out += ')';
    return out;
  }
  out += marker;
  if (!entry->Items.empty()) {
    out += '[';
    out += RuleWords(engine, *entry);
    out += ']';
  }
  return out;
}

// An expansion list or any list of rules and markers, entries separated by one space.
inline std::string RenderList(const Reasoner& engine, const RuleList& list) {
  std::string out;
  for (const auto& entry : list) {
    if (!out.empty()) out += ' ';
    out += RenderEntry(engine, entry.get());
  }
  return out;
}

// The statements, in the order of Facts.
inline std::string RenderList(const Reasoner& engine, const StatementList& statements) {
  std::string out;
  for (const StatementRef statement : statements) {
    if (!out.empty()) out += ' ';
    out += '(' + RuleWords(engine, statement) + ')';
  }
  return out;
}

// The questions' rules, in the order of the questions.
inline std::string RenderList(const Reasoner& engine, const QuestionList& questions) {
  std::string out;
  for (std::size_t q = 0; q < questions.size(); ++q) {
    if (!out.empty()) out += ' ';
    const Rule rule = questions[q];
    out += RenderEntry(engine, &rule);
  }
  return out;
}

// The statements that FindFacts found.
inline std::string RenderRefs(const Reasoner& engine, const std::vector<StatementRef>& rules) {
  std::string out;
  for (const StatementRef rule : rules) {
    if (!out.empty()) out += ' ';
    out += '(' + RuleWords(engine, rule) + ')';
  }
  return out;
}

// The rules that a list of pointers refers to.
inline std::string RenderRefs(const Reasoner& engine, const std::vector<Rule*>& rules) {
  std::string out;
  for (const Rule* rule : rules) {
    if (!out.empty()) out += ' ';
    out += RenderEntry(engine, rule);
  }
  return out;
}

// The vocabulary as "?|cats|are|animals".
inline std::string RenderWords(const Reasoner& engine) {
  std::string out;
  for (std::int32_t i = 0; i < engine.Words.Count(); ++i) {
    if (i > 0) out += '|';
    out += Visible(engine.Words[i]);
  }
  return out;
}

// The question texts, each made visible and in brackets: "[\nare cats animals?]".
inline std::string RenderQuestionTexts(const Reasoner& engine) {
  std::string out;
  for (const QuestionText& entry : engine.QuestionTexts) {
    out += '[';
    out += Visible(entry.Text);
    out += ']';
  }
  return out;
}

// Splits `words` at single spaces; the empty string gives no words.
inline std::vector<std::string> SplitWords(std::string_view words) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < words.size()) {
    std::size_t end = words.find(' ', start);
    if (end == std::string_view::npos) end = words.size();
    out.emplace_back(words.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// A rule of the given words ("cats animals"; "*" is the wildcard), adding words that the
// vocabulary lacks.
inline Rule MakeRule(Reasoner& engine, std::string_view words) {
  Rule rule;
  for (const std::string& word : SplitWords(words)) {
    rule.Items.push_back(word == "*" ? kWildcard : engine.Words.FindOrAdd(word));
  }
  return rule;
}

// Files the statements, each given by its words, as the reader would, in this order.
inline void AddStatements(Reasoner& engine, const std::vector<std::string>& statements) {
  for (const std::string& statement : statements) {
    engine.Facts.Add(MakeRule(engine, statement).Items);
  }
}

// "w17": the words of a generated chain.
// Appended rather than written as "w" + std::to_string(i), which GCC 12 warns about wrongly.
inline std::string ChainWord(int i) {
  std::string word = "w";
  word += std::to_string(i);
  return word;
}

}  // namespace mirvak_test

}  // namespace mirvak
