// Drives the real window and prints how long the editor makes the user wait:
//  - typing: one key press in a 100,000-line document, from the press to the redrawn editor
//    (styling included), at the top, in the middle and at the end of the document, with the
//    highlighter for this language; the target is under 16 ms per key;
//  - completion: Ctrl+Space over 100,000 words, to the list drawn, then narrowing it by typed
//    letters; the target is under 30 ms for opening and for each narrowing step.
// Each figure is the median and the worst of many presses after one press that is not counted.
// Typing is also measured with no highlighter at all, the floor that the editor widget itself
// sets, and the highlighter's own styling is timed apart.
// Usage: mirvak_editor_bench [--lines N] [--words N] [--keys N] [--highlighting Mirvak|Pascal]
#include <Qsci/qscilexercustom.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/CompletionList.h"
#include "app/Highlighting.h"
#include "app/MainWindow.h"
#include "bench/app/WindowBench.h"

namespace mirvak {

}  // namespace mirvak

int main(int argc, char* argv[]) {
  using namespace mirvak;
  QApplication application(argc, argv);
  QStandardPaths::setTestModeEnabled(true);
  StoreHighlighting(Highlighting::Mirvak);
  int lineCount = 100000;
  int wordCount = 100000;
  int keys = 50;
  const QStringList arguments = QCoreApplication::arguments();
  for (int i = 1; i + 1 < arguments.size(); i += 2) {
    if (arguments[i] == "--lines") lineCount = arguments[i + 1].toInt();
    if (arguments[i] == "--words") wordCount = arguments[i + 1].toInt();
    if (arguments[i] == "--keys") keys = std::max(1, arguments[i + 1].toInt());
    if (arguments[i] == "--highlighting")
      StoreHighlighting(arguments[i + 1] == "Pascal" ? Highlighting::Pascal : Highlighting::Mirvak);
  }
  AnswerBoxes();

  QTemporaryDir dir;
  const QString previous = QDir::currentPath();
  QDir::setCurrent(dir.path());
  {
    // Statements and questions of many words, link words among them, and answers below.
    std::string text;
    for (int i = 0; i < lineCount; ++i) {
      text += i % 5 == 4 ? "are cat" + std::to_string(i) + " the animals of the farm?\r\n"
                         : "cat" + std::to_string(i) + " is a mammal that does purr. it is.\r\n";
    }
    QFile file(QStringLiteral("codes.txt"));
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(text.data(), static_cast<qint64>(text.size()));
  }
  std::unique_ptr<MainWindow> window = OpenWindow(QStringLiteral("codes.txt"));
  ActivateWindow(*window);
  QsciScintilla& editor = WindowBench::Editor(*window);
  Redraw(*window);
  std::printf("document: %d lines, platform %s\n", editor.lines(),
              qPrintable(QGuiApplication::platformName()));

  // One key press and the redraw it causes; also the highlighter's own share of it: styling the
  // lines on show from the caret's line, which is what the editor asks of it after a key.
  const auto typeAt = [&](int line, std::vector<double>& keyTimes, std::vector<double>& styling) {
    editor.setCursorPosition(line, 0);
    Redraw(*window);
    QTest::keyClick(&editor, Qt::Key_X);
    Redraw(*window);
    for (int k = 0; k < keys; ++k) {
      const Clock::time_point start = Clock::now();
      QTest::keyClick(&editor, k % 2 == 0 ? Qt::Key_Period : Qt::Key_A);
      Redraw(*window);
      keyTimes.push_back(Milliseconds(Clock::now() - start));
      if (auto* lexer = qobject_cast<QsciLexerCustom*>(editor.lexer())) {
        const long first = editor.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
        const long shown = editor.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
        const long from = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
        const long to =
            editor.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, first + shown);
        const Clock::time_point styleStart = Clock::now();
        lexer->styleText(static_cast<int>(from), static_cast<int>(std::max(from + 1, to)));
        styling.push_back(Milliseconds(Clock::now() - styleStart));
      }
    }
  };
  // The same presses with no highlighter give the floor: what the editor widget itself costs.
  QsciLexer* highlighter = editor.lexer();
  for (const auto& [where, line] :
       {std::pair<const char*, int>{"top", 0}, {"middle", lineCount / 2}, {"end", lineCount - 1}}) {
    std::vector<double> withHighlighter;
    std::vector<double> styling;
    std::vector<double> floor;
    std::vector<double> unused;
    editor.setLexer(highlighter);
    typeAt(line, withHighlighter, styling);
    editor.setLexer(nullptr);
    typeAt(line, floor, unused);
    editor.setLexer(highlighter);
    char label[80];
    std::snprintf(label, sizeof label, "key press at the %s, highlighter:", where);
    Report(label, withHighlighter, 16.0);
    std::snprintf(label, sizeof label, "key press at the %s, no highlighter (floor):", where);
    Report(label, floor, 16.0);
    std::snprintf(label, sizeof label, "  the highlighter's styling per key:");
    Report(label, styling, 16.0);
  }

  // The completion list over wordCount words, offered as a run would offer them, in a window on a
  // short document, so the editor's own cost at the end of a long one is not counted.
  CloseWindow(window);
  {
    QFile file(QStringLiteral("codes.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
    file.write("owls are birds.\r\n");
  }
  window = OpenWindow(QStringLiteral("codes.txt"));
  QsciScintilla& shortEditor = WindowBench::Editor(*window);
  shortEditor.setFocus();
  std::vector<std::string> words;
  words.reserve(static_cast<std::size_t>(wordCount));
  for (int i = 0; i < wordCount; ++i) words.push_back("word" + std::to_string(i));
  CompletionList& proposal = WindowBench::Completions(*window);
  proposal.AddItems(words);
  std::vector<double> opening;
  std::vector<double> narrowing;
  for (int k = 0; k <= keys; ++k) {
    shortEditor.setCursorPosition(1, 0);
    const Clock::time_point start = Clock::now();
    QTest::keyClick(&shortEditor, Qt::Key_Space, Qt::ControlModifier);
    Redraw(*proposal.Popup());
    const double opened = Milliseconds(Clock::now() - start);
    // Narrowing: "w" keeps every word, "word1" keeps a ninth of them, "word12345" one.
    double slowest = 0;
    for (const char letter : std::string("word12345")) {
      const Clock::time_point step = Clock::now();
      QTest::keyClick(&shortEditor, letter);
      Redraw(*proposal.Popup());
      slowest = std::max(slowest, Milliseconds(Clock::now() - step));
    }
    QTest::keyClick(&shortEditor, Qt::Key_Escape);
    shortEditor.setText(QStringLiteral("owls are birds.\n"));
    if (k == 0) continue;  // the first opening is not counted
    opening.push_back(opened);
    narrowing.push_back(slowest);
  }
  char label[80];
  std::snprintf(label, sizeof label, "completion over %d words, opening:", wordCount);
  Report(label, opening, 30.0);
  std::snprintf(label, sizeof label, "completion, slowest narrowing step:");
  Report(label, narrowing, 30.0);

  CloseWindow(window);
  QDir::setCurrent(previous);
  return 0;
}
