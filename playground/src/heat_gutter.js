// The profile's heat in the source view: a gutter of its own, beside the
// line numbers, with a bar on each line that ran, as long as the line's
// share of the instructions against the hottest line's and as warm. Each
// bar tells its share as text on hover (its title), as heatText() words it;
// the editor keeps its gutters from assistive technology, so the page tells
// a screen reader the share of the line the cursor is on (profile_view.js).
//
// heatGutter() is the extension; showHeat(view, lines) sets the bars from
// the profile's lines ([{ line, instructions, share }], share a fraction of
// the whole run) and showHeat(view, []) clears them. The bars follow their
// lines as the text is edited until the next profile replaces them.
import { RangeSet, RangeSetBuilder, StateEffect, StateField } from '@codemirror/state';
import { GutterMarker, gutter } from '@codemirror/view';

const setHeat = StateEffect.define();

// A share (a fraction of 1) in percent, "41.2%"; one under a tenth of a
// percent is said so rather than rounded to nothing.
export function shareText(share) {
  const percent = share * 100;
  return percent > 0 && percent < 0.1 ? 'under 0.1%' : `${percent.toFixed(1)}%`;
}

// "41.2% of the instructions (12,345)".
export function heatText({ instructions, share }) {
  return `${shareText(share)} of the instructions (${instructions.toLocaleString('en-US')})`;
}

class HeatMarker extends GutterMarker {
  constructor(entry, relative) {
    super();
    this.entry = entry;
    this.relative = relative;
  }

  eq(other) {
    return other.relative === this.relative && other.entry.instructions === this.entry.instructions
      && other.entry.line === this.entry.line;
  }

  toDOM() {
    const bar = document.createElement('span');
    bar.className = 'heat-bar';
    // At least a sliver, so that a line that ran never looks as if it did not.
    bar.style.width = `${Math.max(0.08, this.relative) * 100}%`;
    bar.style.setProperty('--heat', this.relative.toFixed(3));
    bar.title = `Line ${this.entry.line}: ${heatText(this.entry)}`;
    return bar;
  }
}

// The markers of `lines` in `doc`: lines beyond the text, and line 0 (code
// outside the source), have none.
function heatMarkers(doc, lines) {
  const hottest = Math.max(0, ...lines.map((entry) => entry.instructions));
  const builder = new RangeSetBuilder();
  const inText = lines.filter((entry) => entry.line >= 1 && entry.line <= doc.lines && entry.instructions > 0);
  for (const entry of inText.sort((a, b) => a.line - b.line)) {
    const from = doc.line(entry.line).from;
    builder.add(from, from, new HeatMarker(entry, entry.instructions / hottest));
  }
  return builder.finish();
}

const heatField = StateField.define({
  create: () => RangeSet.empty,
  update(markers, transaction) {
    for (const effect of transaction.effects) {
      if (effect.is(setHeat)) return heatMarkers(transaction.state.doc, effect.value);
    }
    return transaction.docChanged ? markers.map(transaction.changes) : markers;
  },
});

export function heatGutter() {
  return [heatField, gutter({ class: 'cm-heatGutter', markers: (view) => view.state.field(heatField) })];
}

export function showHeat(view, lines) {
  view.dispatch({ effects: setHeat.of(lines) });
}
