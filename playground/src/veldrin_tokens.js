// The Veldrin tokenizer of the editor, a CodeMirror stream parser with no
// imports (the highlighting test drives it in node). It takes the tokens as
// editors/vscode's grammar does: at each position the first rule of the list
// that matches there wins, the rules in the grammar's order (comments, asm
// lines, literals, keywords, operators, punctuation); text no rule matches is
// plain (null). Block comments nest: the state counts the open levels. The
// rest of an asm line is one token; the state's asm flag ends with the line.
//
// Each token's class names what it is (the grammar's scope); the language
// definition maps the classes to highlighting tags.

const WORD = /[A-Za-z0-9_]+/y;

// [class, pattern]: patterns are sticky and see the whole line, so \b and
// look-behinds judge the characters before the token as the grammar does.
const RULES = [
  ['lineComment', /\/\/.*$/y],
  ['asm', /\basm\b/y],
  ['string', /"[^"\n]*"/y],
  ['unclosedString', /"[^"\n]*$/y],
  ['character', /'.'/y],
  ['characterCode', /#[0-9]+/y],
  ['number', /(?<![A-Za-z0-9_])[0-9]+/y],
  ['constant', /\b(?:TRUE|FALSE|NULL)\b/y],
  ['control', /\b(?:if|then|else|select|case|default|repeat|until|while|do|loop|exit|return)\b/y],
  ['block', /\b(?:begin|end)\b/y],
  ['declaration', /\b(?:define|struct|section)\b/y],
  ['step', /\b(?:inc|dec)\b/y],
  ['type', /\b(?:void|char|byte|word)\b/y],
  ['reference', /@/y],
  ['comparison', /!=|<=|>=|<|>|=/y],
  ['arithmetic', /[-+*/%]/y],
  ['logical', /[&|^!]/y],
  ['terminator', /;/y],
  ['separator', /[,:]/y],
  ['accessor', /\./y],
  ['bracket', /[()[\]]/y],
];

const COMMENT_OPEN = /\/\*/y;
const COMMENT_CLOSE = /\*\//y;
// Inside a comment: the text up to the next opening or closing mark.
const COMMENT_TEXT = /(?:[^/*]|\/(?!\*)|\*(?!\/))+/y;

// The length of pattern's match at the stream's position, 0 when none.
function matchAt(stream, pattern) {
  pattern.lastIndex = stream.pos;
  const found = pattern.exec(stream.string);
  return found ? found[0].length : 0;
}

function take(stream, pattern) {
  const length = matchAt(stream, pattern);
  stream.pos += length;
  return length > 0;
}

function commentToken(stream, state) {
  if (take(stream, COMMENT_CLOSE)) {
    --state.commentDepth;
    return 'commentClose';
  }
  if (take(stream, COMMENT_OPEN)) {
    ++state.commentDepth;
    return 'commentOpen';
  }
  take(stream, COMMENT_TEXT);
  return 'comment';
}

function codeToken(stream, state) {
  if (take(stream, COMMENT_OPEN)) {
    state.commentDepth = 1;
    return 'commentOpen';
  }
  for (const [name, pattern] of RULES) {
    if (!take(stream, pattern)) continue;
    if (name === 'asm') state.inAsm = true;
    return name;
  }
  // No rule starts inside a run of word characters, so the run is plain.
  if (!take(stream, WORD)) stream.pos += 1;
  return null;
}

export const veldrinTokens = {
  name: 'veldrin',
  startState: () => ({ commentDepth: 0, inAsm: false }),
  copyState: (state) => ({ ...state }),
  token(stream, state) {
    if (stream.sol()) state.inAsm = false;
    if (state.inAsm) {
      stream.skipToEnd();
      return 'asmText';
    }
    return state.commentDepth > 0 ? commentToken(stream, state) : codeToken(stream, state);
  },
  blankLine(state) {
    state.inAsm = false;
  },
  languageData: {
    commentTokens: { line: '//', block: { open: '/*', close: '*/' } },
  },
};
