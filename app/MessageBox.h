// The program's modal message boxes.
//
// Every failure the user sees goes through ShowFailure, the question on closing with unsaved
// changes through AskToSave, a line of text through AskText, and every other question through
// AskChoice. Each box can be replaced
// by a hook, so a test can read what would be shown and give the answer a user would (a test
// cannot press OK). Every box carries the application's name as its title.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string_view>

class QWidget;

namespace mirvak {

// The failure box: error icon, OK button, the application's title, and `message` with a "."
// added when its last character has a higher code than ".".
void ShowFailure(std::string_view message, QWidget* parent = nullptr);

enum class SaveChoice { Save, Discard, Cancel };

// Asks whether to save the changes to `fileName` before closing.
SaveChoice AskToSave(const QString& fileName, QWidget* parent = nullptr);

// Asks `text` with one button for each of `answers`, the first the default and the last the one
// Escape takes (so the last should change nothing). Returns the index of the answer chosen, or -1
// when the box was closed without one.
int AskChoice(const QString& text, const QStringList& answers, QWidget* parent = nullptr);

// Asks for a line of text, with `label` above a box that holds `value` at first. Returns the text
// given, or nothing when the user cancelled.
std::optional<QString> AskText(const QString& label, const QString& value,
                               QWidget* parent = nullptr);

// When set, called in place of the failure box with its title and its text.
extern std::function<void(const QString& title, const QString& text)> ShowFailureHook;
// When set, called in place of the save question; its answer is taken as the user's.
extern std::function<SaveChoice(const QString& fileName)> AskToSaveHook;
// When set, called in place of AskChoice's box; its answer is taken as the user's.
extern std::function<int(const QString& text, const QStringList& answers)> AskChoiceHook;

// When set, called in place of AskText's box; its answer is taken as the user's.
extern std::function<std::optional<QString>(const QString& label, const QString& value)>
    AskTextHook;

// Shows the failure that is being handled; call it only inside a catch block. A failure of
// memory reads "Out of memory"; any other standard failure shows its own message.
void ShowCurrentFailure(QWidget* parent = nullptr);

}  // namespace mirvak
