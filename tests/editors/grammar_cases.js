// The table of lines both highlighting tests check, and how they check it:
// the TextMate grammar of editors/vscode (check_grammar.js) and the
// playground's tokenizer (check_playground_tokens.mjs). Each case is a few
// lines, tokenized in order (a block comment may span lines), and the tokens
// expected in them: [text, scope], where scope is the grammar's innermost
// scope for every character of that text. The texts are looked for from left
// to right, each after the previous one.
'use strict';

const CASES = [
  {
    lines: ['begin end'],
    tokens: [['begin', 'keyword.other.block.veldrin'], ['end', 'keyword.other.block.veldrin']],
  },
  {
    lines: ['word count, Count; char @name; byte b[10]; void @p;'],
    tokens: [
      ['word', 'storage.type.veldrin'], ['count', 'source.veldrin'], [',', 'punctuation.separator.veldrin'],
      ['char', 'storage.type.veldrin'], ['@', 'keyword.operator.reference.veldrin'],
      ['byte', 'storage.type.veldrin'], ['10', 'constant.numeric.decimal.veldrin'],
      ['void', 'storage.type.veldrin'],
    ],
  },
  {
    lines: ['  if x1 >= 12ab then inc x; else dec x; end'],
    tokens: [
      ['if', 'keyword.control.veldrin'], ['x1', 'source.veldrin'], ['>=', 'keyword.operator.comparison.veldrin'],
      ['12', 'constant.numeric.decimal.veldrin'], ['ab', 'source.veldrin'], ['then', 'keyword.control.veldrin'],
      ['inc', 'keyword.other.step.veldrin'], ['else', 'keyword.control.veldrin'],
      ['dec', 'keyword.other.step.veldrin'],
    ],
  },
  {
    // Case matters: Begin, ending and TRUEx are names.
    lines: ['Begin ending TRUEx TRUE FALSE NULL'],
    tokens: [
      ['Begin ending TRUEx ', 'source.veldrin'], ['TRUE', 'constant.language.veldrin'],
      ['FALSE', 'constant.language.veldrin'], ['NULL', 'constant.language.veldrin'],
    ],
  },
  {
    lines: ["put_char('A'); put_char(#66); put_char(''');"],
    tokens: [
      ["'A'", 'constant.character.veldrin'], ['#66', 'constant.character.code.veldrin'],
      ["'''", 'constant.character.veldrin'], [';', 'punctuation.terminator.statement.veldrin'],
    ],
  },
  {
    // No escapes: "/*" and "//" in a string are text, and the string ends at
    // the next double quote.
    lines: ['define @TITLE "no /* escapes // here" x = "";'],
    tokens: [
      ['define', 'keyword.other.declaration.veldrin'], ['@', 'keyword.operator.reference.veldrin'],
      ['"no /* escapes // here"', 'string.quoted.double.veldrin'], ['x', 'source.veldrin'],
      ['""', 'string.quoted.double.veldrin'],
    ],
  },
  {
    lines: ['  x = "never closed;'],
    tokens: [['"never closed;', 'invalid.illegal.unclosed-string.veldrin']],
  },
  {
    lines: ['/* a /* nested */ still comment */ begin // to the end: begin'],
    tokens: [
      ['/*', 'punctuation.definition.comment.begin.veldrin'], [' a ', 'comment.block.veldrin'],
      ['/*', 'punctuation.definition.comment.begin.veldrin'], [' still comment ', 'comment.block.veldrin'],
      ['*/', 'punctuation.definition.comment.end.veldrin'], ['begin', 'keyword.other.block.veldrin'],
      ['// to the end: begin', 'comment.line.double-slash.veldrin'],
    ],
  },
  {
    lines: ['/* opened', '  /* nested', '  */ still inside begin', '*/ end'],
    tokens: [
      [' opened', 'comment.block.veldrin'], ['still inside begin', 'comment.block.veldrin'],
      ['end', 'keyword.other.block.veldrin'],
    ],
  },
  {
    // The rest of an asm line is copied as it stands: no comment, string or
    // keyword in it; the next line is Veldrin again.
    lines: ['  asm mov     DL,SS:[BP+4] ; "x" // end', '  asm', 'end'],
    tokens: [
      ['asm', 'keyword.other.asm.veldrin'],
      [' mov     DL,SS:[BP+4] ; "x" // end', 'meta.embedded.line.asm.veldrin'],
      ['asm', 'keyword.other.asm.veldrin'], ['end', 'keyword.other.block.veldrin'],
    ],
  },
  {
    lines: ['// asm in a comment', 'x = "asm"; basm = 1;'],
    tokens: [
      ['// asm in a comment', 'comment.line.double-slash.veldrin'],
      ['"asm"', 'string.quoted.double.veldrin'], ['basm', 'source.veldrin'],
    ],
  },
  {
    lines: ['select n case 1: repeat loop; exit; until a != b & !c | d ^ e; default: return x % 2; end'],
    tokens: [
      ['select', 'keyword.control.veldrin'], ['case', 'keyword.control.veldrin'],
      [':', 'punctuation.separator.veldrin'], ['repeat', 'keyword.control.veldrin'],
      ['loop', 'keyword.control.veldrin'], ['exit', 'keyword.control.veldrin'],
      ['until', 'keyword.control.veldrin'], ['!=', 'keyword.operator.comparison.veldrin'],
      ['&', 'keyword.operator.logical.veldrin'], ['!', 'keyword.operator.logical.veldrin'],
      ['|', 'keyword.operator.logical.veldrin'], ['^', 'keyword.operator.logical.veldrin'],
      ['default', 'keyword.control.veldrin'], ['return', 'keyword.control.veldrin'],
      ['%', 'keyword.operator.arithmetic.veldrin'],
    ],
  },
  {
    lines: ['struct node section a.b end while TRUE do'],
    tokens: [
      ['struct', 'keyword.other.declaration.veldrin'], ['section', 'keyword.other.declaration.veldrin'],
      ['.', 'punctuation.accessor.veldrin'], ['while', 'keyword.control.veldrin'],
      ['do', 'keyword.control.veldrin'],
    ],
  },
];

// The failures of one case. classesOf(lines) gives { text, classes }: the
// lines joined with "\n" and the class of each character (the newline's is
// ""); expectedFor(scope) is the class a tokenizer must give where the
// grammar gives scope.
function checkCase(c, classesOf, expectedFor) {
  const { text, classes } = classesOf(c.lines);
  const failures = [];
  let from = 0;
  for (const [wanted, scope] of c.tokens) {
    const at = text.indexOf(wanted, from);
    if (at < 0) {
      failures.push(`"${wanted}" not found after column ${from}`);
      continue;
    }
    const expected = expectedFor(scope);
    const got = new Set(classes.slice(at, at + wanted.length));
    if (got.size !== 1 || !got.has(expected)) failures.push(`"${wanted}": ${[...got].join(', ')} (expected ${expected})`);
    from = at + wanted.length;
  }
  return failures.map((f) => `${JSON.stringify(c.lines)}: ${f}`);
}

// Checks every case, prints the failures and a summary; the exit status.
function checkAllCases(classesOf, expectedFor = (scope) => scope) {
  const failures = CASES.flatMap((c) => checkCase(c, classesOf, expectedFor));
  for (const failure of failures) console.log(failure);
  const failed = new Set(failures.map((f) => f.split(': ')[0])).size;
  console.log(`${CASES.length - failed} of ${CASES.length} cases as expected`);
  return failures.length ? 1 : 0;
}

module.exports = { CASES, checkAllCases };
