// The Veldrin language of the editor: the tokenizer of veldrin_tokens.js as a
// CodeMirror stream language, each token class mapped to a highlighting tag,
// and the colours of those tags (one style for the source and the .ASM view).
import { HighlightStyle, StreamLanguage, syntaxHighlighting } from '@codemirror/language';
import { tags } from '@lezer/highlight';
import { veldrinTokens } from './veldrin_tokens.js';

const TAG_OF_CLASS = {
  lineComment: tags.lineComment,
  comment: tags.blockComment,
  commentOpen: tags.blockComment,
  commentClose: tags.blockComment,
  asm: tags.keyword,
  asmText: tags.processingInstruction,
  string: tags.string,
  unclosedString: tags.invalid,
  character: tags.character,
  characterCode: tags.character,
  number: tags.number,
  constant: tags.atom,
  control: tags.controlKeyword,
  block: tags.keyword,
  declaration: tags.definitionKeyword,
  step: tags.keyword,
  type: tags.typeName,
  reference: tags.derefOperator,
  comparison: tags.compareOperator,
  arithmetic: tags.arithmeticOperator,
  logical: tags.logicOperator,
  terminator: tags.punctuation,
  separator: tags.separator,
  accessor: tags.derefOperator,
  bracket: tags.bracket,
};

export const veldrinLanguage = StreamLanguage.define({ ...veldrinTokens, tokenTable: TAG_OF_CLASS });

const veldrinStyle = HighlightStyle.define([
  { tag: [tags.keyword, tags.controlKeyword, tags.definitionKeyword], color: '#7a2e8e', fontWeight: 'bold' },
  { tag: tags.typeName, color: '#1f6f8b' },
  { tag: [tags.number, tags.atom], color: '#a14a00' },
  { tag: [tags.string, tags.character], color: '#2b7a2b' },
  { tag: tags.invalid, color: '#b00020', textDecoration: 'underline wavy' },
  { tag: [tags.lineComment, tags.blockComment], color: '#6a737d', fontStyle: 'italic' },
  { tag: tags.processingInstruction, color: '#3b4a9c' },
  { tag: [tags.derefOperator, tags.compareOperator, tags.arithmeticOperator, tags.logicOperator], color: '#8a3b12' },
]);

export const veldrinHighlighting = syntaxHighlighting(veldrinStyle);
