/*
 * Puts up modal boxes for failures, questions and text input, and turns what the user did into a
 * plain return value. Each function that opens a box first looks at its own global hook and, if
 * one is set, returns without building a widget. Otherwise it blocks in a nested event loop until
 * the box closes. ShowCurrentFailure opens nothing itself: it picks a message and hands it to
 * ShowFailure.
 */
#include "app/MessageBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ShownText.h"
#include "document/Document.h"

namespace mirvak {

std::function<void(const QString& title, const QString& text)> ShowFailureHook;
std::function<SaveChoice(const QString& fileName)> AskToSaveHook;
std::function<int(const QString& text, const QStringList& answers)> AskChoiceHook;
std::function<std::optional<QString>(const QString& label, const QString& value)> AskTextHook;

void ShowFailure(std::string_view message, QWidget* parent) {
  // Runs before the hook check, so a hook gets the same wording as the box.
  const std::string text = FailureText(std::string(message));
  const QString title = QApplication::applicationDisplayName();
  const QString shown = FromUtf8(text);
  if (ShowFailureHook) {
    ShowFailureHook(title, shown);
    return;
  }
  QMessageBox box(QMessageBox::Critical, title, shown, QMessageBox::Ok, parent);
  box.exec();
}

SaveChoice AskToSave(const QString& fileName, QWidget* parent) {
  // The hook gets `fileName` whole, while the box shows its last part: "/tmp/a.txt" reads "a.txt".
  if (AskToSaveHook) return AskToSaveHook(fileName);
  QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(),
                  QStringLiteral("Save the changes to \"%1\" before closing?")
                      .arg(QFileInfo(fileName).fileName()),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
  box.setDefaultButton(QMessageBox::Save);
  switch (box.exec()) {
    case QMessageBox::Save:
      return SaveChoice::Save;
    case QMessageBox::Discard:
      return SaveChoice::Discard;
    // Escape or closing the window lands here too, so a dismissed box never discards changes.
    default:
      return SaveChoice::Cancel;
  }
}

int AskChoice(const QString& text, const QStringList& answers, QWidget* parent) {
  if (AskChoiceHook) return AskChoiceHook(text, answers);
  QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), text,
                  QMessageBox::NoButton, parent);
  std::vector<QPushButton*> buttons;
  for (const QString& answer : answers) {
    buttons.push_back(box.addButton(answer, QMessageBox::AcceptRole));
  }
  if (!buttons.empty()) {
    box.setDefaultButton(buttons.front());
    // Escape takes the last answer, which is always the one that changes nothing.
    box.setEscapeButton(buttons.back());
  }
  box.exec();
  // All the buttons share one role, so the pointer tells them apart. With three answers, Escape
  // counts as a click on the third and gives 2.
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
  }
  return -1;
}

std::optional<QString> AskText(const QString& label, const QString& value, QWidget* parent) {
  if (AskTextHook) return AskTextHook(label, value);
  bool given = false;
  const QString text = QInputDialog::getText(parent, QApplication::applicationDisplayName(), label,
                                             QLineEdit::Normal, value, &given);
  // `given` separates Cancel from OK on an empty line, which returns an empty string.
  if (!given) return std::nullopt;
  return text;
}

void ShowCurrentFailure(QWidget* parent) {
  try {
    // Rethrows the exception in flight to sort it by type; with none in flight this ends the
    // program. bad_alloc derives from std::exception, so its handler must come first.
    throw;
  } catch (const std::bad_alloc&) {
    ShowFailure("Out of memory", parent);
  } catch (const std::exception& failure) {
    ShowFailure(failure.what(), parent);
  } catch (...) {
    ShowFailure("Unexpected failure", parent);
  }
}

}  // namespace mirvak
