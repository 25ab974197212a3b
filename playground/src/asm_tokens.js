// Colours for the .ASM view: a CodeMirror stream parser for the compiler's
// assembly text. A line is an optional label ("@00012:"), an operation (the
// first word: an instruction or a directive such as db or segment) and its
// operands: registers, numbers (decimal, or hexadecimal ending in H),
// labels, strings; ";" starts a comment. Anything else is plain.
import { StreamLanguage } from '@codemirror/language';
import { tags } from '@lezer/highlight';

const REGISTER = /^(?:[ABCD][XHL]|SI|DI|BP|SP|[CDES]S)\b/;

const asmTokens = {
  name: 'veldrin-asm',
  startState: () => ({ operation: false }),
  token(stream, state) {
    if (stream.sol()) state.operation = false;
    if (stream.eatSpace()) return null;
    if (stream.match(/^;.*/)) return 'comment';
    if (stream.match(/^@[0-9]+:/)) return 'label';
    if (stream.match(/^"[^"]*"?/) || stream.match(/^'[^']*'?/)) return 'string';
    if (!state.operation && stream.match(/^[A-Za-z]+/)) {
      state.operation = true;
      return 'operation';
    }
    if (stream.match(/^@[0-9]+/)) return 'label';
    if (stream.match(REGISTER)) return 'register';
    if (stream.match(/^[0-9][0-9A-Fa-f]*H\b/) || stream.match(/^[0-9]+\b/)) return 'number';
    if (!stream.match(/^[A-Za-z_][A-Za-z0-9_]*/)) stream.next();
    return null;
  },
  tokenTable: {
    comment: tags.lineComment,
    label: tags.labelName,
    string: tags.string,
    operation: tags.keyword,
    register: tags.variableName,
    number: tags.number,
  },
};

export const asmLanguage = StreamLanguage.define(asmTokens);
