#include "app/DocumentFile.h"

#include <Qsci/qsciscintilla.h>

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <optional>
#include <vector>

#include "app/EditorText.h"
#include "app/MessageBox.h"
#include "app/ShownText.h"
#include "base/LineBreaks.h"

namespace mirvak {

namespace {

// A path as the user reads it: file names are bytes to the system.
QString PathText(const std::string& path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

// Where a Windows-1252 document holds a character that Windows-1252 cannot store: the sentence
// that names the first such character and its line; nothing when every character fits.
std::optional<QString> FirstCharacterNotIn1252(const TextLineList& lines) {
  LineCutter cutter(lines.Text());
  std::string_view lineText;
  for (int line = 0; cutter.Next(lineText); ++line) {
    if (Utf8ToWindows1252(lineText)) continue;
    const QString characters = FromUtf8(lineText);
    for (qsizetype i = 0; i < characters.size();) {
      const char32_t code = characters.at(i).isHighSurrogate() && i + 1 < characters.size()
                                ? QChar::surrogateToUcs4(characters.at(i), characters.at(i + 1))
                                : characters.at(i).unicode();
      const qsizetype width = code > 0xFFFF ? 2 : 1;
      const QString character = characters.mid(i, width);
      if (!Utf8ToWindows1252(character.toStdString())) {
        const QString hex = QString::number(static_cast<uint>(code), 16)
                                .toUpper()
                                .rightJustified(4, QLatin1Char('0'));
        return QStringLiteral(
                   "Line %1 holds the character \u201C%2\u201D (U+%3), which "
                   "Windows-1252 cannot store.")
            .arg(line + 1)
            .arg(character, hex);
      }
      i += width;
    }
  }
  return std::nullopt;
}

// The one sentence that says why `path` could not be written: the folder's state where that is
// the cause, else what the system said.
QString WriteFailureText(const std::string& path, const std::string& systemMessage) {
  const QFileInfo target(PathText(path));
  const QFileInfo folder(target.absolutePath());
  const QString start = QStringLiteral("Cannot write file \"%1\". ").arg(target.absoluteFilePath());
  if (!folder.exists()) {
    return start + QStringLiteral("The folder \"%1\" does not exist.").arg(folder.filePath());
  }
  if (!folder.isDir()) {
    return start + QStringLiteral("\"%1\" is not a folder.").arg(folder.filePath());
  }
  if (target.isDir()) return start + QStringLiteral("A folder of that name stands there.");
  if (!folder.isWritable()) {
    return start +
           QStringLiteral("The folder \"%1\" may not be written to.").arg(folder.filePath());
  }
  return FromUtf8(FailureText(systemMessage));
}

}  // namespace

DocumentFile::DocumentFile(QsciScintilla& editor, QWidget& window)
    : QObject(&window), editor_(editor), window_(window) {
  watcher_ = new QFileSystemWatcher(this);
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { CheckFile(); });
  // The folder too: a program that deletes the file and writes a new one leaves no file to watch
  // for a moment.
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { CheckFile(); });
  connect(&editor_, &QsciScintilla::modificationChanged, this, &DocumentFile::ModifiedChanged);
}

QString DocumentFile::DocumentName() const {
  return fileName_.empty() ? QStringLiteral("Untitled") : PathText(fileName_);
}

bool DocumentFile::IsModified() const { return gone_ || formatChanged_ || editor_.isModified(); }

void DocumentFile::MarkSaved() {
  gone_ = false;
  formatChanged_ = false;
  editor_.setModified(false);
  emit ModifiedChanged();
  // Every road to a saved text (open, reload, save, Save As, a new document) sets the format.
  emit FormatChanged();
}

void DocumentFile::SetFormat(TextEncoding encoding, const std::string& lineBreak) {
  if (encoding == encoding_ && lineBreak == lineBreak_) return;
  encoding_ = encoding;
  lineBreak_ = lineBreak;
  formatChanged_ = true;
  emit ModifiedChanged();
  emit FormatChanged();
}

void DocumentFile::SetFile(const std::string& fileName) {
  fileName_ = fileName;
  emit NameChanged();
  WatchFile();
}

FileStamp DocumentFile::CurrentStamp() const {
  return fileName_.empty() ? FileStamp{} : StampOfFile(fileName_);
}

void DocumentFile::WatchFile() {
  const QStringList watched = watcher_->files() + watcher_->directories();
  if (!watched.isEmpty()) watcher_->removePaths(watched);
  if (fileName_.empty()) return;
  // A file replaced by a rename is a new file to the system, so it is watched anew each time.
  const QFileInfo file(PathText(fileName_));
  if (file.exists()) watcher_->addPath(file.absoluteFilePath());
  if (QFileInfo(file.absolutePath()).isDir()) watcher_->addPath(file.absolutePath());
}

bool DocumentFile::Open(const std::string& fileName) {
  Document document;
  std::string error;
  if (!LoadDocument(fileName, document, error)) {
    ShowFailure(error, &window_);
    return false;
  }
  SetEditorLines(editor_, document.Lines);
  // A new document has nothing to undo.
  editor_.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
  encoding_ = document.Encoding;
  lineBreak_ = document.LineBreak;
  // Taken when the file was opened for reading: a change made while it was read counts as a
  // change.
  stamp_ = document.Stamp;
  MarkSaved();
  SetFile(fileName);
  return true;
}

void DocumentFile::New() {
  editor_.clear();
  editor_.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
  // An untitled document saves as a new Document would.
  const Document untitled;
  encoding_ = untitled.Encoding;
  lineBreak_ = untitled.LineBreak;
  stamp_ = {};
  MarkSaved();
  SetFile({});
}

bool DocumentFile::Save() {
  if (!IsModified()) return true;
  if (fileName_.empty()) return AskSaveAs && AskSaveAs();
  // A copy: answering "Reload" below changes the stamp.
  const FileStamp read = stamp_;
  // A file that is gone is written back where it was; the user has been told it went.
  const bool saved = WriteTo(fileName_, gone_ ? nullptr : &read);
  CheckFileLater();
  return saved;
}

bool DocumentFile::SaveAs(const std::string& fileName, TextEncoding encoding,
                          const std::string& lineBreak) {
  const TextEncoding previousEncoding = encoding_;
  const std::string previousLineBreak = lineBreak_;
  encoding_ = encoding;
  lineBreak_ = lineBreak;
  // The dialog has asked before a file of that name is replaced.
  if (!WriteTo(fileName, nullptr)) {
    encoding_ = previousEncoding;
    lineBreak_ = previousLineBreak;
    return false;
  }
  return true;
}

bool DocumentFile::OfferSaveAs(const QString& message) {
  const int choice =
      AskChoice(message, {QStringLiteral("Save As\u2026"), QStringLiteral("Cancel")}, &window_);
  return choice == 0 && AskSaveAs && AskSaveAs();
}

bool DocumentFile::WriteTo(const std::string& fileName, const FileStamp* readStamp) {
  Document document;
  document.Lines = EditorLines(editor_);
  document.Encoding = encoding_;
  document.LineBreak = lineBreak_;
  std::string bytes;
  std::string error;
  // The lines hold the file's final line break as an empty last line, so none is added.
  if (!EncodeDocument(document, false, bytes, error)) {
    const std::optional<QString> where = document.Encoding == TextEncoding::Windows1252
                                             ? FirstCharacterNotIn1252(document.Lines)
                                             : std::nullopt;
    if (!where) {
      ShowFailure(error, &window_);
      return false;
    }
    const int choice =
        AskChoice(*where + QStringLiteral(" Save the file as UTF-8 instead?"),
                  {QStringLiteral("Save as UTF-8"), QStringLiteral("Cancel")}, &window_);
    if (choice != 0) return false;
    document.Encoding = TextEncoding::Utf8;
    if (!EncodeDocument(document, false, bytes, error)) {
      ShowFailure(error, &window_);
      return false;
    }
  }
  FileStamp written;
  WriteResult result = WriteFileChecked(fileName, bytes, readStamp, error, &written);
  if (result == WriteResult::ChangedSinceRead) {
    // Another program has changed the file since it was read or written. While the question is
    // open, the watcher's news of the same change waits.
    checking_ = true;
    const int choice = AskChoice(
        QStringLiteral("\"%1\" was changed by another program since it was read. Overwrite "
                       "those changes with your version, or reload the file?")
            .arg(PathText(fileName)),
        {QStringLiteral("Overwrite"), QStringLiteral("Reload"), QStringLiteral("Cancel")},
        &window_);
    checking_ = false;
    if (choice == 1) {
      // During a run the document is the run's; the file is taken in once the run has ended.
      if (Busy && Busy()) {
        checkPending_ = true;
      } else if (Reload()) {
        ShowReloaded();
      }
    }
    if (choice != 0) return false;
    result = WriteFileChecked(fileName, bytes, nullptr, error, &written);
  }
  if (result != WriteResult::Written) return OfferSaveAs(WriteFailureText(fileName, error));
  encoding_ = document.Encoding;
  if (fileName != fileName_) {
    SetFile(fileName);
  } else {
    WatchFile();
  }
  stamp_ = written;
  MarkSaved();
  emit Status(QStringLiteral("Saved \"%1\".").arg(PathText(fileName_)));
  return true;
}

void DocumentFile::CheckFileLater() {
  if (!checkPending_) return;
  checkPending_ = false;
  QTimer::singleShot(0, this, [this] { CheckFile(); });
}

void DocumentFile::ShowReloaded() {
  emit Status(
      QStringLiteral("Reloaded \"%1\": another program changed it. Undo brings back the text "
                     "before.")
          .arg(QFileInfo(PathText(fileName_)).fileName()));
}

void DocumentFile::CheckFile() {
  if (fileName_.empty()) return;
  if ((Busy && Busy()) || checking_) {
    // The document is the run's until it ends, or a question about the file is open; the file
    // is looked at after.
    checkPending_ = true;
    return;
  }
  WatchFile();
  const FileStamp now = CurrentStamp();
  if (now == stamp_) {
    emit FileChecked();
    return;
  }
  checking_ = true;
  const QString name = QFileInfo(PathText(fileName_)).fileName();
  if (!now.Exists) {
    // The text now lives only in the window: unsaved work, which Save writes back.
    gone_ = true;
    stamp_ = now;
    emit ModifiedChanged();
    emit Status(
        QStringLiteral("\"%1\" was removed or renamed by another program: save to keep the text.")
            .arg(name));
  } else if (!editor_.isModified()) {
    // Also a file that was gone and is back: a program that saves by writing a new file.
    if (Reload()) ShowReloaded();
  } else {
    const int choice = AskChoice(
        QStringLiteral("\"%1\" was changed by another program, and your version has unsaved "
                       "changes. Reload the file, or keep your version?")
            .arg(name),
        {QStringLiteral("Reload"), QStringLiteral("Keep my version")}, &window_);
    if (choice == 0) {
      if (Reload()) ShowReloaded();
    } else {
      // The user has seen the change and chosen their own text; saving it is their call now.
      stamp_ = now;
      emit Status(QStringLiteral("Kept your version of \"%1\".").arg(name));
    }
  }
  checking_ = false;
  emit FileChecked();
  CheckFileLater();
}

bool DocumentFile::Reload() {
  Document document;
  std::string error;
  if (!LoadDocument(fileName_, document, error)) {
    ShowFailure(error, &window_);
    return false;
  }
  int caretLine = 0;
  int caretIndex = 0;
  editor_.getCursorPosition(&caretLine, &caretIndex);
  const long firstVisible = editor_.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
  const std::string text = ConvertLineBreaks(document.Lines.Text(), EditorLineEnd(editor_));
  // One step, so an undo brings back the text as it was before the reload.
  editor_.beginUndoAction();
  ReplaceChangedText(editor_, text);
  editor_.endUndoAction();
  const int line = std::min(caretLine, std::max(0, editor_.lines() - 1));
  editor_.SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION,
                        static_cast<unsigned long>(
                            editor_.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line)));
  editor_.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
                        static_cast<unsigned long>(firstVisible));
  encoding_ = document.Encoding;
  lineBreak_ = document.LineBreak;
  stamp_ = document.Stamp;
  MarkSaved();
  return true;
}

}  // namespace mirvak
