// Drives the real window over a generated document and prints how long the user waits:
//  - open: from constructing the form on a document file to the first drawn window;
//  - run: from the F9 key press to the redrawn editor, for a first run and for runs that
//    replace the answers of the one before;
//  - memory: the process's peak resident memory after the first run and after the last; the
//    runs after the first may add at most 30% (target: peak after 10 runs <= 1.3 x after one);
//  - stop: from Stop pressed during a run of a runaway document to the idle, redrawn window.
// The document is one of the benchmark documents (Taxonomy by default: 100,000 statements and
// 10,000 questions), written as codes.txt into a temporary working directory.
// Usage: mirvak_app_bench [--document T|L|C|P|Y] [--seed S] [--runs R] [--screenshot PREFIX]
// With --screenshot the window is also drawn to PREFIX-window.png and, with the completion list
// open, to PREFIX-completion.png (the whole screen), to look at the layout.
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/CompletionList.h"
#include "app/EditorLineList.h"
#include "app/Main.h"
#include "app/MessageBox.h"
#include "bench/Documents.h"
#include "bench/app/WindowBench.h"

namespace mirvak {

namespace {

void WaitForRunEnd(TForm1& form) {
  while (form.IsRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

// The process's peak resident memory so far, in MiB (the kernel's VmHWM); 0 where unknown.
double PeakMemoryMiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      double kib = 0;
      status >> kib;
      return kib / 1024.0;
    }
    status.ignore(1 << 16, '\n');
  }
  return 0;
}

// How long the window takes from Stop to idle: a document whose every question runs into the
// search bounds, stopped once the status bar shows it answering; the median and worst of
// `times` stops.
void MeasureStop(const QString& folder, int times) {
  QByteArray text = "x are x x.\r\ncats are animals.";
  for (int i = 0; i < 20000; ++i) text += "\r\nare x z" + QByteArray::number(i) + "?";
  const QString path = QDir(folder).absoluteFilePath(QStringLiteral("runaway.txt"));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return;
  }
  const std::unique_ptr<TForm1> window = OpenWindow(path);
  TForm1& form = *window;
  std::vector<double> stops;
  for (int i = 0; i < times; ++i) {
    form.Button1Click();
    while (form.IsRunning() && !form.StatusText().startsWith(QStringLiteral("Answering"))) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    if (!form.IsRunning()) {
      std::printf("stop: the run ended before it could be stopped\n");
      return;
    }
    const Clock::time_point start = Clock::now();
    form.Button1Click();
    WaitForRunEnd(form);
    Redraw(form);
    stops.push_back(Milliseconds(Clock::now() - start));
  }
  std::sort(stops.begin(), stops.end());
  std::printf("stop to idle window: median %.1f ms, worst %.1f ms (%d stops)\n",
              stops[stops.size() / 2], stops.back(), times);
}

}  // namespace

}  // namespace mirvak

int main(int argc, char* argv[]) {
  using namespace mirvak;
  QApplication application(argc, argv);
  SetApplicationNames();
  // The window's remembered place belongs to the user, not to the benchmark.
  QStandardPaths::setTestModeEnabled(true);
  BenchDocument kind = BenchDocument::Taxonomy;
  std::uint64_t seed = 1;
  int runs = 10;
  QString screenshot;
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
    if (arguments[i] == "--runs") runs = arguments[i + 1].toInt();
    if (arguments[i] == "--screenshot") screenshot = arguments[i + 1];
  }

  AnswerBoxes();

  QTemporaryDir dir;
  const QString previous = QDir::currentPath();
  QDir::setCurrent(dir.path());
  GeneratedCounts counts;
  {
    std::FILE* file = std::fopen("codes.txt", "wb");
    if (file == nullptr) return 1;
    const bool written = WriteBenchDocument(kind, seed, file, counts);
    if (std::fclose(file) != 0 || !written) return 1;
  }
  std::printf("document %c-%llu: %llu statements, %llu questions, %llu bytes, platform %s\n",
              BenchDocumentLetter(kind), static_cast<unsigned long long>(seed),
              static_cast<unsigned long long>(counts.Statements),
              static_cast<unsigned long long>(counts.Questions),
              static_cast<unsigned long long>(counts.Bytes),
              qPrintable(QGuiApplication::platformName()));

  const Clock::time_point openStart = Clock::now();
  std::unique_ptr<TForm1> form = OpenWindow(QStringLiteral("codes.txt"));
  Redraw(*form);
  QsciScintilla& editor = WindowBench::Editor(*form);
  std::printf("open: %.1f ms, %d lines\n", Milliseconds(Clock::now() - openStart), editor.lines());

  ActivateWindow(*form);
  std::vector<double> times;
  double peakAfterFirst = 0;
  for (int run = 0; run < runs; ++run) {
    const Clock::time_point start = Clock::now();
    QTest::keyClick(&editor, Qt::Key_F9);
    WaitForRunEnd(*form);
    Redraw(*form);
    times.push_back(Milliseconds(Clock::now() - start));
    if (run == 0) peakAfterFirst = PeakMemoryMiB();
    std::printf("run %d: %.1f ms, peak memory %.1f MiB  (%s)\n", run + 1, times.back(),
                PeakMemoryMiB(), qPrintable(form->StatusText()));
  }
  if (runs > 0 && peakAfterFirst > 0) {
    const double ratio = PeakMemoryMiB() / peakAfterFirst;
    std::printf("peak memory: %.1f MiB after the first run, %.1f MiB after %d runs: %.2fx (%s)\n",
                peakAfterFirst, PeakMemoryMiB(), runs, ratio,
                ratio <= 1.3 ? "pass, target <= 1.3x" : "FAIL, target <= 1.3x");
  }
  if (!times.empty()) {
    std::vector<double> later(times.begin() + 1, times.end());
    std::sort(later.begin(), later.end());
    std::printf("first run: %.1f ms; later runs: median %.1f ms, worst %.1f ms\n", times.front(),
                later.empty() ? 0.0 : later[later.size() / 2], later.empty() ? 0.0 : later.back());
  }
  std::printf("lines after the runs: %d\n", editor.lines());

  // The window's own share of a run: reading the editor's lines out and writing them back.
  {
    const Clock::time_point start = Clock::now();
    EditorLineList list(editor);
    const std::string text = list.ReadText();
    editor.beginUndoAction();
    list.WriteText(text);
    editor.endUndoAction();
    Redraw(*form);
    std::printf("editor read and write without the engine: %.1f ms\n",
                Milliseconds(Clock::now() - start));
  }

  if (!screenshot.isEmpty()) {
    form->grab().save(QDir(previous).absoluteFilePath(screenshot + "-window.png"));
    QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClicks(&editor, "is cat1 a m");
    QTest::keyClick(&editor, Qt::Key_Space, Qt::ControlModifier);
    QTest::qWait(200);
    if (QScreen* screen = form->screen()) {
      screen->grabWindow(0).save(QDir(previous).absoluteFilePath(screenshot + "-completion.png"));
    }
  }
  CloseWindow(form);
  MeasureStop(dir.path(), 5);
  QDir::setCurrent(previous);
  return 0;
}
