// The two CodeMirror views of the page: the source (Veldrin highlighting, the
// mark of the line an error is on, Ctrl+Enter to run) and the read-only .ASM
// (coloured by asm_tokens.js).
//
// markErrorLine(view, line) sets or (line 0) clears the mark: a line
// decoration and a gutter marker, which follow the line as the text is
// edited until the next mark replaces them. showText(view, text) replaces a
// read-only view's text by changing only what differs, so the view keeps its
// place when a recompilation changes a few lines. putCursorOnLine(view,
// line) moves the cursor to a line and the focus to the view.
import { defaultKeymap, history, historyKeymap, indentWithTab } from '@codemirror/commands';
import { bracketMatching, indentUnit } from '@codemirror/language';
import { EditorState, RangeSet, StateEffect, StateField } from '@codemirror/state';
import {
  Decoration, EditorView, GutterMarker, drawSelection, gutter, highlightActiveLine,
  highlightActiveLineGutter, keymap, lineNumbers,
} from '@codemirror/view';
import { asmLanguage } from './asm_tokens.js';
import { veldrinHighlighting, veldrinLanguage } from './veldrin_language.js';

const setErrorLine = StateEffect.define();

class ErrorMarker extends GutterMarker {
  toDOM() {
    const marker = document.createElement('span');
    marker.className = 'error-marker';
    marker.textContent = '●';
    marker.title = 'The compiler stopped on this line';
    return marker;
  }
}

const errorLineDecoration = Decoration.line({ class: 'cm-errorLine' });
const errorMarker = new ErrorMarker();

// { lines: DecorationSet, markers: RangeSet<GutterMarker> }, both empty or
// both at the start of the marked line.
const errorLineField = StateField.define({
  create: () => ({ lines: Decoration.none, markers: RangeSet.empty }),
  update(mark, transaction) {
    for (const effect of transaction.effects) {
      if (!effect.is(setErrorLine)) continue;
      const line = effect.value;
      if (line < 1 || line > transaction.state.doc.lines) return { lines: Decoration.none, markers: RangeSet.empty };
      const from = transaction.state.doc.line(line).from;
      return { lines: Decoration.set(errorLineDecoration.range(from)), markers: RangeSet.of(errorMarker.range(from)) };
    }
    if (!transaction.docChanged) return mark;
    return { lines: mark.lines.map(transaction.changes), markers: mark.markers.map(transaction.changes) };
  },
  provide: (field) => EditorView.decorations.from(field, (mark) => mark.lines),
});

const errorGutter = gutter({
  class: 'cm-errorGutter',
  markers: (view) => view.state.field(errorLineField).markers,
});

export function markErrorLine(view, line) {
  view.dispatch({ effects: setErrorLine.of(line) });
}

// `extensions`: more for the view (the line bands).
export function createSourceView(parent, { text, onChange, onRun, extensions = [] }) {
  return new EditorView({
    parent,
    state: EditorState.create({
      doc: text,
      extensions: [
        lineNumbers(), errorGutter, highlightActiveLineGutter(), history(), drawSelection(),
        highlightActiveLine(), bracketMatching(), indentUnit.of('  '),
        veldrinLanguage, veldrinHighlighting, errorLineField,
        keymap.of([{ key: 'Mod-Enter', run: () => (onRun(), true) }, indentWithTab, ...defaultKeymap, ...historyKeymap]),
        EditorView.updateListener.of((update) => update.docChanged && onChange(update.state.doc.toString())),
        EditorView.contentAttributes.of({ 'aria-label': 'Veldrin source' }),
        extensions,
      ],
    }),
  });
}

// The .ASM's text takes focus with a cursor of its own but no edits, so
// that the keyboard moves through it and scrolls it (and F9 reaches its
// breakpoints); no on-screen keyboard is asked for.
export function createAsmView(parent, label, extensions = []) {
  return new EditorView({
    parent,
    state: EditorState.create({
      extensions: [
        lineNumbers(), EditorState.readOnly.of(true), asmLanguage, veldrinHighlighting,
        EditorView.contentAttributes.of({ 'aria-label': label, 'aria-readonly': 'true', inputmode: 'none' }),
        extensions,
      ],
    }),
  });
}

export function showText(view, text) {
  const old = view.state.doc.toString();
  if (old === text) return;
  let start = 0;
  const shorter = Math.min(old.length, text.length);
  while (start < shorter && old.charCodeAt(start) === text.charCodeAt(start)) ++start;
  let end = 0;
  while (end < shorter - start && old.charCodeAt(old.length - 1 - end) === text.charCodeAt(text.length - 1 - end)) ++end;
  view.dispatch({ changes: { from: start, to: old.length - end, insert: text.slice(start, text.length - end) } });
}

// Puts the cursor at the start of line `line` (1-based) and the view's
// focus there; a line beyond the text is ignored.
export function putCursorOnLine(view, line) {
  if (line < 1 || line > view.state.doc.lines) return;
  // Focused first: what follows the cursor follows it only in a focused view.
  view.focus();
  view.dispatch({ selection: { anchor: view.state.doc.line(line).from }, scrollIntoView: true });
}

export function replaceText(view, text) {
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
}
