// Runs the playground's tokenizer (playground/src/veldrin_tokens.js) over the
// table of lines of grammar_cases.js, through CodeMirror's own StringStream
// and the calling order of its stream languages, and checks that each token
// has the class that stands for the TextMate grammar's scope there.
//
// usage: node check_playground_tokens.mjs PLAYGROUND_DIR
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const require = createRequire(import.meta.url);
const { checkAllCases } = require('./grammar_cases.js');

// The grammar's scope → the tokenizer's class (null: plain text).
const CLASS_OF_SCOPE = {
  'source.veldrin': null,
  'comment.line.double-slash.veldrin': 'lineComment',
  'comment.block.veldrin': 'comment',
  'punctuation.definition.comment.begin.veldrin': 'commentOpen',
  'punctuation.definition.comment.end.veldrin': 'commentClose',
  'keyword.other.asm.veldrin': 'asm',
  'meta.embedded.line.asm.veldrin': 'asmText',
  'string.quoted.double.veldrin': 'string',
  'invalid.illegal.unclosed-string.veldrin': 'unclosedString',
  'constant.character.veldrin': 'character',
  'constant.character.code.veldrin': 'characterCode',
  'constant.numeric.decimal.veldrin': 'number',
  'constant.language.veldrin': 'constant',
  'keyword.control.veldrin': 'control',
  'keyword.other.block.veldrin': 'block',
  'keyword.other.declaration.veldrin': 'declaration',
  'keyword.other.step.veldrin': 'step',
  'storage.type.veldrin': 'type',
  'keyword.operator.reference.veldrin': 'reference',
  'keyword.operator.comparison.veldrin': 'comparison',
  'keyword.operator.arithmetic.veldrin': 'arithmetic',
  'keyword.operator.logical.veldrin': 'logical',
  'punctuation.terminator.statement.veldrin': 'terminator',
  'punctuation.separator.veldrin': 'separator',
  'punctuation.accessor.veldrin': 'accessor',
  'punctuation.brackets.veldrin': 'bracket',
};

function expectedFor(scope) {
  if (!(scope in CLASS_OF_SCOPE)) throw new Error(`no class stands for the scope ${scope}`);
  return CLASS_OF_SCOPE[scope];
}

// The class of each character of the lines, joined with "\n", tokenized as a
// stream language does: a fresh stream per line, blankLine for an empty one,
// token() until the line ends, each call required to move on.
function classesOf(tokens, StringStream, lines) {
  const text = [];
  const classes = [];
  const state = tokens.startState();
  for (const line of lines) {
    const stream = new StringStream(line, 4, 2);
    if (line === '') tokens.blankLine(state);
    while (!stream.eol()) {
      stream.start = stream.pos;
      const name = tokens.token(stream, state);
      if (stream.pos <= stream.start) throw new Error(`the tokenizer stopped at column ${stream.pos} of ${line}`);
      for (let i = stream.start; i < stream.pos; ++i) {
        text.push(line[i]);
        classes.push(name);
      }
    }
    text.push('\n');
    classes.push('');
  }
  return { text: text.join(''), classes };
}

async function main() {
  const playground = path.resolve(process.argv[2]);
  const { veldrinTokens } = await import(pathToFileURL(path.join(playground, 'src/veldrin_tokens.js')).href);
  const { StringStream } = createRequire(path.join(playground, 'package.json'))('@codemirror/language');
  process.exit(checkAllCases((lines) => classesOf(veldrinTokens, StringStream, lines), expectedFor));
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
