#include "engine/Warnings.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "engine/Reasoner.h"
#include "engine/Syntax.h"

namespace mirvak {

namespace {

std::string Quoted(std::string_view word) {
  std::string out = "\"";
  out += word;
  out += '"';
  return out;
}

// The edges of word v are targets[starts[v] .. starts[v + 1]): one allocation for the whole graph,
// however many words the vocabulary holds.
struct WordGraph {
  std::vector<std::size_t> starts;
  std::vector<std::int32_t> targets;
};

// The strongly connected components of the graph over words in which a statement (s0, s1, ...,
// sk) joins s0 to each of s1 ... sk: s0 can be rewritten into something that holds each of them.
// Tarjan's algorithm with an explicit stack, so a long chain of statements cannot overflow the
// call stack. Returns each word's component (words outside every statement get their own).
std::vector<std::int32_t> Components(const WordGraph& graph) {
  const std::size_t count = graph.starts.size() - 1;
  constexpr std::int32_t kUnseen = -1;
  std::vector<std::int32_t> index(count, kUnseen);
  std::vector<std::int32_t> low(count, 0);
  std::vector<std::int32_t> component(count, kUnseen);
  std::vector<bool> onStack(count, false);
  std::vector<std::int32_t> stack;
  struct Visit {
    std::int32_t word;
    std::size_t next;  // the next edge to follow
  };
  std::vector<Visit> visits;
  std::int32_t counter = 0;
  std::int32_t components = 0;
  for (std::size_t root = 0; root < count; ++root) {
    if (index[root] != kUnseen) continue;
    visits.push_back(Visit{static_cast<std::int32_t>(root), 0});
    index[root] = low[root] = counter++;
    stack.push_back(static_cast<std::int32_t>(root));
    onStack[root] = true;
    while (!visits.empty()) {
      Visit& visit = visits.back();
      const auto v = static_cast<std::size_t>(visit.word);
      if (graph.starts[v] + visit.next < graph.starts[v + 1]) {
        const auto w = static_cast<std::size_t>(graph.targets[graph.starts[v] + visit.next++]);
        if (index[w] == kUnseen) {
          index[w] = low[w] = counter++;
          stack.push_back(static_cast<std::int32_t>(w));
          onStack[w] = true;
          visits.push_back(Visit{static_cast<std::int32_t>(w), 0});  // invalidates `visit`
        } else if (onStack[w]) {
          low[v] = std::min(low[v], index[w]);
        }
        continue;
      }
      if (low[v] == index[v]) {
        std::int32_t w;
        do {
          w = stack.back();
          stack.pop_back();
          onStack[static_cast<std::size_t>(w)] = false;
          component[static_cast<std::size_t>(w)] = components;
        } while (static_cast<std::size_t>(w) != v);
        ++components;
      }
      visits.pop_back();
      if (!visits.empty()) {
        const auto parent = static_cast<std::size_t>(visits.back().word);
        low[parent] = std::min(low[parent], low[v]);
      }
    }
  }
  return component;
}

}  // namespace

std::vector<Warning> FindSentenceWarnings(std::string_view text) {
  Reasoner engine;
  std::vector<std::string_view> sentences;
  SplitSentences(text, sentences);
  engine.Compile(sentences, text);
  return FindSentenceWarnings(engine, text);
}

std::vector<Warning> FindSentenceWarnings(const Reasoner& engine, std::string_view text) {
  assert(engine.FactOffsets.size() == engine.Facts.size() &&
         engine.QuestionOffsets.size() == engine.Questions.size());
  // Which statements make a word grow: in a component where some statement rewrites a word of
  // it into two or more words, one of them again of the component, every word of the component
  // can be rewritten into something that holds it again and more.
  const auto words = static_cast<std::size_t>(engine.Words.Count());
  WordGraph graph;
  graph.starts.assign(words + 1, 0);
  for (const StatementRef fact : engine.Facts) {
    const std::span<const WordIndex> items = fact.Items;
    if (items.size() > 1) graph.starts[static_cast<std::size_t>(items[0]) + 1] += items.size() - 1;
  }
  for (std::size_t v = 0; v < words; ++v) graph.starts[v + 1] += graph.starts[v];
  graph.targets.resize(graph.starts[words]);
  {
    std::vector<std::size_t> next(graph.starts.begin(), graph.starts.end() - 1);
    for (const StatementRef fact : engine.Facts) {
      const std::span<const WordIndex> items = fact.Items;
      for (std::size_t i = 1; i < items.size(); ++i) {
        graph.targets[next[static_cast<std::size_t>(items[0])]++] = items[i];
      }
    }
  }
  const std::vector<std::int32_t> component = Components(graph);
  const auto staysInComponent = [&](std::span<const WordIndex> items) {
    const std::int32_t own = component[static_cast<std::size_t>(items[0])];
    return std::any_of(items.begin() + 1, items.end(), [&](WordIndex word) {
      return component[static_cast<std::size_t>(word)] == own;
    });
  };
  std::vector<bool> grows(words, false);  // by component
  for (const StatementRef fact : engine.Facts) {
    const std::span<const WordIndex> items = fact.Items;
    if (items.size() >= 3 && staysInComponent(items)) {
      grows[static_cast<std::size_t>(component[static_cast<std::size_t>(items[0])])] = true;
    }
  }

  std::vector<Warning> warnings;
  for (std::size_t f = 0; f < engine.Facts.size(); ++f) {
    const std::span<const WordIndex> items = engine.Facts[f].Items;
    Warning warning;
    warning.Offset = SkipBlanks(text, engine.FactOffsets[f]);
    if (items.empty()) {
      warning.Kind = WarningKind::EmptyStatement;
      warning.Message =
          "this sentence has no content words, so it settles every question: every answer "
          "becomes yes";
    } else if (items.size() == 1) {
      warning.Kind = WarningKind::OneWordStatement;
      warning.Message = "this statement has one content word, " + Quoted(engine.Words[items[0]]) +
                        ", so it settles every question that begins or ends with it";
    } else if (grows[static_cast<std::size_t>(component[static_cast<std::size_t>(items[0])])] &&
               staysInComponent(items)) {
      const std::string word = Quoted(engine.Words[items[0]]);
      warning.Kind = WarningKind::GrowingStatement;
      warning.Message = "this statement rewrites " + word + " into something that holds " + word +
                        " again and more, directly or through other statements, so searches "
                        "through it never end and are cut short";
    } else {
      continue;
    }
    warnings.push_back(std::move(warning));
  }
  for (std::size_t q = 0; q < engine.Questions.size(); ++q) {
    if (!engine.Questions.Words(q).empty()) continue;
    Warning warning;
    warning.Offset = SkipBlanks(text, engine.QuestionOffsets[q]);
    warning.Kind = WarningKind::EmptyQuestion;
    warning.Message = "this question has no content words, so it is always answered maybe";
    warnings.push_back(std::move(warning));
  }
  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const Warning& a, const Warning& b) { return a.Offset < b.Offset; });
  return warnings;
}

}  // namespace mirvak
