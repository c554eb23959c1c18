// The document's file: which file the editor's text belongs to, its encoding and line break,
// whether the text is saved, and the watch on the file while the window has it open. Every load,
// save and Save As of the window goes through here, so the file's state has one owner.
//
// A file is only written over while it is still the one that was read or written last (its
// stamp); a change made elsewhere is met with a question, and a file removed elsewhere leaves the
// text as unsaved work that Save writes back. A file that cannot be read is never written over:
// the document then stays without a file (untitled) or as it was.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "document/Document.h"

class QFileSystemWatcher;
class QWidget;
class QsciScintilla;

namespace mirvak {

class DocumentFile : public QObject {
  Q_OBJECT

 public:
  // The file of the text in `editor`; its questions and failures are boxes over `window`.
  DocumentFile(QsciScintilla& editor, QWidget& window);

  // The file, a full path; empty for an untitled document.
  const std::string& FileName() const { return fileName_; }
  // The document as the user knows it: its file's full path, or "Untitled".
  QString DocumentName() const;
  TextEncoding Encoding() const { return encoding_; }
  const std::string& LineBreak() const { return lineBreak_; }
  // The text has changes that its file does not hold: edits since it was read or written, or a
  // file that another program has removed.
  bool IsModified() const;

  // Reads `fileName` (a full path) into the editor as a new document, with nothing to undo and
  // nothing unsaved; on failure says why and changes nothing.
  bool Open(const std::string& fileName);
  // An empty, untitled document.
  void New();
  // Reads the file again as one undoable step; the caret keeps its line and the view its place.
  bool Reload();
  // Writes the text to its file (through Save As for an untitled document); on failure says why
  // and keeps the unsaved state. Writes nothing when there are no unsaved changes.
  bool Save();
  // Writes the text to `fileName` (a full path) in `encoding` with `lineBreak`; the document then
  // belongs to that file. A failed write keeps the file, encoding and line break as they were.
  bool SaveAs(const std::string& fileName, TextEncoding encoding, const std::string& lineBreak);
  // The text is what the file holds now.
  void MarkSaved();
  // The next save writes the text in `encoding` with `lineBreak`; a change of either is a change
  // of the document that its file does not hold yet.
  void SetFormat(TextEncoding encoding, const std::string& lineBreak);

  // Looks at the file on disk: a change made elsewhere is reloaded or asked about.
  void CheckFile();
  // Looks at the file once control is back in the event loop, if a change came in while the
  // document could not look at it.
  void CheckFileLater();

  // Whether a run owns the text now: the file is then looked at once it has ended.
  std::function<bool()> Busy;
  // The window's Save As: asks where, in which encoding and with which line break, and saves.
  std::function<bool()> AskSaveAs;

 signals:
  void NameChanged();
  void ModifiedChanged();
  // The encoding or the line break that the next save writes may have changed.
  void FormatChanged();
  // A message for the status bar.
  void Status(const QString& text);
  // The document has looked at a change of its file on disk.
  void FileChecked();

 private:
  void SetFile(const std::string& fileName);
  FileStamp CurrentStamp() const;
  void WatchFile();
  void ShowReloaded();
  bool OfferSaveAs(const QString& message);
  // Writes the text to `fileName`. With `readStamp`, the file is replaced only while it still has
  // that stamp; otherwise the user chooses to overwrite, reload or cancel.
  bool WriteTo(const std::string& fileName, const FileStamp* readStamp);

  QsciScintilla& editor_;
  QWidget& window_;
  std::string fileName_;
  TextEncoding encoding_ = TextEncoding::Utf8;
  std::string lineBreak_ = "\n";
  // The file as it was when it was last read or written (its identity, size and modification
  // time); a save replaces the file only while it still has this stamp.
  FileStamp stamp_;
  // The file was removed or renamed by another program: the text is only in the window now.
  bool gone_ = false;
  // The encoding or the line break was changed since the file was read or written.
  bool formatChanged_ = false;
  QFileSystemWatcher* watcher_ = nullptr;
  bool checkPending_ = false;
  bool checking_ = false;

  friend class TestMainWindow;
};

}  // namespace mirvak
