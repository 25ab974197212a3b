" Vim syntax file for Veldrin (.vld).
" Tokens as the compiler reads them: case-sensitive keywords, decimal
" numbers, 'c' and #NN characters, one-line strings without escapes, line
" comments, nested block comments, and asm lines, whose rest is copied into
" the output untouched (no comment or string in it).
if exists("b:current_syntax")
  finish
endif

syn keyword veldrinControl     if then else select case default repeat until while do loop exit return
syn keyword veldrinBlock       begin end
syn keyword veldrinDeclaration define struct section
syn keyword veldrinStep        inc dec
syn keyword veldrinType        void char byte word
syn keyword veldrinConstant    TRUE FALSE NULL

syn match   veldrinNumber      "\%(\w\)\@<!\d\+"
syn match   veldrinCharacter   "'.'"
syn match   veldrinCharacter   "#\d\+"
syn match   veldrinString      +"[^"]*"+
syn match   veldrinUnclosed    +"[^"]*$+
syn match   veldrinReference   "@"
syn match   veldrinOperator    "!=\|<=\|>=\|[-+*/%&|^!<>=]"

syn match   veldrinLineComment "//.*$"
syn region  veldrinComment     start="/\*" end="\*/" contains=veldrinComment

syn match   veldrinAsmLine     "\<asm\>.*$" contains=veldrinAsm
syn match   veldrinAsm         "\<asm\>" contained

hi def link veldrinControl     Conditional
hi def link veldrinBlock       Statement
hi def link veldrinDeclaration Structure
hi def link veldrinStep        Statement
hi def link veldrinType        Type
hi def link veldrinConstant    Constant
hi def link veldrinNumber      Number
hi def link veldrinCharacter   Character
hi def link veldrinString      String
hi def link veldrinUnclosed    Error
hi def link veldrinReference   Operator
hi def link veldrinOperator    Operator
hi def link veldrinLineComment Comment
hi def link veldrinComment     Comment
hi def link veldrinAsm         Keyword
hi def link veldrinAsmLine     PreProc

let b:current_syntax = "veldrin"
