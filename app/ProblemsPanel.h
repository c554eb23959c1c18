// The Problems panel: a dock that lists what the last run found to be wary of, one row each: the
// warnings of the document check and the questions whose search was cut short, in the order of
// their lines, each row led by its line.
//
// The panel only shows the rows it is given: the window keeps the problems and where they stand
// in the text as it is edited. Choosing a row (a click, or Enter) asks the window to go there. A
// list scrolls, so a run that cuts a thousand searches short still fits the window.
#pragma once

#include <QDockWidget>
#include <QString>
#include <QStringList>

class QLabel;
class QListWidget;

namespace mirvak {

class ProblemsPanel : public QDockWidget {
  Q_OBJECT

 public:
  explicit ProblemsPanel(QWidget* parent);

  // Shows `rows`, or `note` alone when there are none.
  void ShowRows(const QStringList& rows, const QString& note);
  // Marks row `row` as the current one and scrolls it into view.
  void SelectRow(int row);

  QString Heading() const;
  QStringList RowTexts() const;
  QListWidget* Rows() const { return rows_; }

  // Room for a few rows; the editor keeps the rest of the window.
  QSize sizeHint() const override;

 signals:
  // The user chose row `row`.
  void RowChosen(int row);
  // The user closed the panel with its own button.
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QLabel* heading_ = nullptr;
  QListWidget* rows_ = nullptr;
};

}  // namespace mirvak
