// The document file's encoding and line break, shown in the status bar and changeable there: a
// click on either offers the choices, and the one chosen is what the next save writes (the
// document then has unsaved changes). The buttons always show DocumentFile's format.
#pragma once

#include <QObject>
#include <string>

#include "document/TextCodec.h"

class QMenu;
class QStatusBar;
class QToolButton;

namespace mirvak {

class DocumentFile;

// The name of `encoding` as the window shows it: EncodingName, and UTF-8's byte-order mark.
QString EncodingLabel(TextEncoding encoding);
// "LF", "CR LF" or "CR".
QString LineBreakLabel(const std::string& lineBreak);

class FileFormatButtons : public QObject {
  Q_OBJECT

 public:
  // Adds the two buttons to `statusBar`, for `file`.
  FileFormatButtons(DocumentFile& file, QStatusBar& statusBar);

  QToolButton* EncodingButton = nullptr;
  QToolButton* LineBreakButton = nullptr;
  // The choices, shown by a click on their button.
  QMenu* EncodingMenu = nullptr;
  QMenu* LineBreakMenu = nullptr;

 private:
  void Show();

  DocumentFile& file_;
};

}  // namespace mirvak
