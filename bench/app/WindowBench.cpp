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
  auto form = std::make_unique<MainWindow>(fileName.toStdString());
  form->show();
  if (!QTest::qWaitForWindowExposed(form.get())) std::fprintf(stderr, "window not exposed\n");
  return form;
}

void ActivateWindow(MainWindow& form) {
  form.activateWindow();
  if (!QTest::qWaitForWindowActive(&form)) std::fprintf(stderr, "window not active\n");
  WindowBench::Editor(form).setFocus();
}

void CloseWindow(std::unique_ptr<MainWindow>& form) {
  WindowBench::Editor(*form).setModified(false);
  form.reset();
}

QsciScintilla& WindowBench::Editor(MainWindow& form) { return *form.Editor; }

CompletionList& WindowBench::Completions(MainWindow& form) { return *form.Completions; }

}  // namespace mirvak
