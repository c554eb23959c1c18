/*
 * Drives a real main window over files in a temporary directory and reads its text back through
 * Scintilla messages. StartTest enters that directory and installs hooks that record failure boxes
 * and answer the save question; EndTest removes the window, the hooks and the directory. The
 * editor, file name and run helpers dereference window_, so Open must come first.
 */
#include "tests/app/AppTestSupport.h"

#include <Qsci/qsciscintilla.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include "app/DocumentFile.h"
#include "app/MenuBar.h"

namespace mirvak {

void WindowFixture::StartTest() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  // Read before the switch below, since EndTest returns to it.
  previousDir_ = QDir::currentPath();
  QVERIFY(QDir::setCurrent(dir_->path()));
  failures_.clear();
  saveQuestions_ = 0;
  saveAnswer_ = SaveChoice::Cancel;
  ShowFailureHook = [this](const QString& title, const QString& text) {
    // A failure can come while no main window exists, hence the null test.
    failures_.append({title, text, theMainWindow != nullptr && theMainWindow->isVisible()});
  };
  AskToSaveHook = [this](const QString&) {
    ++saveQuestions_;
    return saveAnswer_;
  };
}

void WindowFixture::EndTest() {
  if (window_) {
    // Nothing may ask about unsaved changes on the way out of a test.
    if (window_->File != nullptr) window_->File->MarkSaved();
    // The hooks are still set here, so a failure box raised while the window closes is recorded
    // too.
    window_.reset();
  }
  ShowFailureHook = nullptr;
  AskToSaveHook = nullptr;
  AskChoiceHook = nullptr;
  AskTextHook = nullptr;
  ChooseFileToOpenHook = nullptr;
  ChooseSaveAsHook = nullptr;
  // Leave the directory before dir_ deletes it: Windows refuses to remove a process's current
  // directory.
  QDir::setCurrent(previousDir_);
  dir_.reset();
}

void WindowFixture::WriteFile(const QString& name, const QByteArray& bytes) const {
  QFile file(dir_->filePath(name));
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray WindowFixture::ReadFile(const QString& name) const {
  QFile file(dir_->filePath(name));
  if (!file.open(QIODevice::ReadOnly)) return "<cannot read " + name.toUtf8() + ">";
  return file.readAll();
}

QString WindowFixture::PathOf(const QString& name) const { return dir_->filePath(name); }

MainWindow& WindowFixture::Open(const QString& name) {
  // On a second Open the new window is built before the assignment destroys the old one.
  window_ = std::make_unique<MainWindow>(name.toStdString());
  window_->show();
  window_->activateWindow();
  if (!QTest::qWaitForWindowActive(window_.get())) qWarning("the window did not become active");
  Editor().setFocus();
  return *window_;
}

QsciScintilla& WindowFixture::Editor() const { return *window_->Editor; }

CompletionList& WindowFixture::Completions() const { return *window_->Completions; }

QString WindowFixture::FileName() const { return QString::fromStdString(window_->FileName()); }

QByteArrayList WindowFixture::Lines() const {
  QByteArrayList lines;
  const long count = Editor().SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
  const QByteArray bytes = Bytes();
  for (long line = 0; line < count; ++line) {
    const long start = Editor().SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    // This position stops before the line break. Positions count bytes, so they index `bytes`
    // directly: "ab\r\ncd" gives 0 to 2, then 4 to 6.
    const long end = Editor().SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
    lines.append(bytes.mid(start, end - start));
  }
  return lines;
}

QByteArray WindowFixture::Bytes() const {
  const long length = Editor().SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  // Scintilla also writes a closing NUL, which lands in the terminator byte QByteArray keeps past
  // its size: length 5 writes 6 bytes.
  QByteArray bytes(static_cast<qsizetype>(length), '\0');
  if (length > 0) {
    Editor().SendScintilla(QsciScintillaBase::SCI_GETTEXTRANGE, 0L, length, bytes.data());
  }
  return bytes;
}

void WindowFixture::Run() const {
  StartRun();
  WaitForRunEnd();
}

void WindowFixture::StartRun() const { QTest::keyClick(&Editor(), Qt::Key_F9); }

// The wait keeps processing events while it polls. A timeout returns from this function only, so
// the caller goes on.
void WindowFixture::WaitForRunEnd() const {
  // The warnings come a moment after the answers; a run has ended for a test once both are in.
  QTRY_VERIFY_WITH_TIMEOUT(!window_->IsRunning() && !window_->IsChecking(), kRunTimeout);
}

}  // namespace mirvak
