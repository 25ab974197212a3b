// Loads the TextMate grammar of editors/vscode with the same two libraries
// the editor uses and checks the scope of each token of a table of sources.
// Each case is a few lines, tokenized in order (a block comment may span
// lines), and the tokens expected in them: [text, scope], where scope must
// be the innermost scope of every character of that text. The texts are
// looked for from left to right, each after the previous one.
//
// usage: node check_grammar.js GRAMMAR.json
'use strict';

const fs = require('fs');
const path = require('path');
const oniguruma = require('vscode-oniguruma');
const textmate = require('vscode-textmate');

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

async function loadGrammar(grammarPath) {
  const wasm = fs.readFileSync(path.join(path.dirname(require.resolve('vscode-oniguruma')), 'onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (sources) => new oniguruma.OnigScanner(sources),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async () => textmate.parseRawGrammar(fs.readFileSync(grammarPath, 'utf8'), grammarPath),
  });
  return registry.loadGrammar('source.veldrin');
}

// The innermost scope of each character of the lines, joined with "\n".
function scopesOf(grammar, lines) {
  const text = [];
  const scopes = [];
  let state = textmate.INITIAL;
  for (const line of lines) {
    const result = grammar.tokenizeLine(line, state);
    for (const token of result.tokens) {
      for (let i = token.startIndex; i < Math.min(token.endIndex, line.length); ++i) {
        text.push(line[i]);
        scopes.push(token.scopes[token.scopes.length - 1]);
      }
    }
    text.push('\n');
    scopes.push('');
    state = result.ruleStack;
  }
  return { text: text.join(''), scopes };
}

function checkCase(grammar, c) {
  const { text, scopes } = scopesOf(grammar, c.lines);
  const failures = [];
  let from = 0;
  for (const [wanted, scope] of c.tokens) {
    const at = text.indexOf(wanted, from);
    if (at < 0) {
      failures.push(`"${wanted}" not found after column ${from}`);
      continue;
    }
    const got = new Set(scopes.slice(at, at + wanted.length));
    if (got.size !== 1 || !got.has(scope)) failures.push(`"${wanted}": ${[...got].join(', ')} (expected ${scope})`);
    from = at + wanted.length;
  }
  return failures.map((f) => `${JSON.stringify(c.lines)}: ${f}`);
}

async function main() {
  const grammar = await loadGrammar(process.argv[2]);
  const failures = CASES.flatMap((c) => checkCase(grammar, c));
  for (const failure of failures) console.log(failure);
  console.log(`${CASES.length - new Set(failures.map((f) => f.split(': ')[0])).size} of ${CASES.length} cases as expected`);
  process.exit(failures.length ? 1 : 0);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
