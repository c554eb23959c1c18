/*
 * Opens, focuses, redraws and closes a MainWindow for benchmarks, and sums up the times they
 * measured. AnswerBoxes replaces hooks shared by the whole program, so it has to be called before
 * any step that could raise a box.
 */
#include "bench/app/WindowBench.h"

#include <Qsci/qsciscintilla.h>

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdio>

#include "app/MainWindow.h"
#include "app/MessageBox.h"

namespace mirvak {

double Milliseconds(Clock::duration elapsed) {
  return std::chrono::duration<double, std::milli>(elapsed).count();
}

void Redraw(QWidget& window) {
  window.repaint();
  QCoreApplication::processEvents();
}

void Report(const char* what, std::vector<double> times, double target) {
  if (times.empty()) return;
  std::sort(times.begin(), times.end());
  // After the sort an even count gives the upper of the two middle times: of 4 times, index 2, the
  // third smallest.
  const double median = times[times.size() / 2];
  const double worst = times.back();
  std::printf("%-44s median %7.2f ms, worst %7.2f ms  (target < %.0f ms: %s)\n", what, median,
              worst, target, worst < target ? "pass" : "FAIL");
}

void AnswerBoxes() {
  ShowFailureHook = [](const QString&, const QString& text) {
    std::fprintf(stderr, "failure box: %s\n", qPrintable(text));
  };
  AskToSaveHook = [](const QString&) { return SaveChoice::Discard; };
}

std::unique_ptr<MainWindow> OpenWindow(const QString& fileName) {
  auto window = std::make_unique<MainWindow>(fileName.toStdString());
  window->show();
  // A window that isn't exposed in time is only reported; the caller gets it all the same.
  if (!QTest::qWaitForWindowExposed(window.get())) std::fprintf(stderr, "window not exposed\n");
  return window;
}

void ActivateWindow(MainWindow& window) {
  window.activateWindow();
  if (!QTest::qWaitForWindowActive(&window)) std::fprintf(stderr, "window not active\n");
  WindowBench::Editor(window).setFocus();
}

void CloseWindow(std::unique_ptr<MainWindow>& window) {
  // The modified flag has to be cleared while the editor still exists; reset() then destroys the
  // window and leaves the caller's pointer null.
  WindowBench::Editor(*window).setModified(false);
  window.reset();
}

QsciScintilla& WindowBench::Editor(MainWindow& window) { return *window.Editor; }

CompletionList& WindowBench::Completions(MainWindow& window) { return *window.Completions; }

}  // namespace mirvak
