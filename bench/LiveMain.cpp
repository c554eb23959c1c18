// mirvak_bench_live: how long the live document takes from an edit to its updated answers.
//
//   mirvak_bench_live FILE [REPEATS]      the edits below, REPEATS times each (default 50)
//   mirvak_bench_live --load-only FILE    loads and answers once, for the peak memory alone
//   mirvak_bench_live --first-read FILE [REPEATS]
//                                         the first reading and answers of a new live document,
//                                         against a run over the same text, REPEATS times each
//                                         (default 11), back to back
//
// FILE is loaded as `mirvak` loads it (its lines joined by CR LF) and answered once. Then each
// kind of edit is made REPEATS times at places drawn from a fixed seed, each followed by Update,
// and timed from the Edit call to Update's return; after each, the inverse edit and its Update
// put the document back (timed apart, as the undo). For each kind the table gives the median and
// the worst time, and how many questions the updates searched again against all questions.
//
// With --first-read, a new live document is given the text and updated, and an engine runs over
// the text the run command reads (the marker put after it), in turn; each is timed, and the table
// gives their medians and the ratio of the first to the second, the run being the floor. Both
// answer on one thread per core.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bench/Random.h"
#include "document/Document.h"
#include "document/RunCommand.h"
#include "engine/LiveDocument.h"

namespace mirvak {

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

struct Line {
  std::size_t begin;
  std::size_t end;  // before its line break
};

std::vector<Line> LinesOf(std::string_view text) {
  std::vector<Line> lines;
  std::size_t begin = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string_view::npos;
       at = text.find("\r\n", begin)) {
    lines.push_back(Line{begin, at});
    begin = at + 2;
  }
  lines.push_back(Line{begin, text.size()});
  return lines;
}

struct Edit {
  std::size_t offset;
  std::size_t removed;
  std::string inserted;
};

struct Timings {
  std::vector<double> edit;
  std::vector<double> undo;
  std::size_t searched = 0;
  std::size_t searchedMost = 0;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

double Worst(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// Makes the edit and its Update, then the inverse and its Update.
void Measure(LiveDocument& live, const Edit& edit, Timings& timings) {
  const std::string removed = live.Text().substr(edit.offset, edit.removed);
  Clock::time_point start = Clock::now();
  live.Edit(edit.offset, edit.removed, edit.inserted);
  if (!live.Update()) std::abort();
  timings.edit.push_back(Milliseconds(Clock::now() - start));
  timings.searched += live.LastSearched();
  timings.searchedMost = std::max(timings.searchedMost, live.LastSearched());
  start = Clock::now();
  live.Edit(edit.offset, edit.inserted.size(), removed);
  if (!live.Update()) std::abort();
  timings.undo.push_back(Milliseconds(Clock::now() - start));
}

// The first reading of a new live document against a run over the same text, `repeats` times
// each, alternating.
int MeasureFirstReading(const std::string& text, int repeats) {
  const std::string runText = TextARunReads(text);
  std::vector<double> live;
  std::vector<double> run;
  std::size_t questions = 0;
  std::size_t statements = 0;
  for (int r = 0; r < repeats; ++r) {
    {
      std::string copy = text;
      LiveDocument document;
      const Clock::time_point start = Clock::now();
      document.SetText(std::move(copy));
      if (!document.Update()) return 1;
      live.push_back(Milliseconds(Clock::now() - start));
      questions = document.Questions().size();
      statements = document.Engine().Facts.size();
    }
    {
      Reasoner engine;
      RunControl control;
      std::size_t answered = 0;
      const Clock::time_point start = Clock::now();
      engine.Run(
          runText, [&answered](std::span<const QuestionAnswer> chunk) { answered += chunk.size(); },
          &control);
      run.push_back(Milliseconds(Clock::now() - start));
      if (answered != questions) return 1;
    }
  }
  std::printf("%zu statements, %zu questions, %d rounds\n", statements, questions, repeats);
  std::printf("%-40s %10s %10s\n", "", "median ms", "worst ms");
  std::printf("%-40s %10.2f %10.2f\n", "live document: SetText + first Update", Median(live),
              Worst(live));
  std::printf("%-40s %10.2f %10.2f\n", "run over the same text (floor)", Median(run), Worst(run));
  std::printf("%-40s %10.2f x floor\n", "  as a ratio", Median(live) / Median(run));
  return 0;
}

}  // namespace

}  // namespace mirvak

int main(int argc, char** argv) {
  using namespace mirvak;
  const bool loadOnly = argc >= 2 && std::string_view(argv[1]) == "--load-only";
  const bool firstRead = argc >= 2 && std::string_view(argv[1]) == "--first-read";
  const int fileArgument = loadOnly || firstRead ? 2 : 1;
  if (argc <= fileArgument) {
    std::fprintf(stderr, "Usage: mirvak_bench_live [--load-only | --first-read] FILE [REPEATS]\n");
    return 2;
  }
  const int repeats =
      argc > fileArgument + 1 ? std::atoi(argv[fileArgument + 1]) : (firstRead ? 11 : 50);

  std::string text;
  {
    Document document;
    std::string error;
    if (!LoadDocument(argv[fileArgument], document, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    text = document.Lines.TakeText();
  }
  if (firstRead) return MeasureFirstReading(text, std::max(repeats, 1));
  LiveDocument live;
  Clock::time_point start = Clock::now();
  live.SetText(std::move(text));
  if (!live.Update()) return 1;
  const double loaded = Milliseconds(Clock::now() - start);
  const std::size_t questions = live.Questions().size();
  std::printf("%s: %zu statements, %zu questions; first reading and answers %.0f ms\n",
              argv[fileArgument], live.Engine().Facts.size(), questions, loaded);
  if (loadOnly) return 0;

  // The lines of each kind, from the text as loaded (every edit is undone before the next).
  const std::vector<Line> lines = LinesOf(live.Text());
  std::vector<std::size_t> statements;
  std::vector<std::size_t> questionLines;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line =
        std::string_view(live.Text()).substr(lines[i].begin, lines[i].end - lines[i].begin);
    if (line.empty()) continue;
    (line.back() == '?' ? questionLines : statements).push_back(i);
  }
  if (statements.empty() || questionLines.empty()) {
    std::fprintf(stderr, "The document needs statements and questions.\n");
    return 1;
  }

  BenchRandom random(1);
  const auto inLine = [&](std::size_t line) {
    // A place inside the line's words, never at its delimiter.
    const Line& at = lines[line];
    return at.begin + static_cast<std::size_t>(random.Below(std::max<std::size_t>(1, at.end - at.begin - 1)));
  };
  struct Kind {
    const char* name;
    Timings timings;
  };
  Kind kinds[] = {{"type a character in a statement", {}},
                  {"type a character in a question", {}},
                  {"type a character on a blank line", {}},
                  {"delete a statement", {}},
                  {"paste 100 statements", {}}};
  for (int r = 0; r < repeats; ++r) {
    const std::size_t statement = statements[random.Below(statements.size())];
    Measure(live, Edit{inLine(statement), 0, "k"}, kinds[0].timings);
    const std::size_t question = questionLines[random.Below(questionLines.size())];
    Measure(live, Edit{inLine(question), 0, "k"}, kinds[1].timings);
    // A blank line is made first, untimed, then typed on.
    const std::size_t blankAt = lines[statements[random.Below(statements.size())]].begin;
    live.Edit(blankAt, 0, "\r\n");
    if (!live.Update()) return 1;
    Measure(live, Edit{blankAt, 0, "q"}, kinds[2].timings);
    live.Edit(blankAt, 2, "");
    if (!live.Update()) return 1;
    const Line& deleted = lines[statements[random.Below(statements.size())]];
    Measure(live, Edit{deleted.begin, deleted.end + 2 - deleted.begin, ""}, kinds[3].timings);
    // 100 lines of the document itself, pasted at another line's start.
    const std::size_t first = random.Below(statements.size() - std::min<std::size_t>(100, statements.size() - 1));
    const Line& from = lines[statements[first]];
    const Line& to = lines[statements[std::min(first + 99, statements.size() - 1)]];
    const std::string pasted = live.Text().substr(from.begin, to.end + 2 - from.begin);
    Measure(live, Edit{lines[statements[random.Below(statements.size())]].begin, 0, pasted},
            kinds[4].timings);
  }

  std::printf("%-34s %10s %10s %10s %10s %22s\n", "edit", "median ms", "worst ms", "undo med",
              "undo worst", "searched again (most)");
  for (const Kind& kind : kinds) {
    const Timings& t = kind.timings;
    std::printf("%-34s %10.2f %10.2f %10.2f %10.2f %10.1f (%zu) / %zu\n", kind.name, Median(t.edit),
                Worst(t.edit), Median(t.undo), Worst(t.undo),
                static_cast<double>(t.searched) / static_cast<double>(t.edit.size()), t.searchedMost,
                questions);
  }
  return 0;
}
