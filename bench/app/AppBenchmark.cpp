// Drives the real window over a generated document and prints how long the user waits:
//  - open: from constructing the window on a document file to its first drawing;
//  - run: from the F9 key press to the redrawn editor with the answers, for a first run and for
//    runs that replace the answers of the one before; and to the redrawn editor with the
//    warnings, which the window shows a moment after the answers;
//  - the floor of a run: the run command alone over the same text with as many threads, in this
//    process without the window, and the editor's own share (copying its buffer out, writing a
//    whole answers region in);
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
#include <ctime>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/CompletionList.h"
#include "app/EditorText.h"
#include "app/MainWindow.h"
#include "app/MessageBox.h"
#include "bench/Documents.h"
#include "bench/app/WindowBench.h"
#include "document/RunCommand.h"
#include "document/TextLineList.h"
#include "engine/Reasoner.h"

namespace mirvak {

namespace {

// Waits in the event loop, as the window idles between events, until `window` emits `finished`
// (or at once when `going` is false already). Polling would take a core from the run.
template <typename Signal>
void WaitFor(MainWindow& window, bool (MainWindow::*going)() const, Signal finished) {
  if (!(window.*going)()) return;
  QEventLoop loop;
  QObject::connect(&window, finished, &loop, &QEventLoop::quit);
  if ((window.*going)()) loop.exec();
}

void WaitForRunEnd(MainWindow& window) {
  WaitFor(window, &MainWindow::IsRunning, &MainWindow::RunFinished);
  WaitFor(window, &MainWindow::IsChecking, &MainWindow::RunChecked);
}

// The processor time of the whole process (every thread) since `start`, in milliseconds: on a
// machine that other work shares, what a step costs rather than how long it waited for a core.
double ProcessorMilliseconds(std::clock_t start) {
  return 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

struct RunCommandTimes {
  double Wall = 0;       // median wall time, ms
  double Processor = 0;  // median processor time, ms
};

// The run command alone over `bytes`, on one thread per core as the window runs it: the medians
// of `times` runs.
RunCommandTimes MeasureRunCommand(const std::string& bytes, int times) {
  std::vector<double> elapsed;
  std::vector<double> processor;
  Reasoner engine;
  for (int i = 0; i < times; ++i) {
    const std::clock_t processorStart = std::clock();
    const Clock::time_point start = Clock::now();
    TextLineList lines = TextLineList::FromFileText(bytes);
    std::vector<QuestionAnswer> answers;
    RunControl control;
    control.Jobs = 0;
    RunCommand(
        engine, lines,
        [&answers](std::span<const QuestionAnswer> chunk) {
          answers.insert(answers.end(), chunk.begin(), chunk.end());
        },
        &control);
    elapsed.push_back(Milliseconds(Clock::now() - start));
    processor.push_back(ProcessorMilliseconds(processorStart));
  }
  return RunCommandTimes{Median(elapsed), Median(processor)};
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
  const std::unique_ptr<MainWindow> opened = OpenWindow(path);
  MainWindow& window = *opened;
  std::vector<double> stops;
  for (int i = 0; i < times; ++i) {
    window.StartOrStopRun();
    while (window.IsRunning() && !window.StatusText().startsWith(QStringLiteral("Answering"))) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    if (!window.IsRunning()) {
      std::printf("stop: the run ended before it could be stopped\n");
      return;
    }
    const Clock::time_point start = Clock::now();
    window.StartOrStopRun();
    WaitForRunEnd(window);
    Redraw(window);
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
  if (!WriteBenchDocumentFile(kind, seed, "codes.txt", counts)) return 1;
  std::printf("document %c-%llu: %llu statements, %llu questions, %llu bytes, platform %s\n",
              BenchDocumentLetter(kind), static_cast<unsigned long long>(seed),
              static_cast<unsigned long long>(counts.Statements),
              static_cast<unsigned long long>(counts.Questions),
              static_cast<unsigned long long>(counts.Bytes),
              qPrintable(QGuiApplication::platformName()));

  const Clock::time_point openStart = Clock::now();
  std::unique_ptr<MainWindow> window = OpenWindow(QStringLiteral("codes.txt"));
  Redraw(*window);
  QsciScintilla& editor = WindowBench::Editor(*window);
  std::printf("open: %.1f ms, %d lines\n", Milliseconds(Clock::now() - openStart), editor.lines());

  ActivateWindow(*window);
  std::vector<double> times;
  std::vector<double> checkedTimes;
  std::vector<double> processorTimes;  // to the answers on screen, every thread of the process
  double peakAfterFirst = 0;
  for (int run = 0; run < runs; ++run) {
    const std::clock_t processorStart = std::clock();
    const Clock::time_point start = Clock::now();
    QTest::keyClick(&editor, Qt::Key_F9);
    WaitFor(*window, &MainWindow::IsRunning, &MainWindow::RunFinished);
    // The answers on screen: what the user waits for.
    window->repaint();
    times.push_back(Milliseconds(Clock::now() - start));
    processorTimes.push_back(ProcessorMilliseconds(processorStart));
    WaitFor(*window, &MainWindow::IsChecking, &MainWindow::RunChecked);
    Redraw(*window);
    checkedTimes.push_back(Milliseconds(Clock::now() - start));
    if (run == 0) peakAfterFirst = PeakMemoryMiB();
    std::printf(
        "run %d: %.1f ms (processor %.1f ms), with the warnings %.1f ms, peak memory %.1f MiB  "
        "(%s)\n",
        run + 1, times.back(), processorTimes.back(), checkedTimes.back(), PeakMemoryMiB(),
        qPrintable(window->StatusText()));
  }
  if (runs > 0 && peakAfterFirst > 0) {
    const double ratio = PeakMemoryMiB() / peakAfterFirst;
    std::printf("peak memory: %.1f MiB after the first run, %.1f MiB after %d runs: %.2fx (%s)\n",
                peakAfterFirst, PeakMemoryMiB(), runs, ratio,
                ratio <= 1.3 ? "pass, target <= 1.3x" : "FAIL, target <= 1.3x");
  }
  const auto medianOfLater = [](const std::vector<double>& all) {
    std::vector<double> later(all.begin() + 1, all.end());
    std::sort(later.begin(), later.end());
    return std::pair(later.empty() ? 0.0 : later[later.size() / 2],
                     later.empty() ? 0.0 : later.back());
  };
  if (!times.empty()) {
    const auto [median, worst] = medianOfLater(times);
    std::printf(
        "F9 to the redrawn editor with the answers: first run %.1f ms; later runs median "
        "%.1f ms, worst %.1f ms (target <= 120 ms: %s)\n",
        times.front(), median, worst, median <= 120.0 ? "pass" : "FAIL");
    const auto [checkedMedian, checkedWorst] = medianOfLater(checkedTimes);
    std::printf(
        "F9 to the redrawn editor with the warnings: first run %.1f ms; later runs median "
        "%.1f ms, worst %.1f ms\n",
        checkedTimes.front(), checkedMedian, checkedWorst);
  }
  std::printf("lines after the runs: %d\n", editor.lines());

  // The floor: the run command over the very bytes the window runs, without the window.
  const std::string bytes = EditorBytes(editor);
  const RunCommandTimes floor = MeasureRunCommand(bytes, std::max(runs, 1));
  std::printf("the run command alone (no window, %u threads): median %.1f ms\n",
              RunControl().ThreadCount(), floor.Wall);
  if (processorTimes.size() > 1) {
    const double window =
        Median(std::vector<double>(processorTimes.begin() + 1, processorTimes.end()));
    std::printf(
        "processor time, later runs: window to the answers median %.1f ms, run command alone "
        "median %.1f ms: the window adds %.1f ms\n",
        window, floor.Processor, window - floor.Processor);
  }

  // The editor's own share of a run: copying its buffer out, and writing a whole answers region
  // in (as a first run does), then redrawing.
  {
    const std::size_t marker = bytes.find(kAnswersMarker);
    const long from =
        marker == std::string::npos ? static_cast<long>(bytes.size()) : static_cast<long>(marker);
    const std::string region = bytes.substr(static_cast<std::size_t>(from));
    editor.beginUndoAction();
    ReplaceChangedText(editor, std::string_view(), from);
    editor.endUndoAction();
    Redraw(*window);
    const Clock::time_point start = Clock::now();
    const std::string copy = EditorBytes(editor);
    const double read = Milliseconds(Clock::now() - start);
    editor.beginUndoAction();
    ReplaceChangedText(editor, region, from);
    editor.endUndoAction();
    Redraw(*window);
    const double total = Milliseconds(Clock::now() - start);
    std::printf(
        "editor share without the engine: %.1f ms (read %.1f ms of %zu bytes; write of "
        "%zu bytes and redraw %.1f ms)\n",
        total, read, copy.size(), region.size(), total - read);
  }

  if (!screenshot.isEmpty()) {
    window->grab().save(QDir(previous).absoluteFilePath(screenshot + "-window.png"));
    QTest::keyClick(&editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClicks(&editor, "is cat1 a m");
    QTest::keyClick(&editor, Qt::Key_Space, Qt::ControlModifier);
    QTest::qWait(200);
    if (QScreen* screen = window->screen()) {
      screen->grabWindow(0).save(QDir(previous).absoluteFilePath(screenshot + "-completion.png"));
    }
  }
  CloseWindow(window);
  MeasureStop(dir.path(), 5);
  QDir::setCurrent(previous);
  return 0;
}
