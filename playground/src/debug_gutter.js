// The debugger's gutter of a view: its breakpoints and the line the program
// stands at. Both are positions in the text, so they follow the lines as
// the text is edited (a breakpoint on a deleted line goes with it).
//
// debugGutter({ onToggle }) is the extension: a click in the gutter
// toggles the breakpoint of that line, and so does F9 on the cursor's line;
// onToggle(view) is called after each toggle. breakpointLines(view) gives the breakpoints'
// line numbers in order; setBreakpointLines(view, lines) replaces them;
// markUnverified(view, lines) shows those breakpoints as ones the program
// cannot stop at (hollow), the others as set; showCurrentLine(view, line)
// marks the line the program stands at and scrolls it into view (0: none).
import { RangeSet, RangeSetBuilder, StateEffect, StateField } from '@codemirror/state';
import { Decoration, EditorView, GutterMarker, gutter, keymap } from '@codemirror/view';

const toggleBreakpoint = StateEffect.define();
const replaceBreakpoints = StateEffect.define();
const setUnverified = StateEffect.define();
const setCurrentLine = StateEffect.define();

class DebugMarker extends GutterMarker {
  constructor(kind, title) {
    super();
    this.kind = kind;
    this.title = title;
  }

  eq(other) {
    return other.kind === this.kind;
  }

  toDOM() {
    const marker = document.createElement('span');
    marker.className = `debug-marker ${this.kind}`;
    marker.title = this.title;
    return marker;
  }
}

const MARKERS = {
  breakpoint: new DebugMarker('breakpoint', 'Breakpoint (click or F9 to remove)'),
  unverified: new DebugMarker('breakpoint unverified', 'Breakpoint on a line without code: the program does not stop here'),
  current: new DebugMarker('current', 'The program stands here'),
  currentAtBreakpoint: new DebugMarker('current at-breakpoint', 'The program stands here, at a breakpoint'),
};
const breakpointMark = new (class extends GutterMarker {})();
const currentLineDecoration = Decoration.line({ class: 'cm-currentLine' });

// The line starts of a set of markers, in order.
function lineStarts(set, doc) {
  const starts = [];
  for (let cursor = set.iter(); cursor.value; cursor.next()) {
    if (cursor.from <= doc.length) starts.push(cursor.from);
  }
  return starts;
}

function markSet(starts) {
  const builder = new RangeSetBuilder();
  for (const from of [...new Set(starts)].sort((a, b) => a - b)) builder.add(from, from, breakpointMark);
  return builder.finish();
}

function startsOfLines(doc, lines) {
  return lines.filter((line) => line >= 1 && line <= doc.lines).map((line) => doc.line(line).from);
}

// { breakpoints: RangeSet (one mark per line start), unverified: Set of
// line starts, current: the current line's start or -1 }.
const debugField = StateField.define({
  create: () => ({ breakpoints: RangeSet.empty, unverified: new Set(), current: -1 }),
  update(value, transaction) {
    let { breakpoints, unverified, current } = value;
    const doc = transaction.state.doc;
    if (transaction.docChanged) {
      // A mark whose line was joined to another moves to that line's start.
      const starts = lineStarts(breakpoints.map(transaction.changes), doc).map((at) => doc.lineAt(at).from);
      breakpoints = markSet(starts);
      unverified = new Set([...unverified].map((at) => doc.lineAt(transaction.changes.mapPos(at)).from));
      if (current >= 0) current = doc.lineAt(transaction.changes.mapPos(current)).from;
    }
    for (const effect of transaction.effects) {
      if (effect.is(toggleBreakpoint)) {
        const from = doc.line(effect.value).from;
        const starts = lineStarts(breakpoints, doc);
        breakpoints = markSet(starts.includes(from) ? starts.filter((at) => at !== from) : [...starts, from]);
        unverified = new Set([...unverified].filter((at) => at !== from));
      } else if (effect.is(replaceBreakpoints)) {
        breakpoints = markSet(startsOfLines(doc, effect.value));
        unverified = new Set();
      } else if (effect.is(setUnverified)) {
        unverified = new Set(startsOfLines(doc, effect.value));
      } else if (effect.is(setCurrentLine)) {
        current = effect.value >= 1 && effect.value <= doc.lines ? doc.line(effect.value).from : -1;
      }
    }
    return { breakpoints, unverified, current };
  },
  provide: (field) => EditorView.decorations.from(field, ({ current }) =>
    current < 0 ? Decoration.none : Decoration.set(currentLineDecoration.range(current))),
});

// The gutter's markers: a breakpoint, the current line, or both on one line.
function gutterMarkers(view) {
  const { breakpoints, unverified, current } = view.state.field(debugField);
  const starts = lineStarts(breakpoints, view.state.doc);
  const builder = new RangeSetBuilder();
  for (const from of [...new Set([...starts, ...(current >= 0 ? [current] : [])])].sort((a, b) => a - b)) {
    const atBreakpoint = starts.includes(from);
    if (from === current) builder.add(from, from, atBreakpoint ? MARKERS.currentAtBreakpoint : MARKERS.current);
    else builder.add(from, from, unverified.has(from) ? MARKERS.unverified : MARKERS.breakpoint);
  }
  return builder.finish();
}

function toggle(view, line, onToggle) {
  view.dispatch({ effects: toggleBreakpoint.of(line) });
  onToggle(view);
  return true;
}

export function debugGutter({ onToggle = () => {} } = {}) {
  return [
    debugField,
    gutter({
      class: 'cm-debugGutter',
      markers: gutterMarkers,
      initialSpacer: () => MARKERS.breakpoint,
      domEventHandlers: {
        mousedown(view, block) {
          return toggle(view, view.state.doc.lineAt(block.from).number, onToggle);
        },
      },
    }),
    keymap.of([{
      key: 'F9',
      run: (view) => toggle(view, view.state.doc.lineAt(view.state.selection.main.head).number, onToggle),
    }]),
  ];
}

export function breakpointLines(view) {
  const doc = view.state.doc;
  return lineStarts(view.state.field(debugField).breakpoints, doc).map((from) => doc.lineAt(from).number);
}

export function setBreakpointLines(view, lines) {
  view.dispatch({ effects: replaceBreakpoints.of(lines) });
}

export function markUnverified(view, lines) {
  view.dispatch({ effects: setUnverified.of(lines) });
}

export function showCurrentLine(view, line) {
  const doc = view.state.doc;
  const shown = line >= 1 && line <= doc.lines;
  view.dispatch({
    effects: [setCurrentLine.of(shown ? line : 0),
      ...(shown ? [EditorView.scrollIntoView(doc.line(line).from, { yMargin: 48 })] : [])],
  });
}
