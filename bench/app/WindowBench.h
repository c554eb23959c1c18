// What the window's benchmarks share: a wall clock in milliseconds, the redraw that ends every
// measured step, the window opened as a user meets it, and its editor and completion list.
// A benchmark answers the program's boxes itself: a failure is printed to stderr, a question
// about unsaved changes is answered "discard", so nothing waits for a hand that is not there.
#pragma once

#include <QString>
#include <chrono>
#include <memory>
#include <vector>

class QWidget;
class QsciScintilla;

namespace mirvak {

class CompletionList;
class MainWindow;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration elapsed);
// Paints `window` now and handles what the paint queued: the end of a step the user sees.
void Redraw(QWidget& window);
// Prints one line: the median and the worst of `times` against `target` milliseconds.
void Report(const char* what, std::vector<double> times, double target);

// Prints failure boxes to stderr and answers the save question with Discard.
void AnswerBoxes();
// The window on `fileName`, shown and exposed.
std::unique_ptr<MainWindow> OpenWindow(const QString& fileName);
// Makes `window` the active window and focuses its editor, as a user's click would.
void ActivateWindow(MainWindow& window);
// Closes `window` without asking about unsaved changes.
void CloseWindow(std::unique_ptr<MainWindow>& window);

// The window's parts that a benchmark drives directly.
class WindowBench {
 public:
  static QsciScintilla& Editor(MainWindow& window);
  static CompletionList& Completions(MainWindow& window);
};

}  // namespace mirvak
