/*
 * Shows either a list of problem rows or a single note in a dock, never both. ShowRows switches
 * between the two by hiding one widget, and Heading and RowTexts read that same hidden flag to
 * tell which is in use. User choices leave as RowChosen with the row's index.
 */
#include "app/ProblemsPanel.h"

#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace mirvak {

namespace {

// The rows the panel has room for at first.
constexpr int kShownRows = 6;

}  // namespace

ProblemsPanel::ProblemsPanel(QWidget* parent) : QDockWidget(QStringLiteral("Problems"), parent) {
  setObjectName(QStringLiteral("ProblemsPanel"));
  auto* content = new QWidget(this);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(4, 2, 4, 4);
  heading_ = new QLabel(content);
  heading_->setObjectName(QStringLiteral("ProblemsHeading"));
  heading_->setWordWrap(true);
  heading_->setTextFormat(Qt::PlainText);
  rows_ = new QListWidget(content);
  rows_->setObjectName(QStringLiteral("ProblemRows"));
  // A thousand rows stay quick to lay out.
  rows_->setUniformItemSizes(true);
  rows_->setFocusPolicy(Qt::ClickFocus);
  rows_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  layout->addWidget(heading_);
  layout->addWidget(rows_, 1);
  setWidget(content);

  // Clicking and activating both end here, so a double click can emit RowChosen more than once for
  // a row.
  const auto choose = [this](QListWidgetItem* item) { emit RowChosen(rows_->row(item)); };
  connect(rows_, &QListWidget::itemClicked, this, choose);
  connect(rows_, &QListWidget::itemActivated, this, choose);
  ShowRows({}, QStringLiteral("No run yet: the problems of a run (F9) show here."));
}

void ProblemsPanel::ShowRows(const QStringList& rows, const QString& note) {
  rows_->clear();
  if (rows.isEmpty()) {
    heading_->setText(note);
    heading_->show();
    rows_->hide();
    return;
  }
  heading_->hide();
  rows_->addItems(rows);
  // A warning's row is longer than the panel is wide; hovering shows all of it.
  for (int i = 0; i < rows_->count(); ++i) rows_->item(i)->setToolTip(rows[i]);
  rows_->show();
}

void ProblemsPanel::SelectRow(int row) {
  if (row < 0 || row >= rows_->count()) return;
  // Emits neither itemClicked nor itemActivated, so selecting from code does not come back as
  // RowChosen.
  rows_->setCurrentRow(row);
  rows_->scrollToItem(rows_->item(row));
}

QString ProblemsPanel::Heading() const {
  // isHidden is the label's own flag; isVisible would also be false while the whole dock is
  // closed.
  return heading_->isHidden() ? QString() : heading_->text();
}

QStringList ProblemsPanel::RowTexts() const {
  QStringList texts;
  if (rows_->isHidden()) return texts;
  for (int i = 0; i < rows_->count(); ++i) texts.append(rows_->item(i)->text());
  return texts;
}

QSize ProblemsPanel::sizeHint() const {
  const QSize full = QDockWidget::sizeHint();
  const int rowHeight = rows_->fontMetrics().height() + 2;
  // Caps the height at eight row heights, six for rows and two to spare: a font 16 high gives 18 a
  // row and at most 144.
  return {full.width(), std::min(full.height(), kShownRows * rowHeight + 2 * rowHeight)};
}

void ProblemsPanel::closeEvent(QCloseEvent* event) {
  QDockWidget::closeEvent(event);
  emit Closed();
}

}  // namespace mirvak
