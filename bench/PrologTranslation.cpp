#include "bench/PrologTranslation.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/Reasoner.h"

namespace mirvak {

namespace {

// The rules over the facts are/2 (the statements, in the document's order) and question/2 (the
// questions, in order).
//
// The engine rewrites a question (A, B) depth first: first A through its statements "A are P" in
// order (P equal to B is a "yes"; otherwise the rewriting goes on from (P, B)), then B through its
// statements "B are Q" in order (Q equal to A is a "sometimes"; otherwise on from (A, Q)). The
// verdict is the first marker met, "maybe" when there is none. Without cycles the rewriting of a
// pair meets a marker exactly when its two classes are related: one is an ancestor of the other,
// or both lie below one class. So first_marker/3 enters only related pairs, which the tabled
// closure ancestor/2 decides; the tables of a class's ancestors are shared by every question.
constexpr std::string_view kRules = R"(:- table ancestor/2.
ancestor(X, Y) :- are(X, Y).
ancestor(X, Y) :- are(X, Z), ancestor(Z, Y).

related(X, Y) :- ancestor(X, C), ( C == Y -> true ; ancestor(Y, D), D == C ), !.
related(X, Y) :- ancestor(Y, C), C == X, !.

first_marker(A, B, V) :- are(A, P), forward(P, B, V), !.
first_marker(A, B, V) :- are(B, Q), backward(A, Q, V), !.
forward(P, B, yes) :- P == B, !.
forward(P, B, V) :- related(P, B), first_marker(P, B, V).
backward(A, Q, sometimes) :- Q == A, !.
backward(A, Q, V) :- related(A, Q), first_marker(A, Q, V).

verdict(X, Y, V) :- ( first_marker(X, Y, W) -> V = W ; V = maybe ).
answer_all :- forall(question(X, Y), ( verdict(X, Y, V), write(V), nl )).

)";

bool IsClassName(std::string_view word) {
  if (word.empty() || IsLinkWord(word)) return false;
  for (char c : word) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// Splits "w1 w2 w3" at single spaces; false unless there are exactly three words.
bool ThreeWords(std::string_view text, std::string_view (&words)[3]) {
  for (int i = 0; i < 3; ++i) {
    const std::size_t space = text.find(' ');
    if ((space == std::string_view::npos) != (i == 2)) return false;
    words[i] = text.substr(0, space);
    if (i < 2) text.remove_prefix(space + 1);
  }
  return true;
}

// True when the statements' graph (class to class) has a cycle; Kahn's algorithm over the
// classes' numbers.
bool HasCycle(std::size_t classes,
              const std::vector<std::pair<std::uint32_t, std::uint32_t>>& edges) {
  std::vector<std::uint32_t> incoming(classes, 0);
  std::vector<std::vector<std::uint32_t>> outgoing(classes);
  for (const auto& [from, to] : edges) {
    outgoing[from].push_back(to);
    ++incoming[to];
  }
  std::vector<std::uint32_t> ready;
  for (std::uint32_t c = 0; c < classes; ++c) {
    if (incoming[c] == 0) ready.push_back(c);
  }
  std::size_t removed = 0;
  while (!ready.empty()) {
    const std::uint32_t c = ready.back();
    ready.pop_back();
    ++removed;
    for (std::uint32_t to : outgoing[c]) {
      if (--incoming[to] == 0) ready.push_back(to);
    }
  }
  return removed != classes;
}

}  // namespace

bool TranslateTaxonomy(std::string_view document, PrologProgram& program, std::string& error) {
  program = PrologProgram{};
  std::string facts;
  std::string questions;
  std::unordered_map<std::string_view, std::uint32_t> classes;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
  const auto classNumber = [&classes](std::string_view word) {
    return classes.emplace(word, static_cast<std::uint32_t>(classes.size())).first->second;
  };
  std::size_t lineNumber = 0;
  while (!document.empty()) {
    const std::size_t end = document.find('\n');
    std::string_view line = document.substr(0, end);
    document.remove_prefix(end == std::string_view::npos ? document.size() : end + 1);
    ++lineNumber;
    if (line.empty()) continue;
    const char delimiter = line.back();
    line.remove_suffix(1);
    std::string_view words[3];
    const bool statement = delimiter == '.' && ThreeWords(line, words) && words[1] == "are" &&
                           IsClassName(words[0]) && IsClassName(words[2]);
    const bool question = delimiter == '?' && ThreeWords(line, words) && words[0] == "are" &&
                          IsClassName(words[1]) && IsClassName(words[2]);
    if (statement) {
      edges.emplace_back(classNumber(words[0]), classNumber(words[2]));
      facts.append("are('").append(words[0]).append("', '").append(words[2]).append("').\n");
      ++program.Statements;
    } else if (question) {
      questions.append("question('").append(words[1]).append("', '").append(words[2]);
      questions.append("').\n");
      ++program.Questions;
    } else {
      error = "line " + std::to_string(lineNumber) +
              " is neither \"x are y.\" nor \"are x y?\" over two class names";
      return false;
    }
  }
  if (program.Questions == 0) {
    error = "the document asks no question";
    return false;
  }
  if (program.Statements == 0) {
    // are/2 would be unknown to Prolog; every question is "maybe" then.
    facts = ":- dynamic are/2.\n";
  }
  if (HasCycle(classes.size(), edges)) {
    error = "the statements form a cycle";
    return false;
  }
  program.Text.reserve(kRules.size() + facts.size() + questions.size());
  program.Text.append(kRules).append(facts).append(questions);
  return true;
}

char VerdictOfLine(std::string_view line) {
  const std::size_t dash = line.rfind(" - ");
  if (dash != std::string_view::npos) line.remove_prefix(dash + 3);
  if (line == "yes") return 'y';
  if (line == "sometimes") return 's';
  if (line == "maybe") return 'm';
  return '\0';
}

}  // namespace mirvak
