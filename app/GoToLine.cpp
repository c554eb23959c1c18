/*
 * Runs a modal dialog for the line number and moves the caret only once it is accepted, converting
 * between the dialog's lines from 1 and the editor's from 0.
 */
#include "app/GoToLine.h"

#include <Qsci/qsciscintilla.h>

#include <QInputDialog>

namespace mirvak {

bool AskAndGoToLine(QsciScintilla& editor, QWidget* parent) {
  int caretLine = 0;
  int caretIndex = 0;
  editor.getCursorPosition(&caretLine, &caretIndex);
  const int lineCount = std::max(1, editor.lines());

  QInputDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("GoToLineDialog"));
  dialog.setWindowTitle(QStringLiteral("Go to Line"));
  dialog.setInputMode(QInputDialog::IntInput);
  dialog.setLabelText(QStringLiteral("Line (1 to %1):").arg(lineCount));
  dialog.setIntRange(1, lineCount);
  dialog.setIntValue(caretLine + 1);
  if (dialog.exec() != QDialog::Accepted) return false;

  const int line = dialog.intValue() - 1;
  editor.setCursorPosition(line, 0);
  editor.ensureLineVisible(line);
  editor.setFocus();
  return true;
}

}  // namespace mirvak
