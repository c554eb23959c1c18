// Drives the real window with live answers on and prints how long the user waits from an edit to
// the updated verdicts drawn beside the questions, for edits of every kind in a large document:
//  - one character typed in a statement, in a question, and on a blank line;
//  - a statement's line deleted;
//  - 100 statements pasted;
// each measured from the edit to the live answers of the new text shown and the window redrawn.
// The targets: median <= 33 ms, worst <= 100 ms. Each edit is undone after it is measured (not
// timed), so every edit meets the same document. Also printed: how many questions each kind of
// edit searched again, of how many.
// The document is one of the benchmark documents (Taxonomy by default: 100,000 statements and
// 10,000 questions), written as codes.txt into a temporary working directory.
// Usage: mirvak_live_bench [--document T|L|C|Y] [--seed S] [--edits N]
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/LiveAnswers.h"
#include "app/MainWindow.h"
#include "bench/Documents.h"
#include "bench/app/WindowBench.h"

namespace mirvak {

// Handles events until the live answers are those of the editor's text; false after a minute.
bool WaitForLiveAnswers(LiveAnswers& live) {
  QElapsedTimer waited;
  waited.start();
  while (!live.IsCurrent()) {
    if (waited.elapsed() > 60000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return true;
}

}  // namespace mirvak

int main(int argc, char* argv[]) {
  using namespace mirvak;
  QApplication application(argc, argv);
  QStandardPaths::setTestModeEnabled(true);
  SetApplicationNames();
  QSettings().setValue(QStringLiteral("View/LiveAnswers"), true);
  BenchDocument kind = BenchDocument::Taxonomy;
  std::uint64_t seed = 1;
  int edits = 30;
  const QStringList arguments = QCoreApplication::arguments();
  for (int i = 1; i + 1 < arguments.size(); i += 2) {
    if (arguments[i] == "--document") {
      const std::optional<BenchDocument> parsed =
          ParseBenchDocument(arguments[i + 1].toStdString());
      if (!parsed) {
        std::fprintf(stderr, "unknown document %s\n", qPrintable(arguments[i + 1]));
        return 2;
      }
      kind = *parsed;
    }
    if (arguments[i] == "--seed") seed = arguments[i + 1].toULongLong();
    if (arguments[i] == "--edits") edits = std::max(1, arguments[i + 1].toInt());
  }
  AnswerBoxes();

  QTemporaryDir dir;
  const QString previous = QDir::currentPath();
  QDir::setCurrent(dir.path());
  GeneratedCounts counts;
  if (!WriteBenchDocumentFile(kind, seed, "codes.txt", counts)) return 1;
  std::printf("document %c-%llu: %llu statements, %llu questions, platform %s\n",
              BenchDocumentLetter(kind), static_cast<unsigned long long>(seed),
              static_cast<unsigned long long>(counts.Statements),
              static_cast<unsigned long long>(counts.Questions),
              qPrintable(QGuiApplication::platformName()));

  const Clock::time_point openStart = Clock::now();
  std::unique_ptr<MainWindow> window = OpenWindow(QStringLiteral("codes.txt"));
  ActivateWindow(*window);
  LiveAnswers& live = *window->Live;
  if (!WaitForLiveAnswers(live)) {
    std::fprintf(stderr, "the live answers did not come\n");
    return 1;
  }
  Redraw(*window);
  std::printf("open to the first live answers drawn: %.1f ms\n",
              Milliseconds(Clock::now() - openStart));
  QsciScintilla& editor = WindowBench::Editor(*window);

  // The lines the edits go to: statements in the first part of the document, questions in the
  // last, and a blank line made (not timed) after the last statement.
  int firstQuestion = 0;
  while (firstQuestion < editor.lines() && !editor.text(firstQuestion).contains(QLatin1Char('?'))) {
    ++firstQuestion;
  }
  const int statementLines = std::max(1, firstQuestion);
  const int questionLines = std::max(1, editor.lines() - 1 - firstQuestion);
  editor.insertAt(QStringLiteral("\n"), firstQuestion, 0);
  const int blankLine = firstQuestion;
  ++firstQuestion;
  WaitForLiveAnswers(live);
  std::string pasted;
  for (int i = 0; i < 100; ++i) pasted += "pastedword" + std::to_string(i) + " are pastedthing.\n";

  struct Edit {
    const char* Name;
    std::function<void(int)> Make;
  };
  const Edit kEdits[] = {
      {"type a character in a statement",
       [&](int i) {
         const int line = (i * 7919) % statementLines;
         editor.setCursorPosition(line, 2);
         QTest::keyClick(&editor, Qt::Key_Q);
       }},
      {"type a character in a question",
       [&](int i) {
         const int line = firstQuestion + (i * 7919) % questionLines;
         editor.setCursorPosition(line, 5);
         QTest::keyClick(&editor, Qt::Key_Q);
       }},
      {"type a character on a blank line",
       [&](int) {
         editor.setCursorPosition(blankLine, 0);
         QTest::keyClick(&editor, Qt::Key_Q);
       }},
      {"delete a statement's line",
       [&](int i) {
         const int line = (i * 7919) % statementLines;
         editor.setSelection(line, 0, line + 1, 0);
         QTest::keyClick(&editor, Qt::Key_Delete);
       }},
      {"paste 100 statements",
       [&](int i) {
         const int line = (i * 7919) % statementLines;
         editor.setCursorPosition(line, 0);
         editor.SendScintilla(QsciScintillaBase::SCI_REPLACESEL, static_cast<unsigned long>(0),
                              pasted.c_str());
       }},
  };
  const std::size_t total = live.QuestionCount();
  for (const Edit& edit : kEdits) {
    std::vector<double> times;
    std::vector<std::size_t> searched;
    for (int i = 0; i <= edits; ++i) {
      const Clock::time_point start = Clock::now();
      edit.Make(i);
      if (!WaitForLiveAnswers(live)) {
        std::fprintf(stderr, "%s: the live answers did not come\n", edit.Name);
        return 1;
      }
      Redraw(*window);
      const double elapsed = Milliseconds(Clock::now() - start);
      // The first of each kind warms the caches and is not counted.
      if (i > 0) {
        times.push_back(elapsed);
        searched.push_back(live.LastSearched());
      }
      editor.undo();
      WaitForLiveAnswers(live);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("%-36s median %7.2f ms (target <= 33: %s), worst %7.2f ms (target <= 100: %s)\n",
                edit.Name, median, median <= 33.0 ? "met" : "missed", times.back(),
                times.back() <= 100.0 ? "met" : "missed");
    std::sort(searched.begin(), searched.end());
    std::printf("    questions searched again: median %zu, most %zu, of %zu\n",
                searched[searched.size() / 2], searched.back(), total);
  }

  CloseWindow(window);
  QDir::setCurrent(previous);
  return 0;
}
