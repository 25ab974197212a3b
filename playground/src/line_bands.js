// The colour bands that join each source line to the .ASM lines written
// while it was read, in both views, and the lines linked to the one the
// mouse or the cursor is on.
//
// bandedLines(map): from the engine's sourceLines (the source line of each
// .ASM line), { asm, source }: the band of each line of either view, as
// Map(line number -> band 0..BANDS-1), and asmLinesOf: Map(source line ->
// its .ASM line numbers). A source line's band follows from its number, so
// neighbours differ and a line keeps its colour as others change.
//
// lineBands(onPoint) is the extension for a view: it shows the bands that
// showBands(view, bands) sets and the lines showLinked(view, lines) sets,
// and calls onPoint(view, line) when the mouse moves onto a line or the
// cursor does (line 0: the mouse left the view). Bands and links follow
// the text as it is edited until the next ones replace them.
import { RangeSetBuilder, StateEffect, StateField } from '@codemirror/state';
import { Decoration, EditorView } from '@codemirror/view';

export const BANDS = 6;

const setBands = StateEffect.define();
const setLinked = StateEffect.define();
const bandDecorations = Array.from({ length: BANDS }, (_, band) => Decoration.line({ class: `cm-band cm-band${band}` }));
const linkedDecoration = Decoration.line({ class: 'cm-linked' });

export function bandedLines(map) {
  const asm = new Map();
  const source = new Map();
  const asmLinesOf = new Map();
  map.forEach((sourceLine, index) => {
    if (sourceLine === 0) return;
    const band = sourceLine % BANDS;
    asm.set(index + 1, band);
    source.set(sourceLine, band);
    if (!asmLinesOf.has(sourceLine)) asmLinesOf.set(sourceLine, []);
    asmLinesOf.get(sourceLine).push(index + 1);
  });
  return { asm, source, asmLinesOf };
}

// Line decorations for the given line numbers, in order, those beyond the
// text left out.
function lineSet(doc, lines, decorationOf) {
  const builder = new RangeSetBuilder();
  for (const line of [...lines].sort((a, b) => a - b)) {
    if (line >= 1 && line <= doc.lines) builder.add(doc.line(line).from, doc.line(line).from, decorationOf(line));
  }
  return builder.finish();
}

const bandField = StateField.define({
  create: () => ({ bands: Decoration.none, linked: Decoration.none }),
  update(value, transaction) {
    let { bands, linked } = value;
    if (transaction.docChanged) {
      bands = bands.map(transaction.changes);
      linked = linked.map(transaction.changes);
    }
    for (const effect of transaction.effects) {
      if (effect.is(setBands)) {
        bands = lineSet(transaction.state.doc, effect.value.keys(), (line) => bandDecorations[effect.value.get(line)]);
      } else if (effect.is(setLinked)) {
        linked = lineSet(transaction.state.doc, effect.value, () => linkedDecoration);
      }
    }
    return bands === value.bands && linked === value.linked ? value : { bands, linked };
  },
  provide: (field) => [EditorView.decorations.from(field, (v) => v.bands), EditorView.decorations.from(field, (v) => v.linked)],
});

// The number of the line under the mouse, 0 when it is over no text.
export function lineAtPointer(view, event) {
  const position = view.posAtCoords({ x: event.clientX, y: event.clientY });
  return position === null ? 0 : view.state.doc.lineAt(position).number;
}

export function lineBands(onPoint) {
  return [
    bandField,
    EditorView.domEventHandlers({
      mousemove: (event, view) => onPoint(view, lineAtPointer(view, event)),
      mouseleave: (event, view) => onPoint(view, 0),
    }),
    // After the update: a view takes no new transaction while it updates.
    EditorView.updateListener.of((update) => {
      if (!update.selectionSet || !update.view.hasFocus) return;
      const line = update.state.doc.lineAt(update.state.selection.main.head).number;
      queueMicrotask(() => onPoint(update.view, line));
    }),
  ];
}

export function showBands(view, bands) {
  view.dispatch({ effects: setBands.of(bands) });
}

export function showLinked(view, lines) {
  view.dispatch({ effects: setLinked.of(lines) });
}
