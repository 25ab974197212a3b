// Loads the TextMate grammar of editors/vscode with the same two libraries
// the editor uses and checks the scope of each token of the table of sources
// in grammar_cases.js.
//
// usage: node check_grammar.js GRAMMAR.json
'use strict';

const fs = require('fs');
const path = require('path');
const oniguruma = require('vscode-oniguruma');
const textmate = require('vscode-textmate');

const { checkAllCases } = require('./grammar_cases');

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
  return { text: text.join(''), classes: scopes };
}

async function main() {
  const grammar = await loadGrammar(process.argv[2]);
  process.exit(checkAllCases((lines) => scopesOf(grammar, lines)));
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
