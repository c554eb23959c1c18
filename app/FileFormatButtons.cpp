/*
 * Puts two buttons with drop-down menus in the status bar and ties them to one DocumentFile. A
 * menu choice goes to SetFormat together with the file's current value for the other setting, so
 * each menu changes one thing. Show runs on FormatChanged and rewrites labels and ticks from the
 * file, so no copy of the format is kept here.
 */
#include "app/FileFormatButtons.h"

#include <QMenu>
#include <QStatusBar>
#include <QToolButton>

#include "app/DocumentFile.h"
#include "app/ShownText.h"

namespace mirvak {

namespace {

constexpr TextEncoding kEncodings[] = {TextEncoding::Utf8, TextEncoding::Utf8WithMark,
                                       TextEncoding::Windows1252, TextEncoding::Utf16Le,
                                       TextEncoding::Utf16Be};
// A file with lone CR breaks is still labelled "CR" on the button, but then no entry in this menu
// is ticked.
const char* const kLineBreaks[] = {"\n", "\r\n"};

QToolButton* StatusButton(const char* name, const QString& tip, QStatusBar& statusBar) {
  auto* button = new QToolButton(&statusBar);
  button->setObjectName(QLatin1String(name));
  button->setAutoRaise(true);
  // Without focus, a click on the button leaves the keyboard where it was.
  button->setFocusPolicy(Qt::NoFocus);
  button->setToolTip(tip);
  statusBar.addPermanentWidget(button);
  return button;
}

// Opens `menu` above `button` without waiting for the choice, as a status bar's menu opens.
void PopUpAbove(QMenu& menu, QToolButton& button) {
  // The size hint serves because the menu may not have been shown yet. A menu 120 pixels high
  // opens 120 above the button's top edge, so it ends where the button begins.
  const QSize size = menu.sizeHint();
  menu.popup(button.mapToGlobal(QPoint(0, -size.height())));
}

}  // namespace

QString EncodingLabel(TextEncoding encoding) {
  QString label = FromUtf8(EncodingName(encoding));
  // Show finds the entry to tick by its label, so the labels of the two UTF-8 forms must differ.
  if (encoding == TextEncoding::Utf8WithMark) label += QStringLiteral(" with BOM");
  return label;
}

QString LineBreakLabel(const std::string& lineBreak) {
  if (lineBreak == "\r\n") return QStringLiteral("CR LF");
  if (lineBreak == "\r") return QStringLiteral("CR");
  return QStringLiteral("LF");
}

FileFormatButtons::FileFormatButtons(DocumentFile& file, QStatusBar& statusBar)
    : QObject(&file), file_(file) {
  EncodingButton = StatusButton(
      "Encoding", QStringLiteral("The encoding the document is saved in. Click to change it."),
      statusBar);
  LineBreakButton =
      StatusButton("LineBreaks",
                   QStringLiteral("The line breaks the document is saved with. Click to change "
                                  "them."),
                   statusBar);
  EncodingMenu = new QMenu(EncodingButton);
  EncodingMenu->setObjectName(QStringLiteral("EncodingMenu"));
  for (const TextEncoding encoding : kEncodings) {
    QAction* action = EncodingMenu->addAction(EncodingLabel(encoding));
    action->setCheckable(true);
    // Connected to triggered, which setChecked does not emit, so the ticking in Show cannot call
    // SetFormat again.
    connect(action, &QAction::triggered, this,
            [this, encoding] { file_.SetFormat(encoding, file_.LineBreak()); });
  }
  LineBreakMenu = new QMenu(LineBreakButton);
  LineBreakMenu->setObjectName(QStringLiteral("LineBreakMenu"));
  for (const char* lineBreak : kLineBreaks) {
    QAction* action = LineBreakMenu->addAction(LineBreakLabel(lineBreak));
    action->setCheckable(true);
    connect(action, &QAction::triggered, this,
            [this, lineBreak] { file_.SetFormat(file_.Encoding(), lineBreak); });
  }
  connect(EncodingButton, &QToolButton::clicked, this,
          [this] { PopUpAbove(*EncodingMenu, *EncodingButton); });
  connect(LineBreakButton, &QToolButton::clicked, this,
          [this] { PopUpAbove(*LineBreakMenu, *LineBreakButton); });
  connect(&file_, &DocumentFile::FormatChanged, this, &FileFormatButtons::Show);
  // The first fill; later ones come from FormatChanged.
  Show();
}

void FileFormatButtons::Show() {
  const QString encoding = EncodingLabel(file_.Encoding());
  const QString lineBreak = LineBreakLabel(file_.LineBreak());
  EncodingButton->setText(encoding);
  LineBreakButton->setText(lineBreak);
  // The menus tick what the next save writes.
  for (QAction* action : EncodingMenu->actions()) action->setChecked(action->text() == encoding);
  for (QAction* action : LineBreakMenu->actions()) action->setChecked(action->text() == lineBreak);
}

}  // namespace mirvak
