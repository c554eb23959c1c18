" Vim syntax file
" Language:    Mirvak: statements and questions in plain English
" Filenames:   *.mirvak
"
" A sentence ends at ".", "?" or the end of its line: a statement ends with ".", a question with
" "?". The link words join the words that count and are shown apart from them, in any case, as the
" reader takes them. From the answers marker line on, the run writes its answer lines, each ending
" with its verdict.
if exists('b:current_syntax')
  finish
endif

syntax case ignore
syntax keyword mirvakLinkWord is are be mean means a the to does do contained
syntax match mirvakStatement /[^.?]*\./ contains=mirvakLinkWord
syntax match mirvakQuestion /[^.?]*?/ contains=mirvakLinkWord
syntax match mirvakVerdict / - \zs\%(yes\|sometimes\|maybe\)$/ contained
syntax match mirvakMarker /^--------answers---------$/ contained
" Everything from the marker line to the end of the file.
syntax match mirvakAnswers /^--------answers---------\_$\_.*/ contains=mirvakMarker,mirvakVerdict
syntax sync fromstart

highlight default link mirvakLinkWord Keyword
highlight default link mirvakStatement Normal
highlight default link mirvakQuestion Type
highlight default link mirvakVerdict Constant
highlight default link mirvakMarker PreProc
highlight default link mirvakAnswers Comment

let b:current_syntax = 'mirvak'
