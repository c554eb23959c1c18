/*
 * Turns the stored choice of highlighter into a lexer set on the editor, and passes a run's
 * cut-short answers to that lexer. ApplyHighlighting builds a new lexer each time and copies no
 * cut-short answers into it, so ShowCutShortAnswers reaches only the lexer set when it is called.
 */
#include "app/Highlighting.h"

#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>

#include <QSettings>
#include <vector>

#include "app/MirvakLexer.h"
#include "document/RunCommand.h"

namespace mirvak {

namespace {

const QString kSettingKey = QStringLiteral("View/Highlighting");
const QString kPascalName = QStringLiteral("Pascal");
const QString kMirvakName = QStringLiteral("Mirvak");

bool IsPascalCommentOrDirective(int style) {
  switch (style) {
    case QsciLexerPascal::Comment:
    case QsciLexerPascal::CommentParenthesis:
    case QsciLexerPascal::CommentLine:
    case QsciLexerPascal::PreProcessor:
    case QsciLexerPascal::PreProcessorParenthesis:
      return true;
    default:
      return false;
  }
}

}  // namespace

// A missing or unknown value differs from the Pascal name and so reads as Mirvak.
Highlighting StoredHighlighting() {
  return QSettings().value(kSettingKey).toString() == kPascalName ? Highlighting::Pascal
                                                                  : Highlighting::Mirvak;
}

void StoreHighlighting(Highlighting highlighting) {
  QSettings().setValue(kSettingKey,
                       highlighting == Highlighting::Pascal ? kPascalName : kMirvakName);
}

void ApplyHighlighting(QsciScintilla& editor, Highlighting highlighting, const QFont& font,
                       const QColor& paper) {
  QsciLexer* old = editor.lexer();
  QsciLexer* lexer = nullptr;
  if (highlighting == Highlighting::Pascal) {
    lexer = new QsciLexerPascal(&editor);
  } else {
    lexer = new MirvakLexer(&editor);
  }
  // The default style's font and paper come first: each style's own paper falls back to them.
  lexer->setDefaultFont(font);
  lexer->setDefaultPaper(paper);
  for (int style = 0; style <= QsciScintillaBase::STYLE_MAX; ++style) {
    // Style numbers the lexer does not use have no description and are left alone.
    if (lexer->description(style).isEmpty()) continue;
    QFont styleFont = font;
    // Only weight and slant come from the lexer's default font; family and size stay those of
    // `font`.
    styleFont.setBold(lexer->defaultFont(style).bold());
    const bool italic = highlighting == Highlighting::Pascal && IsPascalCommentOrDirective(style);
    styleFont.setItalic(italic || lexer->defaultFont(style).italic());
    lexer->setFont(styleFont, style);
    // Done for Pascal only: on the other lexer it would paint over the tint of the answers region.
    if (highlighting == Highlighting::Pascal) lexer->setPaper(paper, style);
  }
  editor.setLexer(lexer);
  editor.setPaper(paper);
  // Deleted after the new lexer is in place, and from the event loop, so the editor is not left
  // holding a deleted one.
  if (old != nullptr && old != lexer) old->deleteLater();
}

void ShowCutShortAnswers(QsciScintilla& editor, const RunSummary& summary) {
  auto* lexer = qobject_cast<MirvakLexer*>(editor.lexer());
  // The cast gives null under Pascal highlighting or with no lexer set.
  if (lexer == nullptr) return;
  std::vector<int> numbers;
  for (const QuestionOutcome& outcome : summary.Outcomes) {
    if (outcome.Answer.CutShort) numbers.push_back(outcome.Number);
  }
  // Passed on even when empty, so a run with nothing cut short is reported too.
  lexer->SetCutShortAnswers(std::move(numbers));
}

}  // namespace mirvak
