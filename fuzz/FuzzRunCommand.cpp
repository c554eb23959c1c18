// The run command on arbitrary bytes, as `mirvak` and the window load them.
//
// What must hold for every input: the run ends; the user's lines above the marker come out
// unchanged, followed by one marker line; below it stands one answer line per question, in order,
// each ending with the question's text, " - " and its verdict, with nothing else but the empty
// lines that questions starting a line bring; and a second run over the result gives the very
// same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/Document.h"
#include "document/LineList.h"
#include "document/RunCommand.h"
#include "document/TextLineList.h"
#include "engine/Reasoner.h"

namespace mirvak {

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

void CheckOneRun(const std::vector<std::string>& before, const std::vector<std::string>& after,
                 const RunSummary& summary) {
  std::size_t marker = 0;
  while (marker < before.size() && !LinesEqualIgnoringCase(before[marker], kAnswersMarker)) {
    ++marker;
  }
  Require(after.size() > marker);
  for (std::size_t i = 0; i < marker; ++i) Require(after[i] == before[i]);
  Require(after[marker] == kAnswersMarker);

  Require(summary.Outcomes.size() == summary.Questions);
  std::size_t answer = 0;
  for (std::size_t i = marker + 1; i < after.size(); ++i) {
    if (after[i].empty()) continue;
    Require(answer < summary.Outcomes.size());
    const QuestionOutcome& outcome = summary.Outcomes[answer++];
    const std::string end =
        std::string(outcome.Text) + " - " + std::string(VerdictWord(outcome.Answer.Verdict));
    Require(EndsWith(after[i], end));
  }
  Require(answer == summary.Outcomes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // Bytes that cannot be decoded (invalid UTF-16) are refused before any run.
  const std::optional<Document> parsed = ParseDocument(bytes);
  if (!parsed) return 0;
  const std::vector<std::string> before = parsed->Lines.AllLines();

  TextLineList lines = parsed->Lines;
  Reasoner engine;
  const RunSummary summary = RunCommand(engine, lines);
  Require(!summary.Cancelled);
  CheckOneRun(before, lines.AllLines(), summary);

  // Answers replace answers: a second run changes nothing, in a fresh engine or the same one.
  const std::string first = lines.ReadText();
  RunCommand(engine, lines);
  Require(lines.ReadText() == first);
  TextLineList again(lines.AllLines());
  Reasoner freshEngine;
  RunCommand(freshEngine, again);
  Require(again.ReadText() == first);
  return 0;
}

}  // namespace mirvak
