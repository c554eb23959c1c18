// What the window's tests share: each test works in a temporary working directory of its own
// with real files, opens the real window on one of them, reads the editor's text back byte for
// byte, and answers the program's boxes through their hooks, so that a test sees what a user
// would be told or asked (a test cannot press OK).
//
// A Qt Test class derives from QObject and from WindowFixture, calls StartTest() in its init()
// and EndTest() in its cleanup(); the settings are each test's own concern.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "app/MainWindow.h"
#include "app/MessageBox.h"

class QsciScintilla;

namespace mirvak {

class CompletionList;

// Generous: a run of the window's tests is slow under load, never wrong because of it.
inline constexpr int kRunTimeout = 120000;

class WindowFixture {
 protected:
  // A failure box as the window would have shown it.
  struct ShownFailure {
    QString Title;
    QString Text;
    // Whether the main window was on screen when the box came.
    bool WindowVisible = false;
  };

  // A new temporary working directory; failure boxes are collected in failures_ and the save
  // question is counted in saveQuestions_ and answered with saveAnswer_ (Cancel unless a test
  // says otherwise).
  void StartTest();
  // Closes the window without any question, clears every box's hook and goes back to the
  // working directory the test started in.
  void EndTest();

  // A file of the test's working directory, written or read byte for byte.
  void WriteFile(const QString& name, const QByteArray& bytes) const;
  QByteArray ReadFile(const QString& name) const;
  QString PathOf(const QString& name) const;

  // The window on the document file `name`, shown, active and with the editor focused.
  MainWindow& Open(const QString& name = QStringLiteral("codes.txt"));
  QsciScintilla& Editor() const;
  CompletionList& Completions() const;
  // The window's file, empty when it has none.
  QString FileName() const;

  // The editor's lines as the editor itself counts them, without their line ends.
  QByteArrayList Lines() const;
  // The editor's whole text as it holds it (UTF-8).
  QByteArray Bytes() const;

  // F9 in the editor, then the wait for the run's end, its warnings included: a run goes on in
  // the background.
  void Run() const;
  void StartRun() const;
  void WaitForRunEnd() const;

  std::unique_ptr<QTemporaryDir> dir_;
  QString previousDir_;
  std::unique_ptr<MainWindow> window_;
  QList<ShownFailure> failures_;
  int saveQuestions_ = 0;
  SaveChoice saveAnswer_ = SaveChoice::Cancel;
};

}  // namespace mirvak
