// The Why panel: a dock that says why a question got its answer, first in one plain sentence
// ("cats are mammals (line 1), and mammals are animals (line 4), so: yes"), then, in a details
// part that opens on request, in rows a user can follow step by step (the rule, the positions).
//
// The panel only shows what it is given: the window decides which question is under the caret
// and hands over that question's explanation from the last run, worded by
// document/ExplanationText.h as mirvak words it, or a plain note when there is nothing to explain.
// Every row that names a statement carries the statement's 1-based line; activating the row (a
// click, or Enter) asks the window to go there.
#pragma once

#include <QDockWidget>
#include <QString>
#include <QStringList>
#include <vector>

#include "document/AnswerExplanation.h"
#include "document/ExplanationText.h"
#include "document/RunCommand.h"

class QLabel;
class QListWidget;
class QToolButton;

namespace mirvak {

// One row of an explanation: its text, and the line of the sentence it names (0 for none).
struct WhyRow {
  QString Text;
  int Line = 0;
};

// The rows of an explanation as worded in document/ExplanationText.h, for the panel.
std::vector<WhyRow> WhyRows(const std::vector<ExplanationRow>& rows);
// Rows as one text, a row a line, each cut to at most `maxRowLength` characters: a rule cut short
// by its length bound is a thousand words long.
QString ExplanationText(const std::vector<WhyRow>& rows, qsizetype maxRowLength);

class WhyPanel : public QDockWidget {
  Q_OBJECT

 public:
  explicit WhyPanel(QWidget* parent);

  // Shows `note` alone, in place of an explanation.
  void ShowNote(const QString& note);
  // Shows one or more explanations under `heading`: their plain sentences, one a line, and their
  // rows in the details part.
  void ShowRows(const QString& heading, const QString& plain, const std::vector<WhyRow>& rows);

  // What the panel shows: the heading or note, the plain sentences, and the rows of the details
  // part (whether that part is open or not).
  QString Heading() const;
  QString PlainText() const;
  QStringList RowTexts() const;
  QListWidget* Rows() const { return rows_; }
  // Opens and closes the details part.
  QToolButton* DetailsButton() const { return details_; }

  // Room for a short chain; the editor keeps the rest of the window.
  QSize sizeHint() const override;

 signals:
  // The user chose a row that names the sentence on `line` (1-based).
  void LineChosen(int line);
  // The user closed the panel with its own button.
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowDetails();

  QLabel* heading_ = nullptr;
  QLabel* plain_ = nullptr;
  QToolButton* details_ = nullptr;
  QListWidget* rows_ = nullptr;
  // The panel shows an explanation, not a note.
  bool explains_ = false;
};

}  // namespace mirvak
